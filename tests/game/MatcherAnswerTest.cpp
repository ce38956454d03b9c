// Whole keys against whole guesses: key syntax, markers, alternatives, clean-up and scoring.
#include "game/AnswerMatcher.h"

#include <gtest/gtest.h>

#include <string>

using namespace AnswerMatch;

namespace {

// Pins down how a key is scored against a guess, from whole matches down to the single steps
// behind them. A table of key and guess pairs runs through MatchAnswer in strict and in fuzzy
// mode, and further tests call the score folding, the text clean-up, the word splitting and the
// marker helpers directly. When a table row fails, those smaller tests help show which step moved.
// The tests share no state, so they can run in any order.
struct AnswerCase {
    const char* key;
    const char* guess;
    int strict;
    int fuzzy;
};

// Columns are key, guess, strict score, fuzzy score. Paired rows isolate one marker each:
// "=NOTHING" takes NADA at 90 while plain "NOTHING" gives 0, "!BEARS" is found among extra guess
// words while "BEARS" is not, and "~RED CAR" fails as soon as RED is guessed. A missing "^" word
// costs the strict match but still leaves 90 in fuzzy mode.
const AnswerCase ANSWER_CASES[] = {
    {"CAT/DOG", "DOG", 100, 100},
    {"CAT|DOG", "dog", 100, 100},
    {"THE CAT IN THE HAT", "CAT HAT", 100, 100},
    {"MOTHER IN LAW", "MOTHER LAW", 0, 0},
    {"SALT & PEPPER", "SALT AND PEPPER", 100, 100},
    {"~RED CAR", "CAR", 100, 100},
    {"~RED CAR", "RED CAR", 0, 0},
    {"CAR ~RED", "CAR", 100, 100}, // a trailing "~" word is passed over at the end of the guess
    {"CAR ~RED", "CAR RED", 0, 0},
    {"^BIG HOUSE", "HOUSE", 0, 90},
    {"!BEARS", "CHICAGO BEARS FOOTBALL", 0, 100},
    {"BEARS", "CHICAGO BEARS FOOTBALL", 0, 0},
    {"BIG !BEAR", "BIG BLACK BEAR", 0, 100},
    {"HOT DOG", "HOT DOGS", 0, 90},
    {"3:30", "THREE THIRTY", 0, 100},
    {"3:30", "330", 0, 0},
    {"3:00", "THE", 0, 0},
    {"CAT", "THE A", 0, 0},
    {"CAT", "?!*", 0, 0},
    {"25", "TWENTY FIVE", 0, 90},
    {"TWENTYFIVE", "25", 0, 90},
    {"1984", "NINETEEN EIGHTY FOUR", 0, 90},
    {"2,500", "TWO THOUSAND FIVE HUNDRED", 0, 90},
    {"11TH", "ELEVENTH", 0, 90},
    {"3RD", "THIRD", 0, 80},
    {"21", "21ST", 0, 90},
    {"=NOTHING", "NADA", 0, 90},
    {"NOTHING", "NADA", 0, 0},
    {"=ZERO", "ZILCH", 0, 90},
    {"=INTERNET", "DIALUP", 0, 90},
    {"=INTERNET", "DIAL-UP", 0, 0},
    {"BASE BALL", "BASEBALL", 0, 100},
    {"BASEBALL", "BASE BALL", 0, 100},
    {"*", "ANYTHING", 0, 99},
    {"#DOGS", "DOG", 0, 0},
    {"DOGS PLAY", "DOG PLAYED", 0, 76},  // 90 then 85
    {"ROCK-N-ROLL", "rock n roll", 100, 100},
    {"BOOK", "BOOOOK", 100, 100},
    {"\"QUOTED\"", "quoted", 100, 100},
    {"CAT", "", 0, 0},
    {"", "CAT", 0, 0},
    {"^BIG", "", 0, 90},         // an alternative of optional words only
    {"HOUSE ^#BIG", "HOUSE", 0, 90}, // exact and optional with no guess word left: missing
    {"HOUSE ^!BIG", "HOUSE", 0, 90}, // floating and optional with no guess word left: missing
    {"CAT DOG", "CAT DOG BIRD", 0, 0},
    {"CAT DOG BIRD", "CAT DOG", 0, 0},
};

TEST(MatcherAnswer, KeysAgainstGuesses) {
    for (const AnswerCase& c : ANSWER_CASES) {
        EXPECT_EQ(MatchAnswer(c.key, c.guess, false), c.strict) << c.key << " / " << c.guess << " strict";
        EXPECT_EQ(MatchAnswer(c.key, c.guess, true), c.fuzzy) << c.key << " / " << c.guess << " fuzzy";
    }
}

TEST(MatcherAnswer, MissingTextsAndHugeInputScoreZero) {
    EXPECT_EQ(MatchAnswer(nullptr, "CAT", true), 0);
    EXPECT_EQ(MatchAnswer("CAT", nullptr, true), 0);
    // Far beyond the buffers and the 20 words: cut, never overrun.
    std::string longKey(10000, 'A');
    // Key and guess are the same text, so cutting both at the same place still leaves a full
    // match.
    EXPECT_EQ(MatchAnswer(longKey.c_str(), longKey.c_str(), false), 100);
    std::string manyWords;
    for (int i = 0; i < 30; ++i)
        manyWords += "W" + std::to_string(i) + " ";
    EXPECT_EQ(MatchAnswer(manyWords.c_str(), manyWords.c_str(), true), 100);
}

TEST(MatcherAnswer, FoldScore) {
    // Scores combine as percentages, rounded down: 81 * 85 / 100 is 68.85 and gives 68. Two
    // nonzero scores never fold to zero, so 1 with 50 gives 1, while a zero on either side stays
    // zero.
    EXPECT_EQ(FoldScore(90, 90), 81);
    EXPECT_EQ(FoldScore(81, 85), 68);
    EXPECT_EQ(FoldScore(1, 50), 1);
    EXPECT_EQ(FoldScore(100, 0), 0);
    EXPECT_EQ(FoldScore(0, 90), 0);
}

struct CleanCase {
    const char* in;
    const char* out;
};

TEST(MatcherAnswer, CleanUp) {
    // A full stop survives only as a decimal point: "3.5" and ".5" keep it, "DR." and "A.5" lose
    // it. A hyphen turns into a space, but a comma just disappears.
    const CleanCase keyCases[] = {
        {"ROCK-N-ROLL", "ROCK N ROLL"}, {"1,000", "1000"}, {"3.5", "3.5"}, {"DR.", "DR"},
        {".5", ".5"}, {"A.5", "A5"}, {"$$$", ""}, {"!^~#=*", "!^~#=*"}, {"3:30 & x", "3:30 & x"},
    };
    for (const CleanCase& c : keyCases) {
        std::string text = c.in;
        StripPunctuation(KEY_PUNCTUATION, text);
        EXPECT_EQ(text, c.out) << c.in;
    }
    std::string guess = "!^~#=*BEARS";
    // The marker characters that the key set keeps are removed here, so a guess cannot bring in
    // markers of its own.
    StripPunctuation(GUESS_PUNCTUATION, guess);
    EXPECT_EQ(guess, "BEARS");

    // Runs longer than two shrink to two, spaces included, but digits are left alone because
    // shortening them would change the number.
    const CleanCase repeats[] = {{"BOOOOK", "BOOK"}, {"1000000", "1000000"}, {"A   B", "A  B"}, {"", ""}};
    for (const CleanCase& c : repeats) {
        std::string text = c.in;
        CollapseRepeats(text);
        EXPECT_EQ(text, c.out) << c.in;
    }

    // The second case holds a backslash before its last quote: that quote stays and only the
    // backslash goes.
    const CleanCase normal[] = {{"  \"hello\"  ", "HELLO"}, {"\"a\\\"", "A\""}, {"a\\b", "AB"}, {"   ", ""}};
    for (const CleanCase& c : normal) {
        std::string text = c.in;
        NormalizeText(text, true);
        EXPECT_EQ(text, c.out) << c.in;
    }
    // Whichever separator comes first wins, regardless of its kind.
    EXPECT_EQ(FindAlternativeSeparator("A|B/C"), 1u);
    EXPECT_EQ(FindAlternativeSeparator("A/B|C"), 1u);
    EXPECT_EQ(FindAlternativeSeparator("ABC"), std::string::npos);
}

// Empty slots show as "_", so a gap between words would make the comparison fail.
std::string Joined(const WordList& words) {
    std::string out;
    for (const std::string& w : words)
        out += w.empty() ? "_" : w + " ";
    return out;
}

TEST(MatcherAnswer, SplitWords) {
    // IN stays between two plain words but goes at the start or before THE. A run-together number
    // splits in two unless a marker precedes it.
    const CleanCase cases[] = {
        {"MOTHER IN LAW", "MOTHER IN LAW "},
        {"IN LAW ENFORCEMENT", "LAW ENFORCEMENT "},
        {"DOG IN DOORS", "DOG IN DOORS "},
        {"IN DOORS NOW", "DOORS NOW "},
        {"THE CAT IN THE HAT", "CAT HAT "},
        {"TWENTYFIVE", "TWENTY FIVE "},
        {"NINETYNINETY", "NINETY NINETY "},
        {"^TWENTYFIVE", "^TWENTYFIVE "},
        {"TWENTY", "TWENTY "},
        {"  A  ", ""},
        {"^THE CAT", "CAT "},
    };
    for (const CleanCase& c : cases) {
        WordList words;
        SplitWords(words, c.in);
        std::string got = Joined(words);
        // Drops the unused slots at the end; with no words at all, npos + 1 wraps to 0 and the
        // whole text is erased.
        got.erase(got.find_last_not_of('_') + 1);
        EXPECT_EQ(got, c.out) << c.in;
    }
    WordList words;
    std::string many;
    for (int i = 0; i < 25; ++i)
        many += "W" + std::to_string(i) + " ";
    SplitWords(words, many);
    // The 20th word must still be in the last slot, not overwritten by the five that follow.
    EXPECT_EQ(words[19], "W19");
}

TEST(MatcherAnswer, Markers) {
    EXPECT_TRUE(HasMarker("^#CAT", '#'));
    // Only the leading run of markers counts, so a "^" after a letter is plain text.
    EXPECT_FALSE(HasMarker("C^AT", '^'));
    EXPECT_FALSE(HasMarker("", '^'));
    EXPECT_FALSE(HasMarker(nullptr, '^'));
    EXPECT_STREQ(SkipMarkers("=!CAT"), "CAT");
    EXPECT_EQ(SkipMarkers(nullptr), nullptr);
    EXPECT_TRUE(IsNoiseWord("^THE"));
    EXPECT_FALSE(IsNoiseWord("THEM"));
}

} // namespace
