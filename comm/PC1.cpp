#include "comm/PC1.h"

#include "comm/Log.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

constexpr size_t KEY_BYTES = 16;

std::mutex g_keyMutex;
uint8_t g_key[KEY_BYTES];
bool g_keySet = false;

// The whole cipher state of one call; nothing carries over between calls, so any thread may
// encipher while another deciphers.
class Cipher {
public:
    explicit Cipher(const uint8_t* key) { std::memcpy(_key, key, KEY_BYTES); }
    ~Cipher() { Wipe(); }
    Cipher(const Cipher&) = delete;
    Cipher& operator=(const Cipher&) = delete;

    uint8_t EncipherByte(uint8_t plain) {
        const uint16_t k = Keystream();
        Feed(plain);
        return plain ^ static_cast<uint8_t>(k >> 8) ^ static_cast<uint8_t>(k & 0xff);
    }

    uint8_t DecipherByte(uint8_t cipher) {
        const uint16_t k = Keystream();
        const uint8_t plain = cipher ^ static_cast<uint8_t>(k >> 8) ^ static_cast<uint8_t>(k & 0xff);
        Feed(plain);
        return plain;
    }

private:
    // The plain byte feeds back into every key byte.
    void Feed(uint8_t plain) {
        for (uint8_t& b : _key)
            b ^= plain;
    }

    // One round of the 16-bit mixing step over word _words[i]; registers carry over in _si
    // and _x1a2. Products are taken in 32 bits and cut to 16, as the 16-bit registers do.
    uint16_t Mix(int i) {
        const uint16_t bx = 0x4e35; // 20021
        uint16_t dx = static_cast<uint16_t>(_x1a2 + i);
        uint16_t ax = _words[i];
        uint16_t cx = 0x015a; // 346
        uint16_t tmp = ax;
        ax = _si;
        _si = tmp;
        tmp = ax;
        ax = dx;
        dx = tmp;
        if (ax != 0)
            ax = Mul(ax, bx);
        tmp = ax;
        ax = cx;
        cx = tmp;
        if (ax != 0) {
            ax = Mul(ax, _si);
            cx = static_cast<uint16_t>(ax + cx);
        }
        tmp = ax;
        ax = _si;
        _si = tmp;
        ax = Mul(ax, bx);
        dx = static_cast<uint16_t>(cx + dx);
        ax = static_cast<uint16_t>(ax + 1);
        _x1a2 = dx;
        _words[i] = ax;
        return ax ^ dx;
    }

    uint16_t Keystream() {
        uint16_t k = 0;
        for (int i = 0; i < 8; ++i) {
            const uint16_t word = static_cast<uint16_t>((_key[2 * i] << 8) | _key[2 * i + 1]);
            _words[i] = i == 0 ? word : static_cast<uint16_t>(_words[i - 1] ^ word);
            k ^= Mix(i);
        }
        return k;
    }

    static uint16_t Mul(uint16_t a, uint16_t b) {
        return static_cast<uint16_t>((static_cast<uint32_t>(a) * b) & 0xffff);
    }

    void Wipe() {
        volatile uint8_t* p = _key;
        for (size_t i = 0; i < KEY_BYTES; ++i)
            p[i] = 0;
        volatile uint16_t* w = _words;
        for (int i = 0; i < 8; ++i)
            w[i] = 0;
        _si = 0;
        _x1a2 = 0;
    }

    uint8_t _key[KEY_BYTES];
    uint16_t _words[8] = {};
    uint16_t _si = 0;
    uint16_t _x1a2 = 0;
};

// Copies the key out under the lock; false (and logged) while none is set.
bool TakeKey(uint8_t* out, const char* operation) {
    {
        std::lock_guard<std::mutex> lock(g_keyMutex);
        if (g_keySet) {
            std::memcpy(out, g_key, KEY_BYTES);
            return true;
        }
    }
    Log::error(std::string("PC1 ") + operation + ": no key set");
    return false;
}

void WipeText(std::string& text) {
    volatile char* p = text.empty() ? nullptr : &text[0];
    for (size_t i = 0; i < text.size(); ++i)
        p[i] = '\0';
}

// Grows a deciphered text by hand, so that no copy of it is left in storage given back.
void AppendWiping(std::string& text, char c) {
    if (text.size() == text.capacity()) {
        std::string larger;
        larger.reserve(2 * text.capacity());
        larger = text;
        WipeText(text);
        text.swap(larger);
    }
    text += c;
}

void WipeKey(uint8_t* key) {
    volatile uint8_t* p = key;
    for (size_t i = 0; i < KEY_BYTES; ++i)
        p[i] = 0;
}

} // namespace

bool PC1::SetKey(const std::string& key) {
    if (key.size() != KEY_BYTES) {
        Log::error("PC1 key refused: it must be 16 characters; the current key is kept");
        return false;
    }
    std::lock_guard<std::mutex> lock(g_keyMutex);
    for (size_t i = 0; i < KEY_BYTES; ++i)
        g_key[i] = static_cast<uint8_t>(key[i]);
    g_keySet = true;
    return true;
}

bool PC1::HasKey() {
    std::lock_guard<std::mutex> lock(g_keyMutex);
    return g_keySet;
}

void PC1::ClearKey() {
    std::lock_guard<std::mutex> lock(g_keyMutex);
    WipeKey(g_key);
    g_keySet = false;
}

std::string PC1::Encrypt(const std::string& plain) {
    uint8_t key[KEY_BYTES];
    if (!TakeKey(key, "Encrypt"))
        return std::string();
    Cipher cipher(key);
    WipeKey(key);
    std::string form;
    form.reserve(plain.size() * 5);
    for (char c : plain) {
        const uint8_t b = cipher.EncipherByte(static_cast<uint8_t>(c));
        form += std::to_string(static_cast<int>(static_cast<int8_t>(b)));
        form += '.';
    }
    return form;
}

std::string PC1::Decrypt(const std::string& form) {
    std::string plain;
    DecryptInto(form, plain);
    return plain;
}

bool PC1::DecryptInto(const std::string& form, std::string& plain) {
    plain.clear();
    uint8_t key[KEY_BYTES];
    if (!TakeKey(key, "Decrypt"))
        return false;
    Cipher cipher(key);
    WipeKey(key);
    // The bytes are the non-empty texts before each ".". A "." right after another one is
    // not a delimiter but the start of the next text (which then reads as 0); whatever
    // follows the last "." is ignored.
    const char* const text = form.data();
    std::size_t start = 0;
    std::size_t dot = form.find('.');
    while (dot != std::string::npos) {
        if (dot > start) {
            // As atoi reads it (glibc), without atoi's undefined overflow; cut to 8 bits. The
            // number ends at the latest at the ".", so it is read in place.
            const uint8_t b = static_cast<uint8_t>(std::strtol(text + start, nullptr, 10) & 0xff);
            AppendWiping(plain, static_cast<char>(cipher.DecipherByte(b)));
        }
        start = dot + 1;
        dot = form.find('.', dot + 2);
    }
    return true;
}
