// The answer-key cipher: known answers, round trips, the text form and the key setting.
#include "comm/PC1.h"
#include "comm/StringHelpers.h"

#include "framework/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// Sixteen characters, the length SetKey accepts; KeyIsASetting shows 0, 5 and 17 refused.
const std::string KEY = "w4kz90517QT)!%@^";

class PC1Test : public ::testing::Test {
protected:
    // The key is static state shared by the whole process, so it is set before each test and
    // cleared after it, and a test may change it without affecting the next. If this assertion
    // fails, the test body is not run.
    void SetUp() override { ASSERT_TRUE(PC1::SetKey(KEY)); }
    void TearDown() override { PC1::ClearKey(); }
};

// form is the encrypted text as PC1 writes it: one signed decimal number for each byte of plain,
// each followed by ".".
struct KnownAnswer {
    std::string key;
    std::string plain;
    std::string form;
};

// Values from an independent line-by-line transcription of the published 128-bit reference
// routine (16-bit registers, multipliers 0x4e35 and 0x015a).
TEST_F(PC1Test, KnownAnswers) {
    // The explicit lengths 20 and 5 keep the zero bytes in the plain texts. Without them the
    // strings would end at the first zero, which would leave the 20-byte case empty.
    const std::vector<KnownAnswer> cases = {
        {"abcdefghijklmnop", "Hello", "22.-85.-117.-71.-58."},
        {"abcdefghijklmnop", "This is a test.", "10.-66.-115.-124.11.41.125.-11.104.-101.-5.-55.112.-12.44."},
        {KEY, "answer", "91.58.-63.64.113.-56."},
        {KEY, "Paris", "106.-110.93.-21.-119."},
        {KEY, std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\t\n\x0b\x0c\r\x0e\x0f\x10\x11\x12\x13", 20),
         "58.84.120.82.-35.-23.25.-81.34.80.-90.73.-118.-109.-38.61.104.-114.-126.-44."},
        {"0123456789abcdef", std::string("a\x00\xff\x80z", 5), "-1.114.33.5.-54."},
    };
    // Carried over from case to case, so content left from a longer text would show up in the next
    // comparison.
    std::string reused;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key + " / " + c.form);
        ASSERT_TRUE(PC1::SetKey(c.key));
        EXPECT_EQ(PC1::Encrypt(c.plain), c.form);
        EXPECT_EQ(PC1::Decrypt(c.form), c.plain);
        EXPECT_TRUE(PC1::DecryptInto(c.form, reused));
        EXPECT_EQ(reused, c.plain);
    }
}

TEST_F(PC1Test, RoundTripsEveryByteValue) {
    // Byte 0 comes first, so a step that treated the text as a C string would lose everything
    // after it.
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    const std::vector<std::string> texts = {all, std::string(3, '\0'), "\xff\xfe\x80 caf\xe9", "x",
                                            std::string(2000, 'q')};
    for (const auto& t : texts) {
        const std::string form = PC1::Encrypt(t);
        EXPECT_EQ(PC1::Decrypt(form), t);
    }
}

TEST_F(PC1Test, TextFormShape) {
    EXPECT_EQ(PC1::Encrypt(""), "");
    EXPECT_EQ(PC1::Decrypt(""), "");

    // One signed number and one "." per byte, nothing else.
    const std::string plain = "any text \x01\xff";
    const std::string form = PC1::Encrypt(plain);
    size_t dots = 0;
    for (char c : form) {
        ASSERT_TRUE((c >= '0' && c <= '9') || c == '-' || c == '.') << form;
        dots += c == '.';
    }
    EXPECT_EQ(dots, plain.size());
    EXPECT_EQ(form.back(), '.');
    // Each pass reads the number from start up to the next "." and moves start past it: for
    // "10.-66." it reads 0 to 2, then 3 to 6. The closing "." brings start to form.size(), which
    // ends the loop.
    for (size_t start = 0; start < form.size();) {
        const size_t dot = form.find('.', start);
        const int n = std::stoi(form.substr(start, dot - start));
        EXPECT_GE(n, -128);
        EXPECT_LE(n, 127);
        start = dot + 1;
    }

    // No state carries between calls.
    EXPECT_EQ(PC1::Encrypt(plain), form);

    // A change of the last byte changes only the last number.
    const std::string a = PC1::Encrypt("Paris");
    const std::string b = PC1::Encrypt("Parit");
    // The search starts one before the final "." and so finds the one that ends the number before
    // last. For "106.-110.93.-21.-119." (21 characters) that is index 15, cut is 16 and the tail
    // is "-119.".
    const size_t cut = a.rfind('.', a.size() - 2) + 1;
    EXPECT_EQ(a.substr(0, cut), b.substr(0, cut));
    EXPECT_NE(a.substr(cut), b.substr(cut));
}

TEST_F(PC1Test, DecryptOfOddForms) {
    const std::string form = PC1::Encrypt("abc");
    // Without the final "." the last number is ignored.
    EXPECT_EQ(PC1::Decrypt(form.substr(0, form.size() - 1)), "ab");
    // No "." at all: nothing.
    EXPECT_EQ(PC1::Decrypt("123"), "");
    // Numbers are cut to 8 bits and a piece that is no number is 0.
    EXPECT_EQ(PC1::Decrypt("200."), PC1::Decrypt("-56."));
    // 456 is 0x1c8; its low 8 bits are 0xc8, or 200, which is -56 as a signed byte.
    EXPECT_EQ(PC1::Decrypt("456."), PC1::Decrypt("-56."));
    EXPECT_EQ(PC1::Decrypt("x."), PC1::Decrypt("0."));
    // The number is cut at the largest long, whose low 8 bits are all ones, hence -1.
    EXPECT_EQ(PC1::Decrypt("99999999999999999999999."), PC1::Decrypt("-1."));
    // A piece without digits still takes up one byte of the result; it is not skipped.
    EXPECT_EQ(PC1::Decrypt("x.").size(), 1u);
}

// The bytes of any text are the numbers a split at "." gives, every piece but the last,
// each read as atoi reads it: "1..2." holds 1 and ".2", a leading "." gives nothing, blanks
// and a sign before the digits count, and a number too large for a long is cut at its bounds.
TEST_F(PC1Test, AnyTextReadsAsItsSplitNumbers) {
    // The explicit lengths keep a zero byte inside the last two forms. Reading a number stops at
    // it, so the piece holding 4, a zero byte and 9 counts as 4.
    std::vector<std::string> forms = {
        ".",          "..",          "...",      "1..2.",     "1..2..",     ".5.",        "..5.7.",
        " 7.\t-7.",   "+7.- 7.",     "-.",       "1.2.3",     "1.2.3.4..",  "12.-7.3.",   "7x.8",
        "-99999999999999999999999.", "99999999999999999999999.", std::string("4\0" "9.1.", 5),
        std::string(".\0.3.", 4),
    };
    // The fixed seed gives the same 3000 texts on each run, so a failure can be repeated.
    std::mt19937 random(20260127);
    const std::string alphabet = std::string("0123456789-+ \tx\0", 16);
    for (int i = 0; i < 3000; ++i) {
        // Lengths run from 0 to 23, so empty forms turn up too, and about a third of the
        // characters become ".".
        std::string form(random() % 24, ' ');
        for (char& c : form)
            c = random() % 3 == 0 ? '.' : alphabet[random() % alphabet.size()];
        forms.push_back(form);
    }
    std::string reused;
    for (const auto& form : forms) {
        std::vector<std::string> pieces;
        Split(form, ".", pieces);
        std::string numbers;
        // Builds the reference reading in plain form, so " 7.\t-7." becomes "7.-7.". The test is i
        // + 1 < size() because size() - 1 would wrap around for an empty list.
        for (std::size_t i = 0; i + 1 < pieces.size(); ++i)
            numbers += std::to_string(static_cast<int8_t>(std::strtol(pieces[i].c_str(), nullptr, 10) & 0xff)) + ".";
        SCOPED_TRACE("form \"" + form + "\" reads as \"" + numbers + "\"");
        const std::string plain = PC1::Decrypt(numbers);
        EXPECT_EQ(plain.size(), pieces.empty() ? 0 : pieces.size() - 1);
        EXPECT_EQ(PC1::Decrypt(form), plain);
        EXPECT_TRUE(PC1::DecryptInto(form, reused));
        EXPECT_EQ(reused, plain);
    }
}

TEST_F(PC1Test, DecryptIntoReusesTheBuffer) {
    const std::string longer = PC1::Encrypt(std::string(300, 'k'));
    std::string plain;
    ASSERT_TRUE(PC1::DecryptInto(longer, plain));
    // Taken after the longest text was written, so the texts below fit in this storage. The last
    // one has the full 300 characters again, which shows that the short and empty texts before it
    // did not give up capacity.
    const char* storage = plain.data();
    for (const std::string& text : std::vector<std::string>{"short", "", "a text of a middling length", std::string(300, 'z')}) {
        ASSERT_TRUE(PC1::DecryptInto(PC1::Encrypt(text), plain));
        EXPECT_EQ(plain, text);
        EXPECT_EQ(plain.data(), storage) << "no new storage for a text that fits";
    }
}

TEST_F(PC1Test, KeyIsASetting) {
    fw::test::LogCapture log;
    const std::string before = PC1::Encrypt("secret");

    // Another length is refused, logged, and the current key kept.
    for (const std::string bad : {"", "short", "w4kz90517QT)!%@^x"}) {
        EXPECT_FALSE(PC1::SetKey(bad));
        EXPECT_EQ(PC1::Encrypt("secret"), before);
    }
    // One line for each refused key in the loop.
    EXPECT_EQ(log.Count(L"ERROR: PC1 key refused"), 3);

    ASSERT_TRUE(PC1::SetKey("abcdefghijklmnop"));
    EXPECT_NE(PC1::Encrypt("secret"), before);

    PC1::ClearKey();
    EXPECT_FALSE(PC1::HasKey());
    // Drops the three refusals, so the counts below cover only the calls made without a key.
    log.Clear();
    EXPECT_EQ(PC1::Encrypt("secret"), "");
    EXPECT_EQ(PC1::Decrypt(before), "");
    // Filled beforehand to show that a failed DecryptInto empties the buffer and does not leave
    // the old text in it.
    std::string plain = "old content";
    EXPECT_FALSE(PC1::DecryptInto(before, plain));
    EXPECT_EQ(plain, "");
    EXPECT_EQ(log.Count(L"ERROR: PC1 Encrypt: no key set"), 1);
    // One comes from Decrypt and one from DecryptInto, which logs under the same name.
    EXPECT_EQ(log.Count(L"ERROR: PC1 Decrypt: no key set"), 2);
}

TEST_F(PC1Test, KeyNeverLogged) {
    fw::test::LogCapture log;
    // Walks through an accepted key, a refused one, clearing, and a call without a key. The
    // refused key begins with the accepted one, so a single search finds either in a log line.
    PC1::SetKey("abcdefghijklmnop");
    PC1::SetKey("abcdefghijklmnopq");
    PC1::ClearKey();
    PC1::Encrypt("x");
    for (const auto& line : log.Lines()) {
        EXPECT_EQ(line.find(L"abcdefghijklmnop"), std::wstring::npos) << Debug::WS2S(line);
        EXPECT_EQ(line.find(Debug::S2WS(KEY)), std::wstring::npos);
    }
}

TEST_F(PC1Test, CallsFromSeveralThreadsAgree) {
    const std::string plain = "the same text on every thread";
    // The key is set before the threads start and stays unchanged while they run; what is checked
    // is Encrypt and Decrypt side by side, not a key change during them.
    const std::string expected = PC1::Encrypt(plain);
    std::vector<std::thread> threads;
    // Holds int because vector<bool> packs its flags into shared words, and threads writing
    // neighbouring flags would race. Here each thread writes its own element, read after the
    // joins.
    std::vector<int> ok(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            bool good = true;
            for (int i = 0; i < 200; ++i)
                good = good && PC1::Encrypt(plain) == expected && PC1::Decrypt(expected) == plain;
            ok[t] = good;
        });
    for (auto& th : threads)
        th.join();
    for (int v : ok)
        EXPECT_TRUE(v);
}

} // namespace
