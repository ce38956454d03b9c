// The vocabulary tables keep the sizes and the order the matcher's searches rely on.
#include "game/MatchVocabulary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace MatchVocabulary;

namespace {

// Pins down the vocabulary tables by position, size and content. SYNONYMS is one flat array in
// which an empty string parts two groups, and Groups cuts it back into a list per group for the
// first test to compare with the expected headings and sizes. The second test looks at chosen
// entries of the other tables, mostly the last, so that a changed count or a shifted row shows up.
std::vector<std::vector<std::string>> Groups() {
    std::vector<std::vector<std::string>> groups(1);
    for (const char* entry : SYNONYMS) {
        EXPECT_NE(entry, nullptr); // a short initialiser list leaves null entries
        if (!entry)
            continue;
        // An empty entry opens the next group. As the list starts with one group, the last needs
        // no closing entry, and adding one would leave an extra empty group and break the count.
        if (!*entry)
            groups.emplace_back();
        else
            groups.back().push_back(entry);
    }
    return groups;
}

TEST(MatcherVocabulary, SynonymGroups) {
    const struct {
        const char* name;
        std::size_t size;
    } expected[SYNONYM_GROUP_COUNT] = {
        {"ALCOHOL", 14}, {"BATHROOM", 8}, {"BEAUTIFUL", 6}, {"BECOMES", 3}, {"BIG", 9}, {"BOAT", 6},
        {"BREASTS", 9}, {"CANDY", 33}, {"CAR", 8}, {"CEREAL", 17}, {"CHIPS", 8}, {"CHURCH", 7},
        {"CLEAN", 6}, {"CLERGY", 14}, {"CLOTHES", 19}, {"COFFEE", 8}, {"COLD", 7}, {"COMPUTER", 14},
        {"CONSTRUCTION", 9}, {"COP", 14}, {"CORPSE", 7}, {"CREDIT", 11}, {"DIRTY", 5}, {"DISNEYLAND", 15},
        {"ENGLAND", 5}, {"FASTFOOD", 18}, {"FRUIT", 23}, {"GIRL", 9}, {"HAMBURGER", 5}, {"HOT", 6},
        {"HOTDOGS", 10}, {"HOUSE", 12}, {"INTERNET", 19}, {"JEWELRY", 18}, {"KISS", 6}, {"MEAT", 20},
        {"MONEY", 21}, {"MONSTER", 13}, {"NOTHING", 4}, {"PASTA", 26}, {"PEE", 9}, {"PHONE", 7},
        {"POOP", 19}, {"RELATIVE", 17}, {"SMALL", 8}, {"SODA POP", 13}, {"SPORTS", 24}, {"SWIMSUIT", 9},
        {"THEATER", 9}, {"THEIR", 13}, {"TV", 11}, {"UNDERWEAR", 13}, {"VEGETABLES", 91}, {"VIDEOGAME", 9},
        {"VOMIT", 13}, {"WEAPON", 12},
    };
    const auto groups = Groups();
    // This has to stop the test on a mismatch, because the loop below indexes groups up to the
    // expected count. Sizes include the heading, so SMALL with seven synonyms counts 8.
    ASSERT_EQ(groups.size(), static_cast<std::size_t>(SYNONYM_GROUP_COUNT));
    for (int i = 0; i < SYNONYM_GROUP_COUNT; ++i) {
        ASSERT_FALSE(groups[i].empty());
        EXPECT_EQ(groups[i][0], expected[i].name);
        EXPECT_EQ(groups[i].size(), expected[i].size) << expected[i].name;
    }
    const std::vector<std::string> smallGroup = {"SMALL", "BITTY", "DIMINUTIVE", "LITTLE", "MICROSCOPIC",
                                                 "MINISCULE", "TINY", "WEE"};
    EXPECT_EQ(groups[44], smallGroup);
    const std::vector<std::string> their = {"THEIR", "HE",     "HER", "HERS", "HIS",  "ME",   "MINE",
                                            "MY",    "SHE",    "THEIRS", "YOU", "YOUR", "YOURS"};
    EXPECT_EQ(groups[49], their);
}

TEST(MatcherVocabulary, OtherTables) {
    // The index is the number itself: entry 4 holds the spelling that ParseNumberWords reads as 4.
    EXPECT_STREQ(ORDINALS[4], "FORTH");
    // An entry in the middle catches rows added or lost before it, which the check of the last
    // entry alone could not place.
    EXPECT_STREQ(ABBREVIATIONS[22].shortForm, "REV");
    EXPECT_STREQ(ABBREVIATIONS[22].longForm, "REVERAND");
    EXPECT_STREQ(ABBREVIATIONS[ABBREVIATION_COUNT - 1].shortForm, "CLOTHES");
    EXPECT_STREQ(WORD_ENDINGS[0], "");
    EXPECT_STREQ(WORD_ENDINGS[WORD_ENDING_COUNT - 1], "SES");
    EXPECT_STREQ(UNITS[UNIT_COUNT - 1], "NINETEEN");
    EXPECT_STREQ(TENTHS[TENS_COUNT - 1], "NINETIETH");
    EXPECT_STREQ(NOISE_WORDS[NOISE_WORD_COUNT - 1], "WITH");
}

} // namespace
