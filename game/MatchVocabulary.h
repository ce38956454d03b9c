#pragma once
// The answer matcher's English vocabulary. Order matters wherever a search takes the first
// entry that fits, so every table keeps the order it was written in.

namespace MatchVocabulary {

constexpr int NOISE_WORD_COUNT = 16;
extern const char* const NOISE_WORDS[NOISE_WORD_COUNT];

// Short form, then long form.
struct Abbreviation {
    const char* shortForm;
    const char* longForm;
};
constexpr int ABBREVIATION_COUNT = 73;
extern const Abbreviation ABBREVIATIONS[ABBREVIATION_COUNT];

// Groups of phrases that count as the same answer, each group closed by an empty entry
// except the last one; the first phrase names its group.
constexpr int SYNONYM_ENTRY_COUNT = 804;
constexpr int SYNONYM_GROUP_COUNT = 56;
extern const char* const SYNONYMS[SYNONYM_ENTRY_COUNT];

constexpr int UNIT_COUNT = 20;
constexpr int TENS_COUNT = 8;
constexpr int MULTIPLIER_COUNT = 2;
constexpr int ORDINAL_ENDING_COUNT = 4;
extern const char* const UNITS[UNIT_COUNT];       // ZERO .. NINETEEN
extern const char* const ORDINALS[UNIT_COUNT];    // ZEROTH .. NINETEENTH
extern const char* const TENS[TENS_COUNT];        // TWENTY .. NINETY
extern const char* const TENTHS[TENS_COUNT];      // TWENTIETH .. NINETIETH
extern const char* const MULTIPLIERS[MULTIPLIER_COUNT];
extern const int MULTIPLIER_VALUES[MULTIPLIER_COUNT];
extern const char* const ORDINAL_ENDINGS[ORDINAL_ENDING_COUNT]; // TH ST ND RD

// For the ending-removal stage; the first ending is the empty one.
constexpr int WORD_ENDING_COUNT = 24;
extern const char* const WORD_ENDINGS[WORD_ENDING_COUNT];

extern const char* const NUMERIC_CHARS;   // "0123456789:.,$"
extern const char* const MARKER_CHARS;    // "!^~#="
extern const char* const DOUBLED_LETTERS; // consonants whose doubling an ending may add

} // namespace MatchVocabulary
