// Configuration encipherment: SHA-256, the counter keystream, base64 and the key setting.
#include "framework/config/ConfigCipher.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace fw::cfg {

// Turns configuration text into its stored form and back. Encipher XORs the text with the
// keystream, writes the result as base64 and puts the magic line on top; Decipher checks that
// line, decodes the rest and applies the same XOR. The keystream is SHA-256 over the key and a
// block counter, so both directions need the same key bytes. No state is kept between calls: the
// key is an argument, and KeySetting fetches it for callers from the environment or a file.
const char* const MAGIC = "#FWENC1";

namespace {

// The standard SHA-256 round constants, one per round. Changing one changes the digests and with
// them the keystream, so files already stored would no longer decipher.
constexpr uint32_t K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must be 1 to 31, since a shift by 32 is undefined; the calls here use 2 to 25.
uint32_t Rotr(uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

// Folds one block into h in place. The block must have 64 readable bytes, which the padding in
// Sha256 ensures.
void Compress(uint32_t h[8], const uint8_t* block) {
    uint32_t w[64];
    // Words are read big-endian whatever the machine: bytes 61 62 63 80 (hex) give 0x61626380.
    // Widening before the shift keeps the top byte out of the sign bit of an int.
    for (int i = 0; i < 16; ++i)
        w[i] = (uint32_t(block[4 * i]) << 24) | (uint32_t(block[4 * i + 1]) << 16) |
               (uint32_t(block[4 * i + 2]) << 8) | uint32_t(block[4 * i + 3]);
    for (int i = 16; i < 64; ++i) {
        uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
    for (int i = 0; i < 64; ++i) {
        uint32_t t1 = hh + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + K[i] + w[i];
        uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        // The registers move from the last to the first, so that each takes its neighbour's old
        // value before that is overwritten.
        hh = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
    h[5] += f;
    h[6] += g;
    h[7] += hh;
}

const char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives -1 for characters outside the alphabet, '=' included, so the decoder has to handle padding
// before it calls this.
int Sextet(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string TrimBytes(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b]))
        ++b;
    while (e > b && IsSpace(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// Length of the magic line including its line end, or 0 when the bytes do not start with it.
size_t MagicLineLength(const std::string& bytes) {
    std::string magic = MAGIC;
    if (bytes.compare(0, magic.size(), magic) != 0)
        return 0;
    size_t n = magic.size();
    if (bytes.size() == n)
        return n;
    if (bytes[n] == '\n')
        return n + 1;
    // A lone '\r' counts as a line end only as the last byte. "#FWENC1\r\n" gives 9, while
    // "#FWENC1x" gives 0 and is treated as plain text.
    if (bytes[n] == '\r' && (bytes.size() == n + 1 || bytes[n + 1] == '\n'))
        return bytes.size() == n + 1 ? n + 1 : n + 2;
    return 0;
}

} // namespace

std::array<uint8_t, 32> Sha256(const std::string& data) {
    uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                     0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::string msg = data;
    // Taken from the unpadded data, because the length field must not count the padding.
    uint64_t bits = static_cast<uint64_t>(data.size()) * 8;
    msg += static_cast<char>(0x80);
    // Leaves exactly 8 bytes of the last block for the length. 3 bytes of data pad to 56 and end
    // as one block; 56 bytes grow to 57, pad to 120 and end as two.
    while (msg.size() % 64 != 56)
        msg += '\0';
    for (int i = 7; i >= 0; --i)
        msg += static_cast<char>((bits >> (8 * i)) & 0xFF);
    for (size_t off = 0; off < msg.size(); off += 64)
        Compress(h, reinterpret_cast<const uint8_t*>(msg.data() + off));
    std::array<uint8_t, 32> out{};
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j)
            out[4 * i + j] = static_cast<uint8_t>(h[i] >> (24 - 8 * j));
    return out;
}

std::string XorKeystream(const std::string& data, const std::string& key) {
    std::string out = data;
    std::array<uint8_t, 32> block{};
    for (size_t i = 0; i < out.size(); ++i) {
        // A new keystream block starts at bytes 0, 32, 64 and so on. The counter restarts at 0 in
        // each call, so a text must be passed whole: pieces done separately would not match.
        if (i % 32 == 0) {
            uint64_t counter = i / 32;
            std::string input = key;
            for (int b = 7; b >= 0; --b)
                input += static_cast<char>((counter >> (8 * b)) & 0xFF);
            block = Sha256(input);
        }
        out[i] = static_cast<char>(static_cast<uint8_t>(out[i]) ^ block[i % 32]);
    }
    return out;
}

std::string Base64Encode(const std::string& data) {
    std::string out;
    size_t lineLen = 0;
    for (size_t i = 0; i < data.size(); i += 3) {
        // The cast to uint8_t comes first because a negative char would be sign-extended and spill
        // ones over the other bits.
        uint32_t n = uint32_t(static_cast<uint8_t>(data[i])) << 16;
        size_t left = data.size() - i;
        if (left > 1)
            n |= uint32_t(static_cast<uint8_t>(data[i + 1])) << 8;
        if (left > 2)
            n |= uint32_t(static_cast<uint8_t>(data[i + 2]));
        out += ALPHABET[(n >> 18) & 63];
        out += ALPHABET[(n >> 12) & 63];
        // Missing input bytes become '='. The single byte 0x41 gives n = 0x410000, sextets 16 and
        // 16, and so "QQ==".
        out += left > 1 ? ALPHABET[(n >> 6) & 63] : '=';
        out += left > 2 ? ALPHABET[n & 63] : '=';
        lineLen += 4;
        // 76 is a multiple of 4, so a group is not split across lines.
        if (lineLen == 76) {
            out += '\n';
            lineLen = 0;
        }
    }
    if (lineLen)
        out += '\n';
    return out;
}

bool Base64Decode(const std::string& text, std::string& out) {
    out.clear();
    uint32_t acc = 0;
    int count = 0, pad = 0;
    bool done = false;
    for (char c : text) {
        if (IsSpace(c))
            continue;
        if (c == '=') {
            // One sextet is too short for a byte, so padding can begin at the third place of a
            // group at the earliest.
            if (count < 2)
                return false;
            ++pad;
            ++count;
        } else {
            int v = Sextet(c);
            if (v < 0 || pad)
                return false;
            acc = (acc << 6) | uint32_t(v);
            ++count;
        }
        if (count == 4) {
            // Shifts in the sextets that padding replaced. "QQ==" has acc = 0x410, which becomes
            // 0x410000 and yields the one byte 0x41.
            if (pad)
                acc <<= 6 * pad;
            out += static_cast<char>((acc >> 16) & 0xFF);
            if (pad < 2)
                out += static_cast<char>((acc >> 8) & 0xFF);
            if (pad < 1)
                out += static_cast<char>(acc & 0xFF);
            if (pad) {
                done = true;
                break;
            }
            acc = 0;
            count = 0;
        }
    }
    // Text that stops inside its padding, such as "QQ=", leaves done false and is refused.
    if (pad) {
        if (!done)
            return false;
        // Nothing but white space may follow the padding.
        size_t at = text.find('=');
        for (size_t i = at; i < text.size(); ++i)
            if (text[i] != '=' && !IsSpace(text[i]))
                return false;
        return true;
    }
    // Unpadded text must end on a full group. Empty text is valid and decodes to nothing.
    return count == 0;
}

bool IsEnciphered(const std::string& fileBytes) {
    return MagicLineLength(fileBytes) != 0;
}

std::string Encipher(const std::string& plain, const std::string& key) {
    return std::string(MAGIC) + "\n" + Base64Encode(XorKeystream(plain, key));
}

// On false, plain is left as it was.
bool Decipher(const std::string& fileBytes, const std::string& key, std::string& plain) {
    size_t skip = MagicLineLength(fileBytes);
    if (!skip)
        return false;
    std::string raw;
    if (!Base64Decode(fileBytes.substr(skip), raw))
        return false;
    plain = XorKeystream(raw, key);
    return true;
}

std::string KeySetting() {
    const char* env = std::getenv("FW_CFG_KEY");
    // A variable that is set but empty counts as unset.
    if (env && *env)
        return env;
    const char* file = std::getenv("FW_CFG_KEYFILE");
    std::ifstream in(file && *file ? file : "cfg/fw.key", std::ios::binary);
    if (!in)
        return {};
    std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Trimming keeps a line end at the end of the key file from becoming part of the key.
    return TrimBytes(contents);
}

} // namespace fw::cfg
