// Sectioned configuration files: parsing, lookup with defaults, writing back.
#include "framework/config/ConfigFile.h"

#include "framework/config/ConfigCipher.h"
#include "framework/core/StringUtils.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <locale.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <wchar.h>

namespace {

// Holds a configuration file as an ordered list of sections and lines, answers lookups from it and
// writes it back. Construction runs Load, which reads the bytes, deciphers them if they carry the
// magic line, and hands the decoded text to Parse. Lookups try this file and then its chain of
// parents. Changes go through Set, which only alters memory and marks the object dirty; Flush,
// called directly or by the destructor, serializes and replaces the file. The encipherment switch
// is shared by all objects and affects writing only.
std::atomic<bool> g_encryption{false};
// Shared by all files, so the warning about writing plain text comes once until TurnEncryption is
// called again.
std::atomic<bool> g_plainWarned{false};

// Passing this text as the default asks for a warning when the key is missing. It is compared by
// content, and the lookup still answers with this text.
const wchar_t* const NO_DEFAULT = L"NoDefault";

bool IsSpace(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f';
}

std::wstring TrimW(const std::wstring& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b]))
        ++b;
    while (e > b && IsSpace(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// Parsing, lookup and Set all compare names here, so they agree on which names are the same.
bool SameName(const std::wstring& a, const std::wstring& b) {
    return fw::WcsICmp(a, b) == 0;
}

// Folds ASCII letters only. It serves to build the keys of _warned, not to match names.
std::wstring Folded(const std::wstring& s) {
    std::wstring out = s;
    for (wchar_t& c : out)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    return out;
}

std::string FsPath(const std::wstring& path) {
    return fw::Utf8Encode(path);
}

// Number parsing uses its own "C" locale, so the decimal point stays '.' whatever locale the
// process has set. It is created on first use and kept until the process ends.
locale_t CLocale() {
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

std::wstring FormatNumber(double n) {
    // Whole numbers are written without point or exponent, so 3.0 becomes "3" and 0.5 stays "0.5".
    // The bound of 1e15 also keeps the cast within the range of long long.
    if (std::isfinite(n) && n == std::trunc(n) && std::fabs(n) < 1e15)
        return std::to_wstring(static_cast<long long>(n));
    std::wostringstream out;
    out.imbue(std::locale::classic());
    out.precision(15);
    out << n;
    return out.str();
}

// A whole trimmed field as a number; false when it is empty or has anything after the number.
bool ParseNumber(const std::wstring& field, double& out) {
    std::wstring t = TrimW(field);
    if (t.empty())
        return false;
    // end points into t, so t has to live until the check below. " 12 " is accepted as 12, "12px"
    // is refused, and out is set only on success.
    wchar_t* end = nullptr;
    double v = wcstod_l(t.c_str(), &end, CLocale());
    if (end == t.c_str() || *end != L'\0' || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

// The limits are tested before the cast because converting an out-of-range double to int is
// undefined. NaN gives 0, and fractions are cut towards zero, so 2.9 gives 2.
int ClampToInt(double d) {
    if (!(d == d))
        return 0;
    if (d >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (d <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(d);
}

enum class ReadResult { Ok, Missing, Unreadable };

ReadResult ReadBytes(const std::string& path, std::string& out) {
    struct stat st {};
    // Missing and unreadable are kept apart because a missing file may be created, while one that
    // exists but cannot be read must not be overwritten.
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing : ReadResult::Unreadable;
    if (!S_ISREG(st.st_mode))
        return ReadResult::Unreadable;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return ReadResult::Unreadable;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return in.bad() ? ReadResult::Unreadable : ReadResult::Ok;
}

// Through a temporary file and a rename, so a failed write never leaves half a file.
bool WriteBytes(const std::string& path, const std::string& bytes) {
    // The temporary file sits beside the target, since a rename cannot cross file systems. mkstemp
    // puts the real name into tmp, which the rename and unlink below rely on.
    std::string tmp = path + ".XXXXXX";
    int fd = ::mkstemp(&tmp[0]);
    if (fd < 0)
        return false;
    struct stat st {};
    mode_t mode;
    // mkstemp creates the file for its owner alone, so the mode has to be set: that of the file
    // being replaced or, for a new file, 0666 less the umask. With a umask of 022 that is 0644.
    if (::stat(path.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        // The umask can be read only by setting it, so it is put back at once.
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = ::fchmod(fd, mode) == 0;
    size_t done = 0;
    // write may take only part of the bytes, so the loop continues from done. An interrupted call
    // is repeated; any other error, or a result of 0, ends it as a failure.
    while (ok && done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<size_t>(n);
    }
    // The call stands before "&& ok" so that it runs even after an earlier failure; the same holds
    // for close, which would otherwise leak the descriptor. Syncing before the rename puts the
    // contents on disk before the name points to them.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(tmp.c_str());
    return ok;
}

void ReportFailure(int level, const std::wstring& line) {
    Debug::DebugOutLevel(level, line);
    // Warnings reach stderr through the log already.
    if (level >= 0 && Debug::IsFastFailureShown())
        std::fprintf(stderr, "%s\n", fw::Utf8Encode(line).c_str());
}

} // namespace

// ---- MultiType ----

MultiType::MultiType(double number) : _text(FormatNumber(number)), _isNumber(true), _number(number) {}

// Reads text leniently, unlike ParseNumber: the number at the front counts and the rest is
// ignored, so "12px" gives 12. Text without a leading number, and values that are not finite, give
// 0.
double MultiType::AsDouble() const {
    if (_isNumber)
        return std::isfinite(_number) ? _number : 0.0;
    wchar_t* end = nullptr;
    double v = wcstod_l(_text.c_str(), &end, CLocale());
    if (end == _text.c_str() || !std::isfinite(v))
        return 0.0;
    return v;
}

// ---- ConfigFile ----

ConfigFile::ConfigFile(const std::wstring& path, bool create, bool, bool, bool)
    : Debug(L"ConfigFile"), _path(path) {
    Load(create);
    // Only a missing file is created, as an empty one. If one exists but cannot be read, it is
    // left alone.
    if (create && !_loaded && !_unreadable) {
        // Set before Flush so that, if the write fails, the destructor tries again.
        _dirty = true;
        if (Flush()) {
            _loaded = true;
            DebugVar(0, L"ConfigFile %s: created", _path.c_str());
        }
    }
}

// The parent is neither copied nor owned. Lookups follow the pointer, so the parent must outlive
// this object.
ConfigFile::ConfigFile(const std::wstring& path, ConfigFile* parent, bool)
    : Debug(L"ConfigFile"), _path(path), _parent(parent) {
    Load(false);
}

// Unsaved changes are written here, but the result is dropped; a caller that must know whether the
// write worked calls Flush itself first.
ConfigFile::~ConfigFile() {
    if (_dirty)
        Flush();
}

void ConfigFile::TurnEncryption(bool on) {
    // Applies to existing objects too, each from its next Flush on. Files on disk do not change
    // until then.
    g_encryption = on;
    g_plainWarned = false;
}

bool ConfigFile::IsEncryptionOn() {
    return g_encryption;
}

// On any failure the sections stay empty and lookups fall through to the parent or the default.
// _unreadable then makes Flush refuse, so that this emptiness does not replace the contents on
// disk; a missing file does not set it and can still be written.
void ConfigFile::Load(bool creating) {
    _sections.clear();
    _loaded = false;
    _unreadable = false;
    std::string bytes;
    switch (ReadBytes(FsPath(_path), bytes)) {
    case ReadResult::Missing:
        if (!creating)
            ReportFailure(0, Debug::Format(L"ConfigFile %s: no such file, read as empty", _path.c_str()));
        return;
    case ReadResult::Unreadable:
        _unreadable = true;
        ReportFailure(-1, Debug::Format(L"ConfigFile %s: cannot be read, read as empty", _path.c_str()));
        return;
    case ReadResult::Ok:
        break;
    }
    // Decided by the bytes and not by the switch, so plain and enciphered files can both be read
    // under either setting.
    if (fw::cfg::IsEnciphered(bytes)) {
        std::string key = fw::cfg::KeySetting();
        std::string plain;
        if (key.empty()) {
            _unreadable = true;
            ReportFailure(-1, Debug::Format(L"ConfigFile %s: enciphered, but no key is set (FW_CFG_KEY, "
                                            L"FW_CFG_KEYFILE); read as empty",
                                            _path.c_str()));
            return;
        }
        if (!fw::cfg::Decipher(bytes, key, plain)) {
            _unreadable = true;
            ReportFailure(
                -1, Debug::Format(L"ConfigFile %s: broken enciphered text, read as empty", _path.c_str()));
            return;
        }
        bytes.swap(plain);
    }
    // Done after deciphering, so a byte order mark is dropped from both forms and cannot become
    // part of the first line.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
    Parse(fw::Utf8Decode(bytes));
    _loaded = true;
}

void ConfigFile::Parse(const std::wstring& text) {
    // Index 0 is the nameless section for lines before the first header. Serialize and Sections
    // depend on it being there.
    _sections.push_back(Section{});
    Section* current = &_sections.back();
    size_t start = 0;
    int lineNo = 0;
    while (start <= text.size()) {
        size_t end = text.find(L'\n', start);
        // A line end at the very end of the text does not open another line: "a\n" is one line,
        // and empty text has none.
        if (end == std::wstring::npos && start == text.size())
            break;
        std::wstring raw = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        // After a last line without a line end, start moves past the size and ends the loop.
        start = end == std::wstring::npos ? text.size() + 1 : end + 1;
        ++lineNo;
        // Lets files with "\r\n" line ends parse alike; Serialize writes "\n" alone.
        if (!raw.empty() && raw.back() == L'\r')
            raw.pop_back();
        std::wstring t = TrimW(raw);
        Line line;
        line.raw = raw;
        if (t.empty() || t[0] == L';' || t[0] == L'#') {
            current->lines.push_back(line);
            continue;
        }
        if (t[0] == L'[') {
            size_t close = t.find(L']');
            if (close == std::wstring::npos) {
                DebugVar(-1, L"ConfigFile %s: line %d: no closing ']', skipped", _path.c_str(), lineNo);
                current->lines.push_back(line);
                continue;
            }
            std::wstring name = TrimW(t.substr(1, close - 1));
            // A repeated header continues the earlier section, so both parts merge there, and "[]"
            // leads back to the nameless one. current is fetched anew after a push_back, as adding
            // a section may move the others.
            current = FindSection(name);
            if (!current) {
                _sections.push_back(Section{name, {}, false});
                current = &_sections.back();
            }
            continue;
        }
        // The first '=' divides the line, so "a = b=c" has the key "a" and the value "b=c". An
        // empty value is allowed, an empty key is not.
        size_t eq = t.find(L'=');
        std::wstring key = eq == std::wstring::npos ? std::wstring() : TrimW(t.substr(0, eq));
        if (key.empty()) {
            DebugVar(-1, L"ConfigFile %s: line %d: not a 'key = value' line, skipped", _path.c_str(), lineNo);
            current->lines.push_back(line);
            continue;
        }
        std::wstring value = TrimW(t.substr(eq + 1));
        bool replaced = false;
        // For a key given twice in a section the last value wins, but it keeps the place and
        // spelling of the first.
        for (Line& l : current->lines)
            if (l.isEntry && SameName(l.key, key)) {
                l.value = value;
                replaced = true;
                break;
            }
        if (!replaced) {
            line.isEntry = true;
            line.key = key;
            line.value = value;
            // Entries are written from key and value; raw serves only comments, blank lines and
            // lines that were skipped.
            line.raw.clear();
            current->lines.push_back(line);
        }
    }
}

std::wstring ConfigFile::Serialize() const {
    std::wstring out;
    for (size_t i = 0; i < _sections.size(); ++i) {
        const Section& s = _sections[i];
        if (i > 0) {
            // A section added by Set gets a blank line before it, unless the text already ends in
            // one. Sections read from the file bring their own blank lines. The min keeps the
            // start position from going below zero when out has a single character.
            if (s.added && !out.empty() &&
                out.compare(out.size() - std::min<size_t>(out.size(), 2), 2, L"\n\n") != 0)
                out += L"\n";
            out += L"[" + s.name + L"]\n";
        }
        // Entries come out in one form, so "a=1" is written back as "a = 1", while other lines
        // keep their text and indentation.
        for (const Line& l : s.lines)
            out += l.isEntry ? l.key + L" = " + l.value + L"\n" : l.raw + L"\n";
    }
    return out;
}

const ConfigFile::Section* ConfigFile::FindSection(const std::wstring& name) const {
    // The first one holds the lines before any header, under the name "".
    for (size_t i = 0; i < _sections.size(); ++i)
        if (SameName(_sections[i].name, name))
            return &_sections[i];
    return nullptr;
}

ConfigFile::Section* ConfigFile::FindSection(const std::wstring& name) {
    return const_cast<Section*>(static_cast<const ConfigFile*>(this)->FindSection(name));
}

// A section found here without the key does not end the search; the parent is still asked. An
// empty value counts as found and hides both the parent's value and the default. The pointer
// refers to the stored line, so it must not be kept across a change to that file.
const std::wstring* ConfigFile::Lookup(const std::wstring& section, const std::wstring& key) const {
    for (const ConfigFile* f = this; f; f = f->_parent) {
        if (const Section* s = f->FindSection(section))
            for (const Line& l : s->lines)
                if (l.isEntry && SameName(l.key, key))
                    return &l.value;
    }
    return nullptr;
}

MultiType ConfigFile::Answer(const std::wstring& section, const std::wstring& key, const MultiType& def,
                             bool noDefault) const {
    if (const std::wstring* v = Lookup(section, key))
        return MultiType(*v);
    // Warns once per object and name pair. Folding makes spellings that differ in case count as
    // one, and the line break keeps "ab" with "c" apart from "a" with "bc".
    if (noDefault && _warned.insert(Folded(section) + L"\n" + Folded(key)).second)
        DebugVar(-1, L"ConfigFile %s: [%s] %s is missing (NoDefault)", _path.c_str(), section.c_str(),
                 key.c_str());
    return def;
}

MultiType ConfigFile::Value(const std::wstring& section, const std::wstring& key, const wchar_t* def) const {
    // A null default becomes empty text, because a std::wstring cannot be built from null.
    return Value(section, key, std::wstring(def ? def : L""));
}

MultiType ConfigFile::Value(const std::wstring& section, const std::wstring& key,
                            const std::wstring& def) const {
    return Answer(section, key, MultiType(def), def == NO_DEFAULT);
}

MultiType ConfigFile::Value(const std::wstring& section, const std::wstring& key, int def) const {
    return Answer(section, key, MultiType(static_cast<double>(def)), false);
}

MultiType ConfigFile::Value(const std::wstring& section, const std::wstring& key, double def) const {
    return Answer(section, key, MultiType(def), false);
}

// A missing key gives the default silently, a malformed one with a warning. The default is used
// whole, so one good coordinate is not combined with half of it. "1.9, 2" gives 1 and 2.
Point ConfigFile::ValueAsPoint(const std::wstring& section, const std::wstring& key, const Point& def) const {
    const std::wstring* v = Lookup(section, key);
    if (!v)
        return def;
    std::vector<std::wstring> parts;
    StringUtils::SplitString(*v, L",", parts);
    double x = 0, y = 0;
    if (parts.size() != 2 || !ParseNumber(parts[0], x) || !ParseNumber(parts[1], y)) {
        DebugVar(-1, L"ConfigFile %s: [%s] %s = '%s' is not 'x, y'; default used", _path.c_str(),
                 section.c_str(), key.c_str(), v->c_str());
        return def;
    }
    return Point(ClampToInt(x), ClampToInt(y));
}

Color ConfigFile::ValueAsColor(const std::wstring& section, const std::wstring& key, const Color& def) const {
    const std::wstring* v = Lookup(section, key);
    if (!v)
        return def;
    std::vector<std::wstring> parts;
    StringUtils::SplitString(*v, L",", parts);
    // Alpha starts at 255, so a colour of three fields is opaque.
    int c[4] = {0, 0, 0, 255};
    bool ok = parts.size() == 3 || parts.size() == 4;
    for (size_t i = 0; ok && i < parts.size(); ++i) {
        double d = 0;
        // Fractions below 256 pass and are cut off, so 255.9 gives 255. The first bad field stops
        // the loop, and the whole default is used.
        ok = ParseNumber(parts[i], d) && d >= 0 && d < 256;
        c[i] = ClampToInt(d);
    }
    if (!ok) {
        DebugVar(-1, L"ConfigFile %s: [%s] %s = '%s' is not 'r, g, b[, a]'; default used", _path.c_str(),
                 section.c_str(), key.c_str(), v->c_str());
        return def;
    }
    return Color(c[0], c[1], c[2], c[3]);
}

void ConfigFile::Set(const std::wstring& section, const std::wstring& key, const std::wstring& value) {
    // Names that would read back as something else are refused; a line break in a value
    // would start a new line of the file.
    std::wstring k = TrimW(key), sec = TrimW(section);
    // Parse would take such a key for a comment or a header, or would cut it at its '='.
    bool badKey = k.empty() || k[0] == L';' || k[0] == L'#' || k[0] == L'[' ||
                  k.find_first_of(L"=\r\n") != std::wstring::npos;
    bool badSection = sec.find_first_of(L"]\r\n") != std::wstring::npos;
    if (badKey || badSection) {
        DebugVar(-1, L"ConfigFile %s: cannot write [%s] %s: bad name", _path.c_str(), section.c_str(),
                 key.c_str());
        return;
    }
    std::wstring v = value;
    bool broken = false;
    for (wchar_t& ch : v)
        if (ch == L'\r' || ch == L'\n') {
            ch = L' ';
            broken = true;
        }
    if (broken)
        DebugVar(-1, L"ConfigFile %s: [%s] %s: line breaks in the value written as spaces", _path.c_str(),
                 sec.c_str(), k.c_str());
    // Parse trims values as well, so the trimmed text is what a later read returns, and the
    // comparison below can tell that nothing changed.
    v = TrimW(v);

    // After a failed load or a missing file there are no sections yet. The nameless one must come
    // first, because Serialize writes index 0 without a header and a named section there would
    // lose its name.
    if (_sections.empty())
        _sections.push_back(Section{});
    Section* s = FindSection(sec);
    if (!s) {
        _sections.push_back(Section{sec, {}, true});
        s = &_sections.back();
    }
    size_t lastEntry = 0;
    bool anyEntry = false;
    for (size_t i = 0; i < s->lines.size(); ++i) {
        Line& l = s->lines[i];
        if (!l.isEntry)
            continue;
        if (SameName(l.key, k)) {
            // Setting the same value again does not mark the file dirty, which avoids a needless
            // write.
            if (l.value != v) {
                l.value = v;
                _dirty = true;
            }
            return;
        }
        // Remembers where the new line goes: with entries at 0 and 2, a comment at 1 and a blank
        // line at 3, it is inserted at 3.
        lastEntry = i;
        anyEntry = true;
    }
    Line line;
    line.isEntry = true;
    line.key = k;
    line.value = v;
    // After the section's last entry, before its trailing comments and blank lines.
    s->lines.insert(anyEntry ? s->lines.begin() + static_cast<long>(lastEntry) + 1 : s->lines.begin(), line);
    _dirty = true;
}

void ConfigFile::Write(const std::wstring& section, const std::wstring& key, const wchar_t* value) {
    Set(section, key, value ? value : L"");
}

void ConfigFile::Write(const std::wstring& section, const std::wstring& key, const std::wstring& value) {
    Set(section, key, value);
}

void ConfigFile::Write(const std::wstring& section, const std::wstring& key, int value) {
    Set(section, key, std::to_wstring(value));
}

void ConfigFile::Write(const std::wstring& section, const std::wstring& key, double value) {
    Set(section, key, FormatNumber(value));
}

// Writes whether or not anything changed. On failure _dirty keeps its value, so pending changes
// stay marked for a later attempt.
bool ConfigFile::Flush() {
    if (_unreadable) {
        DebugVar(-1, L"ConfigFile %s: not written, the file on disk could not be read", _path.c_str());
        return false;
    }
    std::string bytes = fw::Utf8Encode(Serialize());
    if (g_encryption) {
        // The key is read again for each write, so a changed setting takes effect at the next
        // Flush.
        std::string key = fw::cfg::KeySetting();
        if (!key.empty())
            bytes = fw::cfg::Encipher(bytes, key);
        else if (!g_plainWarned.exchange(true))
            DebugVar(-1, L"ConfigFile: encipherment is on but no key is set (FW_CFG_KEY, FW_CFG_KEYFILE); "
                         L"files are written plain");
    }
    if (!WriteBytes(FsPath(_path), bytes)) {
        DebugVar(-1, L"ConfigFile %s: cannot be written (%S)", _path.c_str(), std::strerror(errno));
        return false;
    }
    _dirty = false;
    return true;
}

bool ConfigFile::HasSection(const std::wstring& section) const {
    return FindSection(section) != nullptr;
}

// Looks in this file alone, unlike Lookup, so Value may find a key in a parent when this returns
// false.
bool ConfigFile::HasKey(const std::wstring& section, const std::wstring& key) const {
    if (const Section* s = FindSection(section))
        for (const Line& l : s->lines)
            if (l.isEntry && SameName(l.key, key))
                return true;
    return false;
}

std::vector<std::wstring> ConfigFile::Sections() const {
    std::vector<std::wstring> out;
    // Starts at 1 to leave out the nameless section; its entries are available through Entries
    // with an empty name.
    for (size_t i = 1; i < _sections.size(); ++i)
        out.push_back(_sections[i].name);
    return out;
}

std::vector<std::pair<std::wstring, std::wstring>> ConfigFile::Entries(const std::wstring& section) const {
    std::vector<std::pair<std::wstring, std::wstring>> out;
    if (const Section* s = FindSection(section))
        for (const Line& l : s->lines)
            if (l.isEntry)
                out.emplace_back(l.key, l.value);
    return out;
}

// ---- subclasses ----

ConfigFileVendorDetails::ConfigFileVendorDetails(const std::wstring& path) : ConfigFile(path) {
    SetName(L"ConfigFileVendorDetails");
    // Read once, at construction. A missing id is logged as a warning through the "NoDefault"
    // text.
    VendorId = Value(L"vendor", L"id", L"NoDefault").AsString();
}

ConfigFileGame::ConfigFileGame(const std::wstring& path, bool create) : ConfigFile(path, create) {
    SetName(L"ConfigFileGame");
}

// The volume is stored as given; the limits are applied on reading. With flush false the change
// waits for a later Flush or the destructor.
void ConfigFileGame::SetMusicVolume(int volume, bool flush) {
    Write(L"player", L"musicvolume", volume);
    if (flush)
        Flush();
}

int ConfigFileGame::GetMusicVolume() const {
    int v = Value(L"player", L"musicvolume", 128).AsInt();
    // Hand-edited values are brought into 0 to 128: 200 gives 128 and -5 gives 0. Without the key
    // the answer is full volume, 128.
    return v < 0 ? 0 : v > 128 ? 128 : v;
}
