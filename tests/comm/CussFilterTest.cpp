// The chat word filter over a small fixture list, and the shipped lists loaded as data.
#include "comm/CussFilter.h"

#include "framework/core/Clock.h"
#include "framework/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

const std::string FIXTURE = std::string(ZARN_SOURCE_DIR) + "/tests/comm/fixtures/cussfilter_small.txt";
// The shipped lists as the program finds them, from the runtime tree (the working directory).
const std::string SHIPPED = CussFilter::LISTS_FILE;

// "$" is both a symbol and a word letter, so a "$" from the message itself also passes for a
// replacement here.
bool IsSymbol(char c) {
    return c == '!' || c == '@' || c == '#' || c == '$';
}

// "?" in the mask stands for any one replacement symbol; everything else must be equal.
::testing::AssertionResult FitsMask(const std::string& out, const std::string& mask) {
    if (out.size() != mask.size())
        return ::testing::AssertionFailure()
               << "length " << out.size() << " for " << mask.size() << ": " << out;
    for (size_t i = 0; i < out.size(); ++i) {
        const bool ok = mask[i] == '?' ? IsSymbol(out[i]) : out[i] == mask[i];
        if (!ok)
            return ::testing::AssertionFailure()
                   << "at " << i << ": '" << out << "' against '" << mask << "'";
    }
    return ::testing::AssertionSuccess();
}

// Each test gets the fixture lists and a fixed seed; as the lists are shared by the whole program,
// TearDown puts the shipped ones back. A failed load in SetUp ends the test before its body, but
// TearDown still runs.
class CussFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        fw::SeedRand(7);
        ASSERT_TRUE(CussFilter::LoadLists(FIXTURE));
    }
    void TearDown() override { CussFilter::LoadLists(SHIPPED); }
};

struct Case {
    const char* name;
    std::string message;
    bool filter;
    std::string mask;
};

TEST_F(CussFilterTest, Table) {
    // In the row with the repeated two parts the letters form "sillygoosesillygoose". The second
    // pair, at letter 10, is reached only if the search goes on after the first has been replaced.
    const std::vector<Case> cases = {
        {"empty", "", true, ""},
        {"separators only", " ,.! \xe9\xff ", true, " ,.! \xe9\xff "},
        {"clean text", "Hello there, Darnell!", true, "Hello there, Darnell!"},
        {"exact any case", "oh DaRn it", true, "oh ???? it"},
        {"exact not inside a longer word", "darned", true, "darned"},
        {"prefix", "Heckler here", true, "????ler here"},
        {"prefix only at the start", "oheck", true, "oheck"},
        {"suffix", "RumBum", true, "rum???"},
        {"suffix only at the end", "bumpy", true, "bumpy"},
        {"containment lowers the word", "UnFrakKing", true, "un????king"},
        {"containment first occurrence only", "frakfrak", true, "????frak"},
        {"dollar is a letter", "ya$narky", true, "ya?????y"},
        {"two parts across two words", "you Silly, GOOSE now", true, "you ?????, ????? now"},
        {"two parts in one word", "sillygoose", true, "??????????"},
        {"two parts in the wrong order", "goose silly", true, "goose silly"},
        {"stripped pass, spelled out", "f r a k", true, "? ? ? ?"},
        {"stripped pass, dots kept", "x.F.r.A.k.y", true, "x.?.?.?.?.y"},
        {"stripped pass, words with vowels left", "fra kit", true, "fra kit"},
        {"stripped pass, a later vowel-less word", "fra kit nth", true, "??? ?it nth"},
        {"stripped pass, repeated two parts advance", "s.i.l.l.y g.o.o.s.e s.i.l.l.y g.o.o.s.e", true,
         "?.?.?.?.? ?.?.?.?.? ?.?.?.?.? ?.?.?.?.?"},
        {"flag off: words left", "darn frak f r a k heckle", false, "darn frak f r a k heckle"},
        {"high bytes separate words",
         "\xe9"
         "darn\xff"
         "frak\x80",
         true, "\xe9????\xff????\x80"},
        {"high bytes split a word", "da\xe9rn", true, "da\xe9rn"},
        {"high bytes in the stripped pass",
         "f\xe9r\xe9"
         "a\xe9k",
         true, "?\xe9?\xe9?\xe9?"},
        {"site alone", "play ZapGame today", true, "play ??????? today"},
        {"site with the flag off", "play zapgame", false, "play ???????"},
        {"site inside a word", "SuperZapGames", false, "Super???????s"},
        {"addresses as such pass", "see WWW.Zap.COM now", true, "see WWW.Zap.COM now"},
        {"site word not word-tested", "zapgamedarn", true, "???????darn"},
        {"word before a site still word-tested", "Darn.zapgame", true, "????.???????"},
        {"site not joined with the word before", "zap game", false, "zap game"},
        {"every site pattern applies", "ZapGameQuizzo", false, "?????????????"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(FitsMask(CussFilter::FilterMsg(c.message, c.filter), c.mask));
    }
}

// 200 copies of a four-letter word give 800 symbols, enough for each of the four to turn up under
// the fixed seed. A fifth symbol would fail IsSymbol, and a missing one the comparison of the
// sets.
TEST_F(CussFilterTest, SymbolsFromTheFirstFourOnly) {
    std::string message;
    for (int i = 0; i < 200; ++i)
        message += "darn ";
    const std::string out = CussFilter::FilterMsg(message, true);
    ASSERT_EQ(out.size(), message.size());
    std::set<char> seen;
    for (size_t i = 0; i < out.size(); ++i) {
        if (message[i] == ' ') {
            EXPECT_EQ(out[i], ' ');
        } else {
            ASSERT_TRUE(IsSymbol(out[i])) << out[i];
            seen.insert(out[i]);
        }
    }
    EXPECT_EQ(seen, (std::set<char>{'!', '@', '#', '$'}));
}

// The NUL byte comes first, so a filter that took the message for a C string would return a
// shorter one. The tail adds hits for the single-word, pair and stripped passes.
TEST_F(CussFilterTest, LengthKeptOnAnyBytes) {
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    all += "f r a k darn silly goose www.x.com";
    for (bool filter : {false, true})
        EXPECT_EQ(CussFilter::FilterMsg(all, filter).size(), all.size());
}

TEST_F(CussFilterTest, ListsAreData) {
    fw::test::LogCapture log;
    // The three patterns of unknown form are "a*b", "*" and "**x*y*z*"; the blank line and the
    // comment are not counted among them. The carriage return after "quux*" must be dropped, or
    // "quuxes" would not match.
    ASSERT_TRUE(CussFilter::LoadListsText("stray\n[words]\nzorp\na*b\n*\n**x*y*z*\n\n# comment\r\nquux*\r\n",
                                          "test"));
    EXPECT_EQ(log.Count(L"Chat filter pattern outside [sites] or [words] skipped, test line 1: stray"), 1);
    EXPECT_EQ(log.Count(L"Chat filter pattern of an unknown form skipped"), 3);
    // "darn" stays because a load replaces the earlier lists instead of adding to them.
    EXPECT_TRUE(FitsMask(CussFilter::FilterMsg("zorp quuxes darn", true), "???? ????es darn"));
    // A "." separates words, so the first two names can never match and are skipped with a log
    // line; only "*zipzap*" stays in use.
    ASSERT_TRUE(CussFilter::LoadListsText("[sites]\n*.com*\n*zip.zap*\n*zipzap*\n", "sites"));
    EXPECT_EQ(log.Count(L"Chat filter site name that no word can hold skipped"), 2);
    EXPECT_TRUE(FitsMask(CussFilter::FilterMsg("a.com zipzap", false), "a.com ??????"));
    // Brings back "zorp", which the sites list above had dropped, so that the check after the
    // failed load has a word to find.
    ASSERT_TRUE(CussFilter::LoadListsText("stray\n[words]\nzorp\n", "test"));

    // An unreadable file keeps the lists in use.
    EXPECT_FALSE(CussFilter::LoadLists("/nonexistent/cussfilter.txt"));
    EXPECT_TRUE(log.Contains(L"Chat filter lists not found: /nonexistent/cussfilter.txt"));
    EXPECT_TRUE(FitsMask(CussFilter::FilterMsg("zorp", true), "????"));
}

TEST_F(CussFilterTest, ShippedLists) {
    fw::test::LogCapture log;
    ASSERT_TRUE(CussFilter::LoadLists(SHIPPED));
    // Skipped patterns are logged, so an empty log means that none of the shipped ones was
    // refused. The streamed front() is evaluated only on failure, when there is a line to read.
    EXPECT_TRUE(log.Lines().empty()) << Debug::WS2S(log.Lines().front());
    // The lowered "you" shows that the first word was rewritten together with the second as one
    // joined pair; a hit on the second word alone would have kept its capital.
    EXPECT_TRUE(FitsMask(CussFilter::FilterMsg("You BITCH", true), "you ?????"));
    EXPECT_TRUE(FitsMask(CussFilter::FilterMsg("what the f u c k", true), "what the ? ? ? ?"));
    EXPECT_TRUE(FitsMask(CussFilter::FilterMsg("join me on QuizBlitz.example", false), "join me on ?????????.example"));
    // Words that only look like parts of an address are ordinary chat, filter on or off.
    for (bool filter : {false, true})
        for (const std::string line : {"ok.come on", "https is fine", "the .net runtime", "www.example.com"})
            EXPECT_EQ(CussFilter::FilterMsg(line, filter), line);
    // Ordinary words holding short rude words stay.
    const std::string clean = "The class passed its assessment; a classic cocktail at Scotland's bass pass.";
    // Exact equality also guards the capitals of "The" and "Scotland", which a hit in their word
    // or pair would lower.
    EXPECT_EQ(CussFilter::FilterMsg(clean, true), clean);
}

} // namespace
