// Configuration files: reading with defaults, the text format, writing back, encipherment.
#include "framework/config/ConfigFile.h"
#include "framework/config/ConfigCipher.h"
#include "framework/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets or clears an environment variable for one test, restoring it after.
class EnvScope {
public:
    // Only the name's pointer is kept, so the name must outlive the scope; the tests pass
    // literals. A null value clears the variable. The value may be a temporary, since setenv
    // copies it.
    EnvScope(const char* name, const char* value) : _name(name) {
        // The old value is copied because the pointer from getenv may go stale once the
        // environment changes.
        if (const char* old = std::getenv(name))
            _old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Scopes on the same variable unwind in reverse order, so an inner one puts back the outer
    // one's value before the outer one restores the original.
    ~EnvScope() {
        if (_old)
            setenv(_name, _old->c_str(), 1);
        else
            unsetenv(_name);
    }

private:
    const char* _name;
    // Empty means the variable was not set, which differs from being set to an empty string: the
    // first is undone with unsetenv, the second with setenv.
    std::optional<std::string> _old;
};

// Gives each test a fresh folder of its own, so files with the same name in different tests can't
// meet. The helpers take names relative to that folder.
class ConfigFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* home = std::getenv("ZARNIVAL_HOME");
        std::string base = std::string(home ? home : "/tmp") + "/cfgtest-XXXXXX";
        // mkdtemp overwrites the X's in place, so it needs the string's own writable buffer, and
        // the final path is known only after the call.
        ASSERT_NE(mkdtemp(&base[0]), nullptr);
        _dir = base;
    }
    void TearDown() override {
        // The switch is static and outlives the test. It is put back here, so that a test which
        // stops early can't leave encipherment on for the next one.
        ConfigFile::TurnEncryption(false);
        std::string cmd = "rm -rf '" + _dir + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }

    std::string Path(const std::string& name) const { return _dir + "/" + name; }
    std::wstring WPath(const std::string& name) const { return Debug::S2WS(Path(name)); }
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // when Put returns. Binary mode keeps line ends and stray bytes exactly as given.
    void Put(const std::string& name, const std::string& bytes) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    // A file that can't be opened gives an empty string rather than an error.
    std::string Get(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    bool Exists(const std::string& name) const { return access(Path(name).c_str(), F_OK) == 0; }

    std::string _dir;
};

// Counts the lines that contain all the parts, in any order but with exact case. Parts spread over
// two lines count for neither.
int WarningsNaming(const fw::test::LogCapture& log, std::initializer_list<std::wstring> parts) {
    int n = 0;
    for (const std::wstring& line : log.Lines(-1)) {
        bool all = true;
        for (const std::wstring& p : parts)
            all = all && line.find(p) != std::wstring::npos;
        n += all;
    }
    return n;
}

} // namespace

// The marker default comes back as text and reads as zero or false. The warning is given once per
// key whatever the case of the names, so a second read as NET and AvatarHost adds nothing.
TEST_F(ConfigFileTest, NoDefaultGivesZeroAndOneWarning) {
    Put("a.cfg", "[net]\nnetname = zarn\n");
    ConfigFile cfg(WPath("a.cfg"));
    fw::test::LogCapture log;
    MultiType v = cfg.Value(L"net", L"avatarhost", L"NoDefault");
    EXPECT_EQ(static_cast<std::wstring>(v), L"NoDefault");
    EXPECT_EQ(static_cast<double>(v), 0.0);
    EXPECT_EQ(v.AsInt(), 0);
    EXPECT_FALSE(v.AsBool());
    EXPECT_EQ(WarningsNaming(log, {WPath("a.cfg"), L"net", L"avatarhost"}), 1);
    // The total is checked as well as the matching count, so a second warning in other words would
    // also fail.
    EXPECT_EQ(log.Lines(-1).size(), 1u);
    // Read again (as a per-frame reader would): still one line.
    cfg.Value(L"NET", L"AvatarHost", std::wstring(L"NoDefault"));
    EXPECT_EQ(log.Lines(-1).size(), 1u);
    // A present key or another default warns about nothing.
    EXPECT_EQ(cfg.Value(L"net", L"netname", L"NoDefault").AsString(), L"zarn");
    EXPECT_EQ(cfg.Value(L"net", L"other", L"").AsString(), L"");
    EXPECT_EQ(log.Lines(-1).size(), 1u);
}

TEST_F(ConfigFileTest, DefaultsAndNumbers) {
    Put("a.cfg", "[t]\nshort = 12.9\nneg = -12.9\nword = abc\nlead = 7 apples\nhuge = 1e400\n"
                 "nan = nan\nbig = 1e20\ntwo = 2\nzero = 0\nempty =\n");
    ConfigFile cfg(WPath("a.cfg"));
    // Holds one value with the three readings it must give: the text unchanged, the number as a
    // double, and the number as an int.
    struct Case {
        const wchar_t* key;
        MultiType value;
        std::wstring text;
        double number;
        int asInt;
    };
    // The int reading cuts toward zero, so 12.9 gives 12 and -12.9 gives -12. It stops at the int
    // limit, so 1e20 gives 2147483647. Text without a leading number, nan and the overflowing
    // 1e400 all read as 0, while "7 apples" reads as 7. A key with nothing after its equals sign
    // is present, so its default x is not used.
    const Case cases[] = {
        {L"short", cfg.Value(L"t", L"short", L"0"), L"12.9", 12.9, 12},
        {L"neg", cfg.Value(L"t", L"neg", 0), L"-12.9", -12.9, -12},
        {L"word", cfg.Value(L"t", L"word", 5), L"abc", 0, 0},
        {L"lead", cfg.Value(L"t", L"lead", 0), L"7 apples", 7, 7},
        {L"huge", cfg.Value(L"t", L"huge", 0), L"1e400", 0, 0},
        {L"nan", cfg.Value(L"t", L"nan", 0), L"nan", 0, 0},
        {L"big", cfg.Value(L"t", L"big", 0), L"1e20", 1e20, 2147483647},
        {L"empty", cfg.Value(L"t", L"empty", L"x"), L"", 0, 0},
        {L"missing text", cfg.Value(L"t", L"none", L"12"), L"12", 12, 12},
        {L"missing wstring", cfg.Value(L"t", L"none", std::wstring(L"abc")), L"abc", 0, 0},
        {L"missing int", cfg.Value(L"t", L"none", 31), L"31", 31, 31},
        {L"missing double", cfg.Value(L"t", L"none", 2.5), L"2.5", 2.5, 2},
        {L"missing section", cfg.Value(L"nosuch", L"short", -1), L"-1", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Debug::WS2S(c.key));
        EXPECT_EQ(static_cast<std::wstring>(c.value), c.text);
        EXPECT_DOUBLE_EQ(static_cast<double>(c.value), c.number);
        EXPECT_EQ(c.value.AsInt(), c.asInt);
    }
    // The conversions as callers write them.
    std::wstring text;
    // Assigning to an existing string is a different conversion from initialising one, because
    // wstring has several assignment operators that must not become ambiguous.
    text = cfg.Value(L"t", L"word", L"");
    EXPECT_EQ(text, L"abc");
    int truncated = cfg.Value(L"t", L"neg", 0);
    EXPECT_EQ(truncated, -12);
    // The type of the default doesn't limit the result: asked with the int 0, the value still
    // gives its full 12.9.
    EXPECT_EQ(cfg.Value(L"t", L"short", 0).operator double(), 12.9);
    // A negative number stops at 0 for an unsigned target; a plain conversion of -12 would wrap to
    // a huge value.
    unsigned notNegative = cfg.Value(L"t", L"neg", 0);
    EXPECT_EQ(notNegative, 0u);
    // Truth follows the number, so 2 is as true as 1.
    bool flag = cfg.Value(L"t", L"two", 0);
    EXPECT_TRUE(flag);
    EXPECT_TRUE(cfg.Value(L"t", L"two", L"0").AsBool());
    EXPECT_FALSE(cfg.Value(L"t", L"zero", L"1").AsBool());
    EXPECT_TRUE(cfg.Value(L"t", L"none", L"1").AsBool());
}

TEST_F(ConfigFileTest, TextFormat) {
    // The leading bytes are a UTF-8 byte order mark; if it stayed in the text, the key "top" would
    // not be found. The unclosed "[broken" line opens no section, so the keys after it still
    // belong to Welcome. Only the first equals sign splits a line, which lets the value of symbols
    // end in one.
    Put("a.cfg", "\xEF\xBB\xBF"
                 "top = before any section\n"
                 "; a comment\n"
                 "# another = not a key\n"
                 "[Welcome]\r\n"
                 "  Pos   =   10, 20   \r\n"
                 "width = 1\n"
                 "WIDTH = 2\n"
                 "no equals sign here\n"
                 "= no key\n"
                 "[broken\n"
                 "symbols = !?;:#=\n"
                 "name = Ren\xC3\xA9 \xE9t\xE9\n"
                 "[  chat  ]\n"
                 "a = 1\n"
                 "[WELCOME]\n"
                 "later = 3\n");
    ConfigFile cfg(WPath("a.cfg"));
    // Each lookup uses "-" as its default, so an expected "-" means that the line made no key.
    struct Case {
        const wchar_t* section;
        const wchar_t* key;
        std::wstring expected;
    };
    const Case cases[] = {
        {L"welcome", L"pos", L"10, 20"}, // case-insensitive names, trimmed value
        {L"WeLcOmE", L"PoS", L"10, 20"},
        {L"welcome", L"width", L"2"},                      // the last repeated key wins
        {L"welcome", L"symbols", L"!?;:#="},               // no comments inside a value
        {L"welcome", L"name", L"Ren\u00e9 \u00e9t\u00e9"}, // UTF-8, and a stray Latin-1 byte kept
        {L"welcome", L"later", L"3"},                      // a repeated section adds to the first
        {L"chat", L"a", L"1"},                             // section name trimmed
        {L"", L"top", L"before any section"},
        {L"welcome", L"another", L"-"}, // comments are not keys
        {L"welcome", L"no equals sign here", L"-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Debug::WS2S(std::wstring(c.section) + L"/" + c.key));
        EXPECT_EQ(cfg.Value(c.section, c.key, L"-").AsString(), c.expected);
    }
    // A section is listed once, in the order and spelling of its first appearance. WELCOME
    // therefore adds no entry, and the keys above the first header don't appear under any name.
    EXPECT_EQ(cfg.Sections(), (std::vector<std::wstring>{L"Welcome", L"chat"}));
    using E = std::vector<std::pair<std::wstring, std::wstring>>;
    // A repeated key keeps the place and spelling of its first line and takes the value of the
    // last: width stays second, with the value 2 from WIDTH.
    EXPECT_EQ(cfg.Entries(L"welcome"), (E{{L"Pos", L"10, 20"},
                                          {L"width", L"2"},
                                          {L"symbols", L"!?;:#="},
                                          {L"name", L"Ren\u00e9 \u00e9t\u00e9"},
                                          {L"later", L"3"}}));
    EXPECT_TRUE(cfg.HasSection(L"CHAT"));
    EXPECT_FALSE(cfg.HasSection(L"broken"));
    EXPECT_TRUE(cfg.HasKey(L"Chat", L"A"));
    EXPECT_FALSE(cfg.HasKey(L"chat", L"b"));
}

TEST_F(ConfigFileTest, ParentFallback) {
    Put("parent.cfg", "[dialog]\nfont = arial\nsize = 12\n");
    Put("child.cfg", "[dialog]\nsize = 14\n");
    ConfigFile parent(WPath("parent.cfg"));
    // The child holds a pointer to its parent, so the parent is declared first and is destroyed
    // last.
    ConfigFile child(WPath("child.cfg"), &parent);
    fw::test::LogCapture log;
    // The child's own 14 hides the parent's 12; the parent is asked only for keys that the child
    // lacks.
    EXPECT_EQ(child.Value(L"dialog", L"size", 0).AsInt(), 14);
    EXPECT_EQ(child.Value(L"Dialog", L"Font", L"NoDefault").AsString(), L"arial");
    EXPECT_EQ(child.Value(L"dialog", L"color", L"NoDefault").AsString(), L"NoDefault");
    // One warning, naming the file that was asked.
    EXPECT_EQ(log.Lines(-1).size(), 1u);
    EXPECT_EQ(WarningsNaming(log, {WPath("child.cfg"), L"dialog", L"color"}), 1);
    // HasKey looks at the child's own file alone, so it can be false for a key whose Value comes
    // from the parent.
    EXPECT_FALSE(child.HasKey(L"dialog", L"font"));
}

TEST_F(ConfigFileTest, PointsAndColors) {
    Put("a.cfg",
        "[p]\n"
        "ok = 10, 20\nneg = -5,7\nfrac = 1.9, -1.9\nthree = 1, 2, 3\none = 5\nword = a, b\nemptyy = 4,\n"
        "[c]\n"
        "rgb = 1, 2, 3\nrgba = 10, 20, 30, 40\nover = 256, 0, 0\nneg = -1, 0, 0\ntwo = 1, 2\n"
        "five = 1, 2, 3, 4, 5\nword = red\n");
    ConfigFile cfg(WPath("a.cfg"));
    // No entry in the file spells out these defaults, so getting one back proves that the entry
    // was rejected or missing and not read by chance.
    const Point pd(-9, -9);
    const Color cd(9, 9, 9, 9);
    // A point needs exactly two numbers, each cut toward zero: 1.9 and -1.9 give 1 and -1. One
    // part, three parts, a word or an empty part gives the whole default, never half a point.
    const std::pair<const wchar_t*, Point> points[] = {
        {L"ok", {10, 20}}, {L"neg", {-5, 7}}, {L"frac", {1, -1}}, {L"three", pd},
        {L"one", pd},      {L"word", pd},     {L"emptyy", pd},    {L"missing", pd},
    };
    for (const auto& [key, expected] : points) {
        SCOPED_TRACE(Debug::WS2S(key));
        EXPECT_EQ(cfg.ValueAsPoint(L"p", key, pd), expected);
    }
    // Three or four parts are accepted, with alpha 255 when it is left out. A single part outside
    // 0 to 255 rejects the whole colour; 256 is not cut down to 255.
    const std::pair<const wchar_t*, Color> colors[] = {
        {L"rgb", {1, 2, 3, 255}},
        {L"rgba", {10, 20, 30, 40}},
        {L"over", cd},
        {L"neg", cd},
        {L"two", cd},
        {L"five", cd},
        {L"word", cd},
        {L"missing", cd},
    };
    for (const auto& [key, expected] : colors) {
        SCOPED_TRACE(Debug::WS2S(key));
        Color got = cfg.ValueAsColor(L"c", key, cd);
        EXPECT_EQ(got, expected) << int(got.r) << "," << int(got.g) << "," << int(got.b) << "," << int(got.a);
    }
}

TEST_F(ConfigFileTest, WriteFlushAndReread) {
    Put("a.cfg", "; keep me\n[cussfilter]\nenabled = 1\n\n; tail comment\n[other]\nx = 1\n");
    {
        ConfigFile cfg(WPath("a.cfg"));
        // The names match without regard to case, so this changes the existing line, and the file
        // keeps its own spelling "enabled".
        cfg.Write(L"CussFilter", L"Enabled", 0);
        // A new key goes after the last entry of its section and before the blank line, so the
        // tail comment stays with the section that follows it.
        cfg.Write(L"cussfilter", L"level", 2.5);
        cfg.Write(L"login", L"name", L"Ann");
        // Blanks around a value don't survive the trip through the file, because the reader trims
        // them.
        cfg.Write(L"login", L"pass", std::wstring(L"  a b  "));
        // Each line break character becomes a space, so the value stays on one line and can't open
        // a section or add a key. The pair \r\n gives two spaces, which is why two stand before
        // [evil] when it is read back.
        cfg.Write(L"login", L"note", L"line1\nline2\r\n[evil]\nx = 1");
        // A write with an empty key is dropped, and the section list checked below shows that it
        // leaves no section behind.
        cfg.Write(L"bad=key", L"", L"refused");
        // Written values can be read from the same object at once, before anything reaches the
        // disk.
        EXPECT_EQ(cfg.Value(L"cussfilter", L"enabled", 1).AsInt(), 0);
        EXPECT_TRUE(cfg.Flush());
        // A second object reads the file afresh, so this shows that Flush wrote it and not just
        // that the first object remembers.
        EXPECT_EQ(ConfigFile(WPath("a.cfg")).Value(L"login", L"name", L"").AsString(), L"Ann");
        cfg.Write(L"login", L"name", L"Bob"); // written by the destructor
    }
    ConfigFile back(WPath("a.cfg"));
    EXPECT_EQ(back.Value(L"cussfilter", L"enabled", 1).AsInt(), 0);
    EXPECT_EQ(back.Value(L"cussfilter", L"level", 0).AsDouble(), 2.5);
    EXPECT_EQ(back.Value(L"login", L"name", L"").AsString(), L"Bob");
    EXPECT_EQ(back.Value(L"login", L"pass", L"").AsString(), L"a b");
    EXPECT_EQ(back.Value(L"login", L"note", L"").AsString(), L"line1 line2  [evil] x = 1");
    EXPECT_EQ(back.Sections(), (std::vector<std::wstring>{L"cussfilter", L"other", L"login"}));
    std::string text = Get("a.cfg");
    // The match runs across both comments and the blank line, so it fails if a rewrite moves or
    // drops any of them.
    EXPECT_NE(text.find("; keep me\n[cussfilter]\nenabled = 0\nlevel = 2.5\n\n; tail comment\n[other]\n"),
              std::string::npos)
        << text;
}

TEST_F(ConfigFileTest, MissingFileReadsEmptyAndCanBeCreated) {
    fw::test::LogCapture log;
    {
        ConfigFile cfg(WPath("none.cfg"));
        // A missing file is no error for readers: the object works as an empty one and hands out
        // defaults, with one log line naming the path.
        EXPECT_FALSE(cfg.IsLoaded());
        EXPECT_EQ(cfg.Value(L"a", L"b", 3).AsInt(), 3);
    }
    EXPECT_EQ(log.Count(WPath("none.cfg")), 1);
    EXPECT_FALSE(Exists("none.cfg")); // nothing written, nothing created
    // With the second argument true the file is created by the constructor, without waiting for a
    // write or a flush.
    ConfigFile made(WPath("made.cfg"), true);
    EXPECT_TRUE(Exists("made.cfg"));
    EXPECT_TRUE(made.IsLoaded());
    // A folder in place of the file: unreadable, never overwritten.
    ASSERT_EQ(mkdir(Path("dir.cfg").c_str(), 0700), 0);
    ConfigFile dir(WPath("dir.cfg"));
    dir.Write(L"a", L"b", 1);
    // The write itself reports nothing; the failure shows only in the result of Flush, so callers
    // that care must look at it.
    EXPECT_FALSE(dir.Flush());
}

TEST_F(ConfigFileTest, EncipheredFileRoundTrips) {
    EnvScope key("FW_CFG_KEY", "test-key-1");
    // This text is already laid out as the writer lays it out, with one blank line between
    // sections. That is what lets the deciphered copy be compared with it byte for byte.
    const std::string plain = "[net]\nnetname = zarnival\n\n[welcome]\ncol = 1, 2, 3\nname = Ren\xC3\xA9\n";
    Put("plain.cfg", plain);
    ConfigFile::TurnEncryption(true);
    {
        ConfigFile fromPlain(WPath("plain.cfg")); // a plain file reads with encipherment on
        EXPECT_EQ(fromPlain.Value(L"net", L"netname", L"").AsString(), L"zarnival");
        ConfigFile enc(WPath("enc.cfg"));
        // The entries are copied through the public calls into a new file, in their original
        // order, since that order decides the order in the output.
        for (const std::wstring& s : fromPlain.Sections())
            for (const auto& [k, v] : fromPlain.Entries(s))
                enc.Write(s, k, v);
        ASSERT_TRUE(enc.Flush());
    }
    std::string disk = Get("enc.cfg");
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // file begins with the magic line.
    EXPECT_EQ(disk.rfind("#FWENC1\n", 0), 0u);
    // Names as well as values must be hidden, so section names and keys are searched for too.
    for (const char* secret : {"zarnival", "netname", "welcome", "1, 2, 3"})
        EXPECT_EQ(disk.find(secret), std::string::npos) << secret;
    std::string deciphered;
    // Decipher takes the file's full content, magic line included, and the key as it stands in the
    // environment.
    ASSERT_TRUE(fw::cfg::Decipher(disk, "test-key-1", deciphered));
    EXPECT_EQ(deciphered, plain);

    ConfigFile back(WPath("enc.cfg"));
    ConfigFile ref(WPath("plain.cfg"));
    // Checked first and fatally, since comparing entries section by section means little if the
    // sections differ.
    ASSERT_EQ(back.Sections(), ref.Sections());
    for (const std::wstring& s : ref.Sections())
        EXPECT_EQ(back.Entries(s), ref.Entries(s));
    EXPECT_EQ(back.ValueAsColor(L"welcome", L"col", Color()), Color(1, 2, 3));

    // The key may come from a key file instead; it is trimmed.
    Put("fw.key", "  test-key-1\n");
    // The variable is cleared so that the key can come only from the key file. The blanks around
    // it there would give a different key if they were kept.
    EnvScope noEnv("FW_CFG_KEY", nullptr);
    EnvScope keyFile("FW_CFG_KEYFILE", Path("fw.key").c_str());
    ConfigFile::TurnEncryption(false); // enciphered files are read either way
    EXPECT_EQ(ConfigFile(WPath("enc.cfg")).Value(L"net", L"netname", L"").AsString(), L"zarnival");
}

TEST_F(ConfigFileTest, NoKeyWritesPlainWithOneWarning) {
    EnvScope noEnv("FW_CFG_KEY", nullptr);
    // Both sources of a key are shut off: the variable is cleared and the key file's path leads to
    // nothing.
    EnvScope keyFile("FW_CFG_KEYFILE", Path("absent.key").c_str());
    ConfigFile::TurnEncryption(true);
    fw::test::LogCapture log;
    {
        ConfigFile a(WPath("a.cfg"));
        a.Write(L"s", L"k", L"visible");
        EXPECT_TRUE(a.Flush());
        // This file is never flushed by hand; its destructor writes it at the end of the block,
        // and one warning still covers both files.
        ConfigFile b(WPath("b.cfg"));
        b.Write(L"s", L"k", 1);
    }
    EXPECT_EQ(Get("a.cfg"), "[s]\nk = visible\n");
    EXPECT_EQ(Get("b.cfg"), "[s]\nk = 1\n");
    EXPECT_EQ(log.Count(L"no key"), 1);
}

TEST_F(ConfigFileTest, EncipheredFileWithoutTheKeyIsKept) {
    // The content is enciphered directly, so the test has a good file whose key is not set
    // anywhere.
    Put("enc.cfg", fw::cfg::Encipher("[a]\nb = 1\n", "other-key"));
    const std::string before = Get("enc.cfg");
    EnvScope noEnv("FW_CFG_KEY", nullptr);
    EnvScope keyFile("FW_CFG_KEYFILE", Path("absent.key").c_str());
    fw::test::LogCapture log;
    {
        ConfigFile cfg(WPath("enc.cfg"));
        EXPECT_FALSE(cfg.IsLoaded());
        EXPECT_EQ(cfg.Value(L"a", L"b", 7).AsInt(), 7);
        // This leaves a change waiting when the object is destroyed. Writing it out would replace
        // content that couldn't be read with a file holding just this key, so the file must stay
        // as it was.
        cfg.Write(L"a", L"c", 2);
    }
    EXPECT_EQ(Get("enc.cfg"), before);
    EXPECT_GE(WarningsNaming(log, {WPath("enc.cfg"), L"no key"}), 1);
    // Broken base64 is unreadable too.
    Put("bad.cfg", "#FWENC1\n@@@@\n");
    // A key is supplied here, so the failure can come only from the broken text and not from a
    // missing key.
    EnvScope key("FW_CFG_KEY", "k");
    EXPECT_FALSE(ConfigFile(WPath("bad.cfg")).IsLoaded());
    // Without the magic line the file is plain text, whatever it looks like.
    Put("plain.cfg", "#FWENC1 is only magic alone on the first line\n[a]\nb = 5\n");
    EXPECT_EQ(ConfigFile(WPath("plain.cfg")).Value(L"a", L"b", 0).AsInt(), 5);
}

TEST(ConfigCipher, Sha256AndBase64) {
    // Two digits per byte keep leading zeros, so 32 bytes always give 64 characters. The buffer
    // has room for two digits and the terminator.
    auto hex = [](const std::array<uint8_t, 32>& d) {
        std::string out;
        char buf[3];
        for (uint8_t b : d) {
            std::snprintf(buf, sizeof buf, "%02x", b);
            out += buf;
        }
        return out;
    };
    EXPECT_EQ(hex(fw::cfg::Sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(hex(fw::cfg::Sha256("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // This message is 56 bytes long. With one padding byte and the 8-byte length it comes to 65,
    // one more than a 64-byte block, so it tests the step into a second block.
    EXPECT_EQ(hex(fw::cfg::Sha256("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");

    // The lengths 0 to 6 go through each remainder of three twice: one byte left over gives two
    // padding signs, two bytes give one, and none gives no padding. Output that isn't empty ends
    // in a newline, which the decoder must skip.
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},
        {"f", "Zg==\n"},
        {"fo", "Zm8=\n"},
        {"foo", "Zm9v\n"},
        {"foob", "Zm9vYg==\n"},
        {"fooba", "Zm9vYmE=\n"},
        {"foobar", "Zm9vYmFy\n"},
    };
    for (const auto& [raw, enc] : vectors) {
        EXPECT_EQ(fw::cfg::Base64Encode(raw), enc);
        std::string back;
        EXPECT_TRUE(fw::cfg::Base64Decode(enc, back));
        EXPECT_EQ(back, raw);
    }
    std::string all;
    // The counter runs past 255, so each byte value occurs, zero included, and 0 to 43 come a
    // second time. This shows that the coding treats its input as bytes and not as text.
    for (int i = 0; i < 300; ++i)
        all += static_cast<char>(i);
    std::string back;
    ASSERT_TRUE(fw::cfg::Base64Decode(fw::cfg::Base64Encode(all), back));
    EXPECT_EQ(back, all);
    // These are in turn a short group, too much padding, data after the padding, missing padding,
    // a character outside the alphabet, and a letter after a padding sign. The decoder must refuse
    // each of them and not return the part it could read.
    for (const char* bad : {"Zg=", "Z===", "Zg==Zg==", "Zm9", "Zm9v!", "Zg=a"})
        EXPECT_FALSE(fw::cfg::Base64Decode(bad, back)) << bad;
    // The keystream depends on the key and undoes itself.
    EXPECT_NE(fw::cfg::XorKeystream(all, "a"), fw::cfg::XorKeystream(all, "b"));
    // XOR with the same stream cancels itself out, so one function serves both directions as long
    // as the key is the same.
    EXPECT_EQ(fw::cfg::XorKeystream(fw::cfg::XorKeystream(all, "a"), "a"), all);
}

TEST_F(ConfigFileTest, VendorDetailsAndGameConfig) {
    Put("vendordetails.cfg", "[vendor]\nid = acme\n");
    // The vendor id is filled in by the constructor, so a temporary object is enough to read it.
    EXPECT_EQ(ConfigFileVendorDetails(WPath("vendordetails.cfg")).VendorId, L"acme");
    {
        fw::test::LogCapture log;
        // A missing file leaves the marker text in the field, so code that uses the id must be
        // ready to meet "NoDefault".
        EXPECT_EQ(ConfigFileVendorDetails(WPath("none.cfg")).VendorId, L"NoDefault");
        EXPECT_EQ(WarningsNaming(log, {L"vendor", L"id"}), 1);
    }
    Put("game.cfg", "[bot]\nactive = 2\nanswers = 2.9\n");
    {
        ConfigFileGame game(WPath("game.cfg"));
        EXPECT_EQ(game.Value(L"bot", L"answers", L"1").AsInt(), 2);
        // The file has no volume yet, so this is the built-in value.
        EXPECT_EQ(game.GetMusicVolume(), 128);
        game.SetMusicVolume(64, true);
        // Passing true writes the change at once, which is why a second object can read 64 while
        // the first is still open.
        EXPECT_EQ(ConfigFileGame(WPath("game.cfg")).GetMusicVolume(), 64);
        // Passing false leaves the change to the destructor. The getter answers 128 for the stored
        // 500, but the number itself is kept.
        game.SetMusicVolume(500, false);
        EXPECT_EQ(game.GetMusicVolume(), 128);
    }
    // The plain reader finds 500 in the file, so the limit on the volume applies when it is read
    // through the getter and not when it is stored.
    EXPECT_EQ(ConfigFile(WPath("game.cfg")).Value(L"player", L"musicvolume", 0).AsInt(), 500);
}
