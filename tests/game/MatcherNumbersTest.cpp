// Numbers in digits and words, ordinal endings and clock times.
#include "game/AnswerMatcher.h"

#include <gtest/gtest.h>

#include <string>

using namespace AnswerMatch;

namespace {

// Checks the matcher's number handling, from judging a single word to folding a run of number
// words into one value, scoring two numbers against each other and spelling digits or clock times
// as words. ParseNumberWords and MatchNumberPhrase take positions by reference and move them past
// the words they used, so the tests check positions as well as results.
TEST(MatcherNumbers, IsNumericWord) {
    const struct {
        const char* word;
        bool numeric;
    } cases[] = {
        {"21ST", true}, {"4TH", true}, {"3:30", true}, {"1.5", true}, {"1,000", true}, {"$5", true},
        {"", true},     {"4TH5", false}, {"2A", false}, {"TH", false}, {"ABC", false}, {"21STS", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsNumericWord(c.word), c.numeric) << c.word;
    EXPECT_FALSE(IsNumericWord(nullptr));
    // Reading stops at the first character that cannot continue the integer, so 3:30 gives 3.
    // Leading blanks and a minus sign are accepted, a word without digits gives 0, and a value too
    // large for int is held at 2147483647.
    EXPECT_EQ(IntegerValue("3:30"), 3);
    EXPECT_EQ(IntegerValue("  -21ST"), -21);
    EXPECT_EQ(IntegerValue("X"), 0);
    EXPECT_EQ(IntegerValue("99999999999999999999"), 2147483647);
}

TEST(MatcherNumbers, ParseNumberWords) {
    // Neighbouring values under a hundred join like a year, 19 and 84 to 1984, while digit words
    // run together, 7 and 11 to 711. On failure the position stays at 0.
    const struct {
        const char* text;
        bool ok;
        double value;
        int end;
    } cases[] = {
        {"ONE HUNDRED TWENTY FIVE", true, 125, 4},
        {"TWO THOUSAND FIVE HUNDRED SIX", true, 2506, 5},
        {"HUNDRED", true, 100, 1},
        {"7 11", true, 711, 2},
        {"FORTH", true, 4, 1},
        {"FOURTH", true, 4, 1},
        {"NINETEEN EIGHTY FOUR", true, 1984, 3},
        {"TWENTY TWENTY", true, 2020, 2},
        {"TWENTY FIVE CATS", true, 25, 2},
        {"FIVE 2.5", false, 0, 0},
        {"CATS", false, 0, 0},
    };
    for (const auto& c : cases) {
        WordList words;
        SplitWords(words, c.text);
        int pos = 0;
        double value = -1;
        EXPECT_EQ(ParseNumberWords(words, pos, value), c.ok) << c.text;
        EXPECT_EQ(pos, c.end) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(MatcherNumbers, OrdinalsAndNumericCompare) {
    EXPECT_EQ(MatchOrdinalSuffix("21", "21ST"), 0); // both numeric
    EXPECT_EQ(MatchOrdinalSuffix("", "TH"), 90);
    EXPECT_EQ(MatchOrdinalSuffix("12345678901", "X"), 0);
    EXPECT_EQ(NumericStrcmp("10", "10"), 100);
    EXPECT_EQ(NumericStrcmp("10", "10000"), 0);
    EXPECT_EQ(NumericStrcmp("CAT", "CAT"), 0);

    WordList key;
    WordList guess;
    SplitWords(key, "3:30");
    SplitWords(guess, "THREE THIRTY");
    int k = 0;
    int g = 0;
    EXPECT_EQ(MatchNumberPhrase(key, guess, k, g), 0);
    SplitWords(key, "TWENTY TWO");
    SplitWords(guess, "22 DOGS");
    // The failed match above left k and g at 0, so this one starts at the first words without a
    // reset.
    EXPECT_EQ(MatchNumberPhrase(key, guess, k, g), 90);
    EXPECT_EQ(k, 2);
    EXPECT_EQ(g, 1);
    k = 20;
    g = 0;
    EXPECT_EQ(MatchNumberPhrase(key, guess, k, g), 0);
    EXPECT_EQ(k, 20);
}

TEST(MatcherNumbers, NumberAndTimeWords) {
    // The caret before ONE marks a word the key can do without, as MatchWordCascade shows; 1000
    // and -1 give an empty string.
    const struct {
        const char* in;
        const char* out;
    } numbers[] = {
        {"5", "FIVE"}, {"25", "TWENTY FIVE"}, {"100", "^ONE HUNDRED"}, {"342", "THREE HUNDRED FORTY TWO"},
        {"0", "ZERO"}, {"20", "TWENTY"}, {"900", "NINE HUNDRED"}, {"1000", ""}, {"-1", ""},
    };
    for (const auto& c : numbers)
        EXPECT_EQ(NumberToWords(c.in), c.out) << c.in;
    // Hour 24 is accepted but 0 and 25 are not, and a full hour such as 3:00 gives an empty
    // string.
    const struct {
        const char* in;
        const char* out;
    } times[] = {
        {"3:30", "THREE THIRTY"}, {"12:05", "TWELVE FIVE"}, {"24:59", "TWENTY FOUR FIFTY NINE"},
        {"3:00", ""}, {"0:30", ""}, {"25:10", ""}, {"3:60", ""}, {"330", ""},
    };
    for (const auto& c : times)
        EXPECT_EQ(TimeToWords(c.in), c.out) << c.in;
    EXPECT_EQ(TimeToWords(nullptr), "");
}

} // namespace
