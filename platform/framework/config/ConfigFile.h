#pragma once
// Sectioned configuration files: "[section]" and "key = value" lines, read as MultiType
// values with a default, written back on Flush or at destruction, enciphered on disk once
// TurnEncryption (true) is called. The text and stored formats are in framework/README.md.

#include "framework/core/Debug.h"
#include "framework/core/Types.h"

#include <limits>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

class Font;
class Image;
// A value read from a configuration file: the stored text, or the caller's default.
class MultiType {
public:
    MultiType() = default;
    explicit MultiType(const std::wstring& text) : _text(text) {}
    explicit MultiType(double number);

    // The stored text, or the default (a number default as its shortest text).
    operator std::wstring() const { return _text; }
    // operator double, and the other number types: wcstod of the text (C locale); 0 for a text
    // that holds no number, and for nan and inf. Integers are truncated toward zero and kept
    // within their range, bool is "not 0". A template so that assigning a value to a wide
    // string is not ambiguous (no conversion to a character type exists).
    template <
        typename T,
        std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, char> && !std::is_same_v<T, wchar_t> &&
                             !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t> &&
                             !std::is_same_v<T, signed char> && !std::is_same_v<T, unsigned char>,
                         int> = 0>
    operator T() const {
        double d = AsDouble();
        if constexpr (std::is_same_v<T, bool>) {
            return d != 0.0;
        } else if constexpr (std::is_floating_point_v<T>) {
            return static_cast<T>(d);
        } else {
            if (d <= static_cast<double>(std::numeric_limits<T>::min()))
                return std::numeric_limits<T>::min();
            if (d >= static_cast<double>(std::numeric_limits<T>::max()))
                return std::numeric_limits<T>::max();
            return static_cast<T>(d);
        }
    }

    const std::wstring& AsString() const { return _text; }
    double AsDouble() const;
    // Truncated toward zero, kept within the int range.
    int AsInt() const { return static_cast<int>(*this); }
    // The number is not 0.
    bool AsBool() const { return AsDouble() != 0.0; }

private:
    std::wstring _text;
    bool _isNumber = false;
    double _number = 0.0;
};

class ConfigFile : public Debug {
public:
    // create: write the (empty) file at once when it is missing. The other flags are unused.
    explicit ConfigFile(const std::wstring& path, bool create = false, bool f2 = false, bool f3 = false,
                        bool f4 = false);
    // A key missing here is looked up in the parent (not owned; it must outlive this file).
    ConfigFile(const std::wstring& path, ConfigFile* parent, bool flag = false);
    // Writes the file when it holds unwritten changes.
    ~ConfigFile() override;
    ConfigFile(const ConfigFile&) = delete;
    ConfigFile& operator=(const ConfigFile&) = delete;

    // A missing key answers the default. The default "NoDefault" marks a key the file must
    // supply: the answer is then the text "NoDefault" (number 0), and one warning line
    // naming the file, section and key is logged (once per key and file object).
    MultiType Value(const std::wstring& section, const std::wstring& key, const wchar_t* def) const;
    MultiType Value(const std::wstring& section, const std::wstring& key, const std::wstring& def) const;
    MultiType Value(const std::wstring& section, const std::wstring& key, int def) const;
    MultiType Value(const std::wstring& section, const std::wstring& key, double def) const;

    // "x, y"; a malformed value logs a line and answers the default.
    Point ValueAsPoint(const std::wstring& section, const std::wstring& key, const Point& def) const;
    // "r, g, b" or "r, g, b, a" (alpha 255 when left out), each 0..255; malformed: the default.
    Color ValueAsColor(const std::wstring& section, const std::wstring& key, const Color& def) const;

    void Write(const std::wstring& section, const std::wstring& key, const wchar_t* value);
    void Write(const std::wstring& section, const std::wstring& key, const std::wstring& value);
    void Write(const std::wstring& section, const std::wstring& key, int value);
    void Write(const std::wstring& section, const std::wstring& key, double value);
    // Writes the file now. False when it could not be written.
    bool Flush();

    // This file only (not the parent); names compared without regard to ASCII case.
    bool HasSection(const std::wstring& section) const;
    bool HasKey(const std::wstring& section, const std::wstring& key) const;
    // Section names in file order, as first spelt.
    std::vector<std::wstring> Sections() const;
    // (key, value) pairs of a section in file order; a repeated key appears once, with its last value.
    std::vector<std::pair<std::wstring, std::wstring>> Entries(const std::wstring& section) const;

    const std::wstring& GetPath() const { return _path; }
    ConfigFile* GetParent() const { return _parent; }
    // False when the file was missing or could not be read or deciphered.
    bool IsLoaded() const { return _loaded; }

    // From now on files are written enciphered (plain and enciphered files are always read).
    // The key is the setting FW_CFG_KEY, else the file named by FW_CFG_KEYFILE (default
    // "cfg/fw.key"); without a key files are written plain, with one warning.
    static void TurnEncryption(bool on);
    static bool IsEncryptionOn();

    // Fonts and images named by configuration; defined by the graphics layer
    // (framework/gfx/ConfigFileGfx.h says who owns what).
    static void RegisterFont(Font* font, const std::wstring& name);
    static Font* GetRegisteredFont(const std::wstring& name);
    // The caller owns the font.
    Font* NewFont(const std::wstring& section, const std::wstring& fontKey, const std::wstring& sizeKey,
                  const std::wstring& styleKey) const;
    // The framework keeps the image: callers never delete it.
    Image* NewImage(const std::wstring& section, const std::wstring& key, bool flag, int columns, int rows) const;
    Font* RegisteredFont(const std::wstring& section) const;

private:
    struct Line {
        bool isEntry = false;
        std::wstring key;   // as spelt in the file
        std::wstring value; // trimmed
        std::wstring raw;   // comments, blank and unreadable lines, written back unchanged
    };
    struct Section {
        std::wstring name; // as first spelt; the first one, "", holds the lines before any header
        std::vector<Line> lines;
        bool added = false; // made by Write: a blank line before its header
    };

    void Load(bool creating);
    void Parse(const std::wstring& text);
    std::wstring Serialize() const;
    const Section* FindSection(const std::wstring& name) const;
    Section* FindSection(const std::wstring& name);
    // This file, then the parent chain.
    const std::wstring* Lookup(const std::wstring& section, const std::wstring& key) const;
    MultiType Answer(const std::wstring& section, const std::wstring& key, const MultiType& def,
                     bool noDefault) const;
    void Set(const std::wstring& section, const std::wstring& key, const std::wstring& value);

    std::wstring _path;
    ConfigFile* _parent = nullptr;
    std::vector<Section> _sections;
    bool _loaded = false;
    bool _dirty = false;
    // The file exists but could not be read: never overwrite it.
    bool _unreadable = false;
    mutable std::set<std::wstring> _warned;
};

// cfg/vendordetails.cfg: [vendor] id names the distribution vendor.
class ConfigFileVendorDetails : public ConfigFile {
public:
    explicit ConfigFileVendorDetails(const std::wstring& path);
    std::wstring VendorId;
};

// The framework's own game configuration: [bot] for the test player, [player] musicvolume.
class ConfigFileGame : public ConfigFile {
public:
    explicit ConfigFileGame(const std::wstring& path, bool create = false);
    // 0..128; flush: write the file now.
    void SetMusicVolume(int volume, bool flush);
    // [player] musicvolume, default 128, kept within 0..128.
    int GetMusicVolume() const;
};
