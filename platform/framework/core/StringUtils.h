#pragma once
#include <string>
#include <vector>

class Font;

namespace StringUtils {
// Splits at every occurrence of the separator and keeps empty fields; trim trims each.
int SplitString(const std::wstring& text, const std::wstring& separator, std::vector<std::wstring>& out,
                bool trim = false);
// Splits at any of the delimiter characters; empty tokens are skipped.
int Tokenize(const std::wstring& text, const std::wstring& delimiters, std::vector<std::wstring>& out,
             bool trim = false);
// Latin-1 letters (as a text field's upper-casing does).
void ToUpper(std::wstring& text);
// ASCII letters only (ids and names).
void ToLower(std::wstring& text);
std::wstring Trim(const std::wstring& text);
// Unreserved characters kept, space as "+", the rest percent-encoded (UTF-8 above 255).
std::wstring URLEncode(const std::wstring& text);
} // namespace StringUtils

namespace fw {
// UTF-8 for files and the log; an invalid code point becomes U+FFFD.
std::string Utf8Encode(const std::wstring& text);
// A byte that does not start a valid sequence stands for itself (Latin-1), so text saved
// in an 8-bit encoding loses nothing.
std::wstring Utf8Decode(const std::string& bytes);
// Case-insensitive comparison with ASCII folding.
int WcsICmp(const std::wstring& a, const std::wstring& b);
// Per-user folders: $ZARNIVAL_HOME overrides both; created when missing.
std::string UserConfigDir();
std::string UserStateDir();
} // namespace fw
