#pragma once
// The PC1 stream cipher (128-bit key) and its text form: each cipher byte as a signed
// decimal number followed by ".", so enciphered texts travel inside XML and links.

#include <string>

class PC1 {
public:
    // The key shared with the game service: exactly 16 characters, one key byte each.
    // Another length is refused (logged) and the current key kept. The key is never logged.
    static bool SetKey(const std::string& key);
    static bool HasKey();
    // Forgets the key; both operations then refuse to work until a new one is set.
    static void ClearKey();

    // Without a key both log an error and give the empty text.
    static std::string Encrypt(const std::string& plain);
    static std::string Decrypt(const std::string& form);
    // Decrypt into the caller's buffer, which is reused: no heap allocation once its capacity
    // holds the text. Storage it outgrows is wiped before it is given back; wiping the result
    // after use is the caller's job. False without a key, and the buffer is then empty.
    static bool DecryptInto(const std::string& form, std::string& plain);
};
