/*
 * Splits, trims, re-cases, percent-encodes and compares wide strings, converts them to and from
 * UTF-8, and finds the per-user folders. The text functions work on their arguments alone and
 * share no state; both splitters pass their pieces through Trim on request. The two folder
 * functions go through UserDir, which reads the environment and creates directories. Case handling
 * differs by function: ToUpper covers Latin-1, while ToLower and WcsICmp fold ASCII alone, so
 * accented letters that agree after ToUpper can still differ in WcsICmp.
 */
#include "framework/core/StringUtils.h"

#include <cstdlib>
#include <cwctype>
#include <sys/stat.h>

namespace {
bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f'; }
} // namespace

namespace StringUtils {

// Gives one field more than there are separators: L"a,,b" split at L"," gives "a", "" and "b" and
// returns 3, and empty text gives one empty field. The output is cleared first, so text must not
// be an element of out.
int SplitString(const std::wstring& text, const std::wstring& separator, std::vector<std::wstring>& out,
                bool trim) {
    out.clear();
    // An empty separator is found at every position without moving start forward, so the loop
    // below would never end.
    if (separator.empty()) {
        out.push_back(trim ? Trim(text) : text);
        return 1;
    }
    size_t start = 0;
    while (true) {
        // After a trailing separator start equals the text's size, which find and substr both
        // accept; that yields the last, empty field.
        size_t at = text.find(separator, start);
        std::wstring field = text.substr(start, at == std::wstring::npos ? std::wstring::npos : at - start);
        out.push_back(trim ? Trim(field) : field);
        if (at == std::wstring::npos)
            break;
        start = at + separator.size();
    }
    return static_cast<int>(out.size());
}

// Trimming comes before the test for emptiness, so a token of blanks alone is dropped too: L"a,
// ;b" with the delimiters L",;" gives 3 tokens untrimmed and 2 trimmed.
int Tokenize(const std::wstring& text, const std::wstring& delimiters, std::vector<std::wstring>& out,
             bool trim) {
    out.clear();
    size_t start = 0;
    while (start <= text.size()) {
        size_t at = text.find_first_of(delimiters, start);
        std::wstring token = text.substr(start, at == std::wstring::npos ? std::wstring::npos : at - start);
        if (trim)
            token = Trim(token);
        if (!token.empty())
            out.push_back(token);
        if (at == std::wstring::npos)
            break;
        start = at + 1;
    }
    return static_cast<int>(out.size());
}

// Both ranges lie 0x20 above their capitals. 0xF7 is the division sign in the midst of the
// letters; without the exception it would become 0xD7, the multiplication sign.
void ToUpper(std::wstring& text) {
    // Latin-1 letters too, as the text fields upper-case typed text: a key and a typed
    // answer must come out alike. Letters without a Latin-1 capital (sharp s, y diaeresis) stay.
    for (wchar_t& c : text)
        if ((c >= L'a' && c <= L'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
            c = static_cast<wchar_t>(c - 0x20);
}

void ToLower(std::wstring& text) {
    for (wchar_t& c : text)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
}

// The second loop stops at b, so text of blanks alone gives an empty string. Only the six
// characters of IsSpace count; a no-break space stays.
std::wstring Trim(const std::wstring& text) {
    size_t b = 0, e = text.size();
    while (b < e && IsSpace(text[b]))
        ++b;
    while (e > b && IsSpace(text[e - 1]))
        --e;
    return text.substr(b, e - b);
}

std::wstring URLEncode(const std::wstring& text) {
    static const wchar_t* hex = L"0123456789ABCDEF";
    std::wstring out;
    auto byte = [&](unsigned b) {
        out += L'%';
        out += hex[(b >> 4) & 0xF];
        out += hex[b & 0xF];
    };
    for (wchar_t wc : text) {
        uint32_t c = static_cast<uint32_t>(wc);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += wc;
        } else if (c == ' ') {
            out += L'+';
        } else if (c <= 0xFF) {
            // One byte for 0x80 to 0xFF, so U+00E9 gives %E9 and not the UTF-8 pair %C3%A9, while
            // U+20AC further down gives %E2%82%AC. The receiver has to expect this mixture.
            byte(c);
        } else if (c < 0x800) {
            byte(0xC0 | (c >> 6));
            byte(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            byte(0xE0 | (c >> 12));
            byte(0x80 | ((c >> 6) & 0x3F));
            byte(0x80 | (c & 0x3F));
        } else {
            byte(0xF0 | ((c >> 18) & 0x07));
            byte(0x80 | ((c >> 12) & 0x3F));
            byte(0x80 | ((c >> 6) & 0x3F));
            byte(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace StringUtils

namespace fw {

std::string Utf8Encode(const std::wstring& w) {
    std::string out;
    out.reserve(w.size());
    for (wchar_t wc : w) {
        uint32_t c = static_cast<uint32_t>(wc);
        // Each wchar_t is taken as a whole code point. Surrogate halves are not joined but
        // replaced one by one.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// UTF-8 to wide; a byte that does not start a valid sequence stands for itself (Latin-1),
// so a file saved in an 8-bit encoding loses nothing.
std::wstring Utf8Decode(const std::string& s) {
    std::wstring out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        uint8_t b = static_cast<uint8_t>(s[i]);
        // The lead byte fixes the length; 0 marks a continuation byte or a value from 0xF8 up,
        // neither of which can start a sequence.
        int len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        uint32_t c = 0;
        // Tested before the following bytes are read, so a sequence cut off at the end of the
        // input is not read past it.
        bool ok = len > 0 && i + static_cast<size_t>(len) <= s.size();
        if (ok) {
            c = len == 1 ? b : len == 2 ? (b & 0x1Fu) : len == 3 ? (b & 0x0Fu) : (b & 0x07u);
            for (int k = 1; k < len && ok; ++k) {
                uint8_t cb = static_cast<uint8_t>(s[i + static_cast<size_t>(k)]);
                ok = (cb & 0xC0) == 0x80;
                c = (c << 6) | (cb & 0x3Fu);
            }
            // The smallest code point that needs each length, indexed by length. It rejects
            // overlong forms: C0 80 decodes to 0, below 0x80, and so comes out as the two
            // characters 0xC0 and 0x80.
            static const uint32_t MIN[5] = {0, 0, 0x80, 0x800, 0x10000};
            ok = ok && c >= MIN[len] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
        }
        if (!ok) {
            // Only one byte is used up, so decoding picks up again at the very next one.
            out += static_cast<wchar_t>(b);
            ++i;
            continue;
        }
        out += static_cast<wchar_t>(c);
        i += static_cast<size_t>(len);
    }
    return out;
}

// When one string begins with the other, the shorter sorts first. The result is exactly -1, 0 or
// 1.
int WcsICmp(const std::wstring& a, const std::wstring& b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        wchar_t ca = a[i], cb = b[i];
        if (ca >= L'A' && ca <= L'Z')
            ca = static_cast<wchar_t>(ca - L'A' + L'a');
        if (cb >= L'A' && cb <= L'Z')
            cb = static_cast<wchar_t>(cb - L'A' + L'a');
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

namespace {
// Creates each level in turn: "/a/b" makes "/a", then "/a/b". Starting at 1 skips the empty path
// before a leading slash. Results are ignored because mkdir also fails for a folder that exists,
// so another failure shows only when the folder is used.
void MakeDirs(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/')
            ::mkdir(path.substr(0, i).c_str(), 0700);
    }
}

// An empty variable counts as unset. ZARNIVAL_HOME is taken as it stands, so configuration and
// state then share one folder and their file names must differ. Otherwise a subfolder is added:
// with HOME=/home/u and no XDG variable, the configuration goes to /home/u/.config/zarnival.
std::string UserDir(const char* xdgVar, const char* fallback) {
    std::string dir;
    if (const char* home = std::getenv("ZARNIVAL_HOME"); home && *home) {
        dir = home;
    } else if (const char* xdg = std::getenv(xdgVar); xdg && *xdg) {
        dir = std::string(xdg) + "/zarnival";
    } else {
        const char* h = std::getenv("HOME");
        dir = std::string(h && *h ? h : "/tmp") + fallback + "/zarnival";
    }
    MakeDirs(dir);
    return dir;
}
} // namespace

std::string UserConfigDir() { return UserDir("XDG_CONFIG_HOME", "/.config"); }
std::string UserStateDir() { return UserDir("XDG_STATE_HOME", "/.local/state"); }

} // namespace fw
