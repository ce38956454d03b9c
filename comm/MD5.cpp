/*
 * Hashes a byte stream of any length in blocks of 64 bytes. The update method first completes a
 * partly filled buffer, then transforms whole blocks straight from the caller's memory and keeps
 * the rest for the next call; final pads through update as well and writes out the four state
 * words. How full the buffer is follows from the byte count alone, so the two must change
 * together.
 */
#include "comm/MD5.h"

#include <cstring>

namespace {

// Needs n from 1 to 31, since shifting a 32-bit value by 32 is undefined; the table's shifts run
// from 4 to 23.
inline uint32_t RotateLeft(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

// Per-round shift amounts and the sine-derived constants of RFC 1321, in step order.
const int SHIFTS[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                        5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                        4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                        6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

const uint32_t SINES[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

} // namespace

MD5::MD5() : _state{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476}, _buffer{} {}

void MD5::transform(const uint8_t block[64]) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) {
        // Low byte first on every host: bytes 01 02 03 04 give 0x04030201. The casts keep a high
        // byte from being shifted as a signed int.
        x[i] = static_cast<uint32_t>(block[i * 4]) | static_cast<uint32_t>(block[i * 4 + 1]) << 8 |
               static_cast<uint32_t>(block[i * 4 + 2]) << 16 | static_cast<uint32_t>(block[i * 4 + 3]) << 24;
    }
    uint32_t a = _state[0], b = _state[1], c = _state[2], d = _state[3];
    for (int step = 0; step < 64; ++step) {
        uint32_t f;
        int word;
        if (step < 16) {
            f = (b & c) | (~b & d);
            word = step;
        } else if (step < 32) {
            f = (b & d) | (c & ~d);
            // Step 16 reads word 81 % 16 = 1, step 17 reads word 6.
            word = (5 * step + 1) % 16;
        } else if (step < 48) {
            f = b ^ c ^ d;
            word = (3 * step + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            word = (7 * step) % 16;
        }
        // Computed before the four variables move on, because it needs the old a and b.
        const uint32_t next = b + RotateLeft(a + f + SINES[step] + x[word], SHIFTS[step]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    _state[0] += a;
    _state[1] += b;
    _state[2] += c;
    _state[3] += d;
}

void MD5::update(const void *data, std::size_t length) {
    const uint8_t *bytes = static_cast<const uint8_t *>(data);
    std::size_t used = static_cast<std::size_t>(_length % 64);
    _length += length;
    if (used) {
        // With 60 bytes held and 10 arriving, take is 4; that block is hashed and the other 6
        // start the buffer anew.
        const std::size_t take = length < 64 - used ? length : 64 - used;
        std::memcpy(_buffer + used, bytes, take);
        bytes += take;
        length -= take;
        used += take;
        if (used < 64)
            return;
        transform(_buffer);
    }
    while (length >= 64) {
        transform(bytes);
        bytes += 64;
        length -= 64;
    }
    if (length)
        std::memcpy(_buffer, bytes, length);
}

void MD5::final(uint8_t digest[16]) {
    // Taken before padding, because update raises _length.
    const uint64_t bits = _length * 8;
    static const uint8_t PADDING[64] = {0x80};
    const std::size_t used = static_cast<std::size_t>(_length % 64);
    // Brings the count to 56 modulo 64, leaving room for the 8 length bytes: 3 used bytes get 53
    // of padding, 60 get 60 and spill into another block. With 56 used, all 64 padding bytes go
    // in.
    update(PADDING, used < 56 ? 56 - used : 120 - used);
    uint8_t lengthBytes[8];
    for (int i = 0; i < 8; ++i)
        lengthBytes[i] = static_cast<uint8_t>(bits >> (8 * i));
    // Fills the last block exactly, so update transforms it and the state is complete.
    update(lengthBytes, 8);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            digest[i * 4 + j] = static_cast<uint8_t>(_state[i] >> (8 * j));
    }
}

std::string MD5::hexDigest(const std::string &bytes) {
    static const char HEX[] = "0123456789abcdef";
    MD5 md5;
    md5.update(bytes);
    uint8_t digest[16];
    md5.final(digest);
    std::string text;
    for (uint8_t byte : digest) {
        // High half first, so 0x0a becomes "0a".
        text.push_back(HEX[byte >> 4]);
        text.push_back(HEX[byte & 0xf]);
    }
    return text;
}
