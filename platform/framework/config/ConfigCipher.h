#pragma once
// The stored form of enciphered configuration files: a "#FWENC1" line, then base64 of the
// text XOR a SHA-256 counter keystream of the key. Obfuscation only: anyone with the key
// reads the file, and nothing detects a wrong key or a changed file.

#include <array>
#include <cstdint>
#include <string>

namespace fw::cfg {

extern const char* const MAGIC; // "#FWENC1"

std::array<uint8_t, 32> Sha256(const std::string& data);
// data XOR (SHA256(key || be64(0)), SHA256(key || be64(1)), ...); its own inverse.
std::string XorKeystream(const std::string& data, const std::string& key);

// Standard alphabet with padding, lines of 76 characters.
std::string Base64Encode(const std::string& data);
// Skips white space; false on any other character outside the alphabet or a bad length.
bool Base64Decode(const std::string& text, std::string& out);

// The first line is the magic line.
bool IsEnciphered(const std::string& fileBytes);
std::string Encipher(const std::string& plain, const std::string& key);
bool Decipher(const std::string& fileBytes, const std::string& key, std::string& plain);

// The key setting: $FW_CFG_KEY, else the contents of the file named by $FW_CFG_KEYFILE
// (default "cfg/fw.key", from the working directory), white space trimmed; "" when none.
std::string KeySetting();

} // namespace fw::cfg
