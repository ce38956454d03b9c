// Numbers in digits or in words, ordinal endings and clock times for the answer matcher.

#include "game/AnswerMatcher.h"
#include "game/MatchVocabulary.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace AnswerMatch {

using namespace MatchVocabulary;

// Reads leading spaces, one sign and then digits up to the first other character, so "11TH" gives
// 11 and a null or wordy text gives 0. Values too large for an int stop at INT_MAX, or at its
// negative.
int IntegerValue(const char* text) {
    if (!text)
        return 0;
    const char* p = text;
    while (*p == ' ')
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    long long v = 0;
    // Digits past the limit are skipped but still consumed. The check comes before the
    // multiplication, so v never exceeds ten times INT_MAX plus 9, which fits a long long.
    for (; *p >= '0' && *p <= '9'; ++p)
        if (v <= INT_MAX)
            v = v * 10 + (*p - '0');
    if (v > INT_MAX)
        v = INT_MAX; // a server or a player can type any number of digits
    return static_cast<int>(negative ? -v : v);
}

bool IsNumericWord(const char* word) {
    if (!word)
        return false;
    const char* p = word;
    // The test for the end of the word must come first, because strchr also finds the terminating
    // zero.
    while (*p && std::strchr(NUMERIC_CHARS, *p))
        ++p;
    if (!*p)
        return true;
    // An ordinal ending needs at least one character before it, so a two-letter ending alone is no
    // number.
    if (std::strlen(word) <= 2)
        return false;
    for (const char* ending : ORDINAL_ENDINGS)
        if (std::strcmp(p, ending) == 0)
            return true;
    return false;
}

// Only a number as the second argument can score, and then only on identical text: "7" and "07"
// give 0 here.
int NumericStrcmp(const char* a, const char* b) {
    if (!a || !IsNumericWord(b))
        return 0;
    return std::strcmp(a, b) == 0 ? 100 : 0;
}

int MatchOrdinalSuffix(const char* a, const char* b) {
    if (!a || !b || std::strlen(a) > 10 || std::strlen(b) > 10)
        return 0;
    const bool numericA = IsNumericWord(a);
    if (numericA == IsNumericWord(b))
        return 0;
    const char* number = numericA ? a : b;
    const char* other = numericA ? b : a;
    // The ending follows the last digit alone: 11ST, 12ND, 13RD.
    const int position = std::abs(IntegerValue(number) % 10);
    const char* ending = position < ORDINAL_ENDING_COUNT ? ORDINAL_ENDINGS[position] : "TH";
    const std::size_t n = std::strlen(number);
    // The first comparison proves that the other word is at least n characters long, so other + n
    // stays inside it.
    return std::strncmp(other, number, n) == 0 && std::strcmp(other + n, ending) == 0 ? 90 : 0;
}

namespace {

// The order is the lookup order and also the index into the two tables below, so a new list has to
// be added to all three at the same place.
enum NumberList { LIST_UNITS, LIST_ORDINALS, LIST_TENS, LIST_TENTHS, LIST_MULTIPLIERS, LIST_COUNT };

const char* const* const NUMBER_TABLES[LIST_COUNT] = {UNITS, ORDINALS, TENS, TENTHS, MULTIPLIERS};
const int NUMBER_TABLE_SIZES[LIST_COUNT] = {UNIT_COUNT, UNIT_COUNT, TENS_COUNT, TENS_COUNT, MULTIPLIER_COUNT};

// The number words in lookup order, with masks of those that begin with a letter and of
// those of a length: the loose comparison can only accept a word that begins alike or a
// typo of about the same length, so only those entries are compared.
struct NumberWordIndex {
    // The length tables have two extra slots, so that a word of exactly 32 letters can still look
    // at length + 1.
    static constexpr int MAX_LENGTH = 32;
    int count = 0;
    int lists[64];
    int indexes[64];
    std::size_t lengths[64];
    std::uint64_t byLetter[256] = {};
    std::uint64_t byLength[MAX_LENGTH + 2] = {}; // entries of more than 3 letters only
    std::uint64_t exactLength[MAX_LENGTH + 2] = {};
    NumberWordIndex() {
        for (int l = 0; l < LIST_COUNT; ++l)
            for (int i = 0; i < NUMBER_TABLE_SIZES[l]; ++i) {
                const char* entry = NUMBER_TABLES[l][i];
                const std::size_t n = std::strlen(entry);
                // Each entry owns one bit, numbered in lookup order. Walking a mask from its
                // lowest bit therefore keeps the order of the lists.
                const std::uint64_t bit = std::uint64_t(1) << count;
                lists[count] = l;
                indexes[count] = i;
                lengths[count] = n;
                byLetter[static_cast<unsigned char>(entry[0])] |= bit;
                exactLength[n] |= bit;
                if (n > 3)
                    byLength[n] |= bit;
                ++count;
            }
    }
};
static_assert(2 * UNIT_COUNT + 2 * TENS_COUNT + MULTIPLIER_COUNT <= 64, "number words fit one mask");

// Exact in every list first, then the loose comparison in the same order.
bool LookUpNumberWord(const char* word, int& list, int& index) {
    if (!word || !*word)
        return false;
    // Built once, on the first lookup, and only read afterwards.
    static const NumberWordIndex table;
    const std::size_t length = std::strlen(word);
    const std::uint64_t letter = table.byLetter[static_cast<unsigned char>(word[0])];
    std::uint64_t exact = 0;
    std::uint64_t loose = letter;
    if (length <= NumberWordIndex::MAX_LENGTH)
        exact = letter & table.exactLength[length];
    if (length > 3 && length <= NumberWordIndex::MAX_LENGTH)
        loose |= table.byLength[length - 1] | table.byLength[length] | table.byLength[length + 1];
    // The exact pass runs over all lists first, so a merely similar word early in the order cannot
    // hide the true entry further on. Clearing the lowest set bit moves to the next candidate.
    for (int pass = 0; pass < 2; ++pass)
        for (std::uint64_t m = pass ? loose : exact; m; m &= m - 1) {
            const int e = __builtin_ctzll(m);
            const char* entry = NUMBER_TABLES[table.lists[e]][table.indexes[e]];
            const std::size_t n = table.lengths[e];
            const bool found = pass ? WordsSimilar(entry, n, word, length) : std::memcmp(entry, word, n) == 0;
            if (found) {
                list = table.lists[e];
                index = table.indexes[e];
                return true;
            }
        }
    return false;
}

} // namespace

// Reads as many number words as it can from pos and leaves pos at the first word that is none. The
// finished part sits in total, the part still growing in group. On failure pos is back at its
// start and value is untouched.
bool ParseNumberWords(const WordList& words, int& pos, double& value) {
    double total = 0;
    double group = 0;
    bool multiplied = false;
    const int start = pos;
    while (pos >= 0 && pos < MAX_WORDS && WordAt(words, pos)) {
        const char* word = WordAt(words, pos);
        // A decimal point anywhere in the run rejects the whole phrase, including number words
        // already read.
        if (std::strchr(word, '.')) {
            pos = start;
            return false;
        }
        if (IsNumericWord(word)) {
            const int v = IntegerValue(word);
            // Digit words are joined by place: 1 9 gives 19, and 19 84 gives 1984.
            group = v < 10 ? group * 10 + v : group * 100 + v;
        } else {
            int list = -1;
            int index = -1;
            if (!LookUpNumberWord(word, list, index))
                break;
            switch (list) {
            case LIST_UNITS:
            case LIST_ORDINALS:
                // Once a multiplier has been read, what follows is added instead of joined: TWO
                // HUNDRED FIVE moves 200 to total and starts a new group with 5, giving 205.
                if (multiplied) {
                    total += group;
                    group = 0;
                }
                group += index;
                break;
            case LIST_TENS:
            case LIST_TENTHS:
                if (multiplied) {
                    total += group;
                    group = 0;
                }
                // NINETEEN EIGHTY gives 1980, TWENTY TWENTY 2020.
                group = group * 100 + 20 + 10 * index;
                break;
            default:
                // A multiplier with nothing before it counts as one of its kind, so HUNDRED alone
                // is 100.
                if (group == 0)
                    group = 1;
                group *= MULTIPLIER_VALUES[index];
                multiplied = true;
                break;
            }
        }
        ++pos;
    }
    if (pos == start)
        return false;
    value = total + group;
    return true;
}

namespace {

// A numeric word is taken alone, without joining the ones after it; anything else goes through the
// word parser, which may take several.
bool ReadNumber(const WordList& words, int& pos, double& number) {
    const char* word = WordAt(words, pos);
    if (IsNumericWord(word)) {
        number = IntegerValue(word);
        ++pos;
        return true;
    }
    double value = 0;
    if (!ParseNumberWords(words, pos, value))
        return false;
    number = std::trunc(value);
    return true;
}

} // namespace

// Compares a number at each position whatever its form: key 25 against guess TWENTY FIVE gives 90
// and moves the key by one word and the guess by two. The positions change only on a match, so the
// caller can try another comparison from the same place.
int MatchNumberPhrase(const WordList& keyWords, const WordList& guessWords, int& keyPos, int& guessPos) {
    const char* keyWord = WordAt(keyWords, keyPos);
    const char* guessWord = WordAt(guessWords, guessPos);
    if (!keyWord || !guessWord)
        return 0;
    // Clock times and decimals are turned away, since reading only the leading digits would make
    // 3.5 equal to 3.
    if (std::strpbrk(keyWord, ":.") || std::strpbrk(guessWord, ":."))
        return 0;
    int k = keyPos;
    int g = guessPos;
    double keyNumber = 0;
    double guessNumber = 0;
    if (!ReadNumber(keyWords, k, keyNumber) || !ReadNumber(guessWords, g, guessNumber))
        return 0;
    if (keyNumber != guessNumber)
        return 0;
    keyPos = k;
    guessPos = g;
    return 90;
}

// Covers 0 to 999 and returns an empty string outside it. 125 becomes "^ONE HUNDRED TWENTY FIVE";
// 15 needs no tens word, because UNITS reaches to 19.
std::string NumberToWords(const char* text) {
    int v = IntegerValue(text);
    if (v < 0 || v > 999)
        return std::string();
    std::string words;
    auto add = [&words](const char* word) {
        if (!words.empty())
            words += ' ';
        words += word;
    };
    if (v >= 100) {
        const int hundreds = v / 100;
        // The marker lets a key made from these words leave the ONE out.
        add(hundreds == 1 ? "^ONE" : UNITS[hundreds]);
        add("HUNDRED");
        v -= 100 * hundreds;
    }
    if (v >= 20) {
        add(TENS[v / 10 - 2]);
        v %= 10;
    }
    // Nothing is left after a round value such as 120, so the words stand as they are; only a
    // plain 0 gets the word for zero.
    if (v == 0)
        return words.empty() ? std::string(UNITS[0]) : words;
    add(UNITS[v]);
    return words;
}

// Needs an hour from 1 to 24, a colon and minutes from 1 to 59, so a full hour such as 5:00 gives
// an empty string. 10:30 becomes TEN THIRTY, and 7:05 SEVEN FIVE because the leading zero is lost
// in the conversion.
std::string TimeToWords(const char* text) {
    if (!text)
        return std::string();
    const int hour = IntegerValue(text);
    if (hour < 1 || hour > 24)
        return std::string();
    const char* colon = std::strchr(text, ':');
    if (!colon)
        return std::string();
    const int minutes = IntegerValue(colon + 1);
    if (minutes < 1 || minutes > 59)
        return std::string();
    return NumberToWords(std::to_string(hour).c_str()) + " " + NumberToWords(std::to_string(minutes).c_str());
}

} // namespace AnswerMatch
