#pragma once
// The MD5 message digest (RFC 1321), for the lobby's password sign-in.

#include <cstddef>
#include <cstdint>
#include <string>

class MD5 {
public:
    MD5();
    void update(const void *data, std::size_t length);
    void update(const std::string &bytes) { update(bytes.data(), bytes.size()); }
    // The 16-byte digest; the object is spent afterwards.
    void final(uint8_t digest[16]);

    // The digest of the bytes as 32 lower-case hexadecimal digits.
    static std::string hexDigest(const std::string &bytes);

private:
    void transform(const uint8_t block[64]);

    uint32_t _state[4];
    uint64_t _length = 0; // bytes hashed so far
    uint8_t _buffer[64];
};
