// The word stages of the fuzzy pass, alone and through MatchWord with its positions.
#include "game/AnswerMatcher.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace AnswerMatch;

namespace {

// Tests the matcher's single-word comparisons first on pairs of words, where 0 means no match and
// a higher score a closer one, and then MatchWord, which tries such stages in turn on two word
// lists. MatchWord and MatchSynonyms move a position in each list past the words they used, and a
// failed match has to leave both where they were. The bounded edit distance is checked against the
// full one on random words.
struct PairCase {
    const char* a;
    const char* b;
    int expected;
};

TEST(MatcherStages, StageFunctions) {
    const PairCase plural[] = {
        {"DOG", "DOGS", 90}, {"BERRY", "BERRIES", 90}, {"FIREMAN", "FIREMEN", 90}, {"WOMAN", "WOMEN", 90},
        {"HUMAN", "HUMANS", 90}, {"DOG", "DOG", 100}, {"BUS", "BUSES", 90}, {"DOG", "CAT", 0},
        {"", "DOG", 0}, {nullptr, "DOG", 0},
    };
    for (const PairCase& c : plural)
        EXPECT_EQ(MatchPlural(c.a, c.b), c.expected) << "plural " << (c.a ? c.a : "null") << " " << c.b;

    // Either word may carry the ending, and both may: HAPPILY and HAPPINESS meet at a common stem.
    // BED and BE score 0 although they differ by one final letter.
    const PairCase endings[] = {
        {"RUNNING", "RUN", 85}, {"RUN", "RUNNING", 85}, {"PLAYED", "PLAY", 85}, {"PLAY", "PLAYER", 85},
        {"HAPPILY", "HAPPINESS", 85}, {"QUICKLY", "QUICK", 85}, {"BED", "BE", 0}, {"CAT", "DOG", 0},
    };
    for (const PairCase& c : endings)
        EXPECT_EQ(RemoveEndings(c.a, c.b), c.expected) << "endings " << c.a << " " << c.b;

    // ST has to match both STREET and STATE, so a search that gave up at the first ST entry would
    // miss one of them. A final full stop is ignored, and a plural long form does not count.
    const PairCase abbreviations[] = {
        {"DR", "DOCTOR", 80}, {"DOCTOR", "DR", 80}, {"DR.", "DOCTOR", 80}, {"ST", "STREET", 80},
        {"ST", "STATE", 80}, {"XMAS", "CHRISTMAS", 80}, {"DR", "DOCTORS", 0},
    };
    for (const PairCase& c : abbreviations)
        EXPECT_EQ(MatchAbbreviation(c.a, c.b), c.expected) << "abbreviation " << c.a << " " << c.b;

    // One slip scores 90, be it a missing, added or replaced letter or two neighbours swapped, as
    // in RECIEVE. Two slips score 0, so ABCD against BADC, with two swaps, fails. Identical words
    // get 99 here, not 100.
    const PairCase typos[] = {
        {"TELEVISON", "TELEVISION", 90}, {"RECIEVE", "RECEIVE", 90}, {"HOUSE", "HOUSE", 99},
        {"HOUSE", "MOUSE", 90}, {"HOUSE", "HOUSES", 90}, {"HOUSE", "HXUSY", 0}, {"HOUSE", "HOUSEXX", 0},
        {"ABCD", "BADC", 0}, {"1ABC", "1ABD", 0},
    };
    for (const PairCase& c : typos)
        EXPECT_EQ(MatchTypo(c.a, c.b), c.expected) << "typo " << c.a << " " << c.b;

    EXPECT_EQ(LevenshteinDistance("KITTEN", "SITTING"), 3);
    EXPECT_EQ(LevenshteinDistance("", "ABC"), 3);
    EXPECT_EQ(LevenshteinDistance("ABC", ""), 3);
}

// The banded distance is the full distance wherever that is within the limit, and limit + 1
// beyond it; words over the working size take the slow path.
TEST(MatcherStages, BoundedDistanceAgreesWithTheFullTable) {
    // The fixed seed makes each run produce the same words, so a failing pair can be reproduced.
    std::mt19937 random(18);
    for (int n = 0; n < 20000; ++n) {
        const auto word = [&random](std::size_t longest) {
            std::string w(random() % (longest + 1), 'A');
            // Four letters are few enough that unrelated words still share many, which gives the
            // distances a useful spread.
            for (char& c : w)
                c = static_cast<char>('A' + random() % 4);
            return w;
        };
        const std::size_t longest = n % 100 == 0 ? 300 : 14;
        const std::string a = word(longest);
        // Every third pair shares the first half of a, which yields small distances: with six
        // letters in a, three are kept and up to three added, so the distance is at most 3.
        const std::string b = n % 3 == 0 ? a.substr(0, a.size() / 2) + word(3) : word(longest);
        // Limits run from -1 to 8. The cast comes before the subtraction because the generator's
        // result is unsigned and 0 - 1 would wrap. With limit -1 no distance fits, so the expected
        // result is 0.
        const int limit = static_cast<int>(random() % 10) - 1;
        const int full = LevenshteinDistance(a.c_str(), b.c_str());
        EXPECT_EQ(BoundedDistance(a.c_str(), a.size(), b.c_str(), b.size(), limit), full <= limit ? full : limit + 1)
            << a << " / " << b << " limit " << limit;
    }
}

TEST(MatcherStages, WordsSimilarAndTables) {
    EXPECT_TRUE(WordsSimilar("FORTH", "FOURTH"));
    EXPECT_TRUE(WordsSimilar("TEN", "TEN"));
    EXPECT_FALSE(WordsSimilar("CAT", "CAR")); // short words get no typo test
    EXPECT_FALSE(WordsSimilar(nullptr, "CAR"));
    // Words that begin differently can still be typos of each other.
    EXPECT_TRUE(WordsSimilar("MOUSE", "HOUSE"));
    EXPECT_TRUE(WordsSimilar("OHUSE", "HOUSE"));
    EXPECT_TRUE(WordsSimilar("OUSE", "HOUSE"));
    EXPECT_FALSE(WordsSimilar("USE", "HOUSE"));
    EXPECT_FALSE(WordsSimilar("RUN", "RUNNINGNESS")); // more than any ending takes off
    EXPECT_TRUE(WordsSimilar("", ""));
    const char* const table[] = {"APPLE", "DOGS", "CAT"};
    // The result is the index in the table, or -1 for a miss or a null word. With the last
    // argument true a similar word is enough, so DOG finds DOGS at 1.
    EXPECT_EQ(FindInWordTable(table, 3, "CAT", false), 2);
    EXPECT_EQ(FindInWordTable(table, 3, "DOG", false), -1);
    EXPECT_EQ(FindInWordTable(table, 3, "DOG", true), 1);
    EXPECT_EQ(FindInWordTable(table, 3, nullptr, true), -1);
}

struct WordCase {
    const char* key;
    const char* guess;
    int result;
    int keyPos; // after the call
    int guessPos;
};

TEST(MatcherStages, MatchWordCascade) {
    // ABCDEFGHIJ shows the edit distance cut-off: three replaced letters in ten still score 77,
    // four score 0. A leading caret lets the key move on without using a guess word, and the
    // equals sign turns on synonyms, so HOT ROD meets SEDAN only with it.
    const WordCase cases[] = {
        {"CAT", "CAT", 100, 1, 1},
        {"*", "ZEBRA", 99, 1, 1},
        {"CAT", "CAR", 0, 0, 0},               // no typo stage for a 3-letter guess
        {"STRAWBERY", "STRAWBERRY", 90, 1, 1}, // typo before edit distance
        {"ABCDEFGHIJ", "ABCXEFYHIZ", 77, 1, 1},
        {"ABCDEFGHIJ", "ABCXEFYHZZ", 0, 0, 0},
        {"BASE BALL", "BASEBALL", 100, 2, 1},
        {"BASEBALL", "BASE BALL", 100, 1, 2},
        {"^ZEBRA CAT", "DOG", 90, 1, 0},
        {"^ZEBRA", "", 90, 1, 0},
        {"ZEBRA", "", 0, 0, 0},
        {"=HOT ROD", "SEDAN", 90, 2, 1},
        {"HOT ROD", "SEDAN", 0, 0, 0},
        {"TWENTY FIVE CATS", "25 CATS", 90, 2, 1},
        {"10", "10000", 0, 0, 0},
        {"10 000", "10000", 0, 0, 0}, // the numeric key word ends the cascade before any join
        {"DR", "DOCTOR", 80, 1, 1},
        {"RUNNING", "RUN", 85, 1, 1},
    };
    for (const WordCase& c : cases) {
        WordList key;
        WordList guess;
        SplitWords(key, c.key);
        SplitWords(guess, c.guess);
        int k = 0;
        int g = 0;
        EXPECT_EQ(MatchWord(key, guess, k, g, STAGES_WORD_LOOP), c.result) << c.key << " / " << c.guess;
        EXPECT_EQ(k, c.keyPos) << c.key << " / " << c.guess;
        EXPECT_EQ(g, c.guessPos) << c.key << " / " << c.guess;
    }
}

TEST(MatcherStages, SynonymsOnlyWithinOneGroup) {
    WordList key;
    WordList guess;
    SplitWords(key, "=APPLE");
    SplitWords(guess, "LAPTOP");
    int k = 0;
    int g = 0;
    EXPECT_EQ(MatchSynonyms(key, guess, k, g), 90); // both under COMPUTER
    SplitWords(guess, "BANANA");
    // The match before has moved both positions past its words, so they go back to 0 before the
    // next call. APPLE stands in two groups, and the search must go on past the first one that
    // holds it.
    k = g = 0;
    EXPECT_EQ(MatchSynonyms(key, guess, k, g), 90); // both under FRUIT
    SplitWords(guess, "VODKA");
    k = g = 0;
    EXPECT_EQ(MatchSynonyms(key, guess, k, g), 0);
    EXPECT_EQ(k, 0);
    EXPECT_EQ(g, 0);
    // The last group has no closing empty entry.
    SplitWords(key, "=WEAPON");
    SplitWords(guess, "BOW ARROW");
    k = g = 0;
    EXPECT_EQ(MatchSynonyms(key, guess, k, g), 90);
    EXPECT_EQ(g, 2);
}

} // namespace
