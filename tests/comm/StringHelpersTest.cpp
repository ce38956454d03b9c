/*
 * Pins the text helpers by their edge cases: trimming, number parsing with a fallback, the string
 * map, and splitting and joining. The tests share nothing but the process, and they compare
 * results with literal expectations. The longer ones run a table of cases and print the input text
 * when a row fails. Both number tests set errno by hand before a call, because errno outlives the
 * call that set it.
 */
#include "comm/StringHelpers.h"
#include "comm/XMLElement.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <string>
#include <vector>

TEST(StringHelpers, TrimRemovesOnlyBlankTabAndLineEnds) {
    EXPECT_EQ(Trim("  a b \t\r\n"), "a b");
    EXPECT_EQ(Trim(" \t\r\n \n"), "");
    EXPECT_EQ(Trim(""), "");
    // Vertical tab and form feed count as whitespace to isspace but have to survive here, so
    // trimming cannot be built on isspace.
    EXPECT_EQ(Trim("\va\f"), "\va\f");
    EXPECT_EQ(Trim(" \v "), "\v");
}

TEST(StringHelpers, ToIntFallsBackWhenThereIsNoNumber) {
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"11999", 11999}, {" -7x", -7}, {"+5", 5}, {"0", 0},  {"007", 7},
        {"", 80},         {"host", 80}, {"-", 80}, {" ", 80}, {"x12", 80},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToInt(c.text, 80), c.expected) << '"' << c.text << '"';
    // A conversion error left over from earlier does not pick the fallback.
    errno = ERANGE;
    EXPECT_EQ(ToInt("0", 9), 0);
}

TEST(StringHelpers, ToFloatFallsBackWhenThereIsNoNumber) {
    EXPECT_FLOAT_EQ(ToFloat("2.5", -1.0f), 2.5f);
    EXPECT_FLOAT_EQ(ToFloat(" .5xyz", -1.0f), 0.5f);
    EXPECT_FLOAT_EQ(ToFloat("-1e3", -1.0f), -1000.0f);
    EXPECT_FLOAT_EQ(ToFloat("0", -1.0f), 0.0f);
    EXPECT_FLOAT_EQ(ToFloat("", -1.0f), -1.0f);
    EXPECT_FLOAT_EQ(ToFloat("abc", -1.0f), -1.0f);
    EXPECT_FLOAT_EQ(ToFloat(".", -1.0f), -1.0f);
    // 1e300 overflows a float, and the result is infinity rather than the fallback, because the
    // text did hold a number.
    EXPECT_EQ(ToFloat("1e300", -1.0f), HUGE_VALF);
    EXPECT_EQ(ToFloat("-1e300", -1.0f), -HUGE_VALF);
    errno = ERANGE;
    EXPECT_FLOAT_EQ(ToFloat("1", -1.0f), 1.0f);
}

TEST(StringHelpers, LookupValueTrimsAndAddsAnAbsentKey) {
    StringMap map;
    map["k"] = " v \n";
    EXPECT_EQ(map.LookupValue("k"), "v");
    EXPECT_EQ(map.LookupValue("missing"), "");
    // Looking up an absent key inserts it with an empty value, so a lookup can grow the map: one
    // entry before, two after.
    EXPECT_EQ(map.count("missing"), 1u);
    EXPECT_EQ(map.size(), 2u);
}

TEST(StringHelpers, ChildrenToMapLaterChildWins) {
    XMLElement root;
    root.parseString("<r><a> 1 </a><b/><a>2</a><c><d>x</d></c></r>");
    StringMap map;
    map["old"] = "kept";
    ChildrenToMap(root, map);
    using TextMap = std::map<std::string, std::string>;
    // "old" stays because the map is not cleared first, the second a replaces " 1 ", and c gives
    // an empty text because it holds an element and no leading text.
    const TextMap expected{{"old", "kept"}, {"a", "2"}, {"b", ""}, {"c", ""}};
    EXPECT_EQ(static_cast<const TextMap&>(map), expected);
}

TEST(StringHelpers, SplitPieces) {
    struct Case {
        std::string text, delimiter;
        // When set, the delimiter stays at the front of the piece that follows it.
        bool keep;
        std::vector<std::string> pieces;
    } cases[] = {
        {"12.-7.3.", ".", false, {"12", "-7", "3", "3"}}, // ends on the delimiter: last piece repeats
        {"12.-7.3", ".", false, {"12", "-7", "3"}},
        {"", ".", false, {}},
        {"abc", ".", false, {"abc"}},
        {".", ".", false, {}},
        {".a", ".", false, {"a"}},
        {"a..b", ".", false, {"a", ".b"}}, // a delimiter right after another is not found
        {"a::b::c", "::", false, {"a", "b", "c"}},
        {"1.2.3", ".", true, {"1", ".2", ".3"}},
        {"1.2.", ".", true, {"1", ".2", "."}},
    };
    for (const Case& c : cases) {
        // The entry already present shows that Split appends, while the count it returns covers
        // the new pieces alone.
        std::vector<std::string> pieces{"before"};
        const int n = Split(c.text, c.delimiter, pieces, c.keep);
        std::vector<std::string> expected{"before"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(pieces, expected) << c.text;
        EXPECT_EQ(n, static_cast<int>(c.pieces.size())) << c.text;
    }
}

TEST(StringHelpers, JoinEndsEveryTextWithABlank) {
    EXPECT_EQ(Join({"a", "b"}), "a b ");
    EXPECT_EQ(Join({}), "");
    EXPECT_EQ(Join({""}), " ");
}
