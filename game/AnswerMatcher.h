#pragma once
// The fuzzy answer matcher: scores a typed guess against one answer's match key, 0 to 100.
//
// A key holds alternatives separated by "/" or "|"; each key word may start with markers:
//   ^ optional   # exact   ! floating   = synonyms allowed   ~ must not occur
// The strict pass compares words exactly; the fuzzy pass runs each key word through the
// cascade of MatchWord. Works on 8-bit text; main thread only.

#include "game/MatchVocabulary.h"

#include <array>
#include <cstddef>
#include <string>

namespace AnswerMatch {

constexpr int MAX_WORDS = 20;
constexpr std::size_t BUFFER_SIZE = 4096;   // key, alternative and guess buffers
constexpr std::size_t WORK_TEXT_SIZE = 255; // a word or a joined pair in MatchWord

// Each entry is one word or empty; words fill the entries from the first.
using WordList = std::array<std::string, MAX_WORDS>;

enum StageFlag {
    STAGE_TYPO = 1,
    STAGE_ABBREVIATION = 2,
    STAGE_ENDINGS = 4,
    STAGE_PLURAL = 8,
    STAGE_SYNONYMS = 16,
    STAGES_WORD_LOOP = 15,
};

extern const char* const KEY_PUNCTUATION;
extern const char* const GUESS_PUNCTUATION;

// ---- scoring and key syntax
int MatchAnswer(const char* key, const char* guess, bool fuzzy);
int FoldScore(int score, int result);
// Position of the first "/" or "|", or npos.
std::size_t FindAlternativeSeparator(const std::string& text);
void StripPunctuation(const char* set, std::string& text);
void NormalizeText(std::string& text, bool upper);
void TrimSpaces(std::string& text);
void CollapseRepeats(std::string& text);
void SplitWords(WordList& words, const std::string& text);
void FreeWords(WordList& words);
bool IsNoiseWord(const char* word);
bool HasMarker(const char* word, char marker);
const char* SkipMarkers(const char* word);
// Entry i of a list, or null when i is outside it or the entry is empty.
const char* WordAt(const WordList& words, int i);

// The guess side of the word stages. What the loose phrase comparison found at each guess
// position is kept, so a guess met by many keys, alternatives and passes pays for it once.
class GuessWords {
public:
    explicit GuessWords(const WordList& words) : _words(words) {}
    GuessWords(const GuessWords&) = delete;
    GuessWords& operator=(const GuessWords&) = delete;
    const WordList& Words() const { return _words; }
    // Words of the first phrase of synonym group g that matches loosely from pos; 0 for none.
    int PhraseLength(int group, int pos);

private:
    const WordList& _words;
    std::array<bool, MAX_WORDS> _phrasesDone{};
    std::array<std::array<unsigned char, MatchVocabulary::SYNONYM_GROUP_COUNT>, MAX_WORDS> _phraseLengths{};
};

// One typed guess cleaned and split once, then scored against any number of keys; the
// same scores as MatchAnswer. For one guess only: its caches hold what the guess gave.
class PreparedGuess {
public:
    explicit PreparedGuess(const char* guess);
    PreparedGuess(const PreparedGuess&) = delete;
    PreparedGuess& operator=(const PreparedGuess&) = delete;
    int Match(const char* key, bool fuzzy);

private:
    std::string _whole;
    bool _wholeNumeric = false;
    WordList _words;
    GuessWords _guess{_words};
    std::string _key;
    std::string _alternative;
    WordList _keyWords;
};

// ---- word stages (a is the key side, b the guess side)
int MatchWord(const WordList& keyWords, const WordList& guessWords, int& keyPos, int& guessPos, int flags);
int MatchWord(const WordList& keyWords, GuessWords& guess, int& keyPos, int& guessPos, int flags);
int MatchPlural(const char* a, const char* b);
int RemoveEndings(const char* a, const char* b);
int MatchAbbreviation(const char* a, const char* b);
int MatchTypo(const char* a, const char* b);
int LevenshteinDistance(const char* a, const char* b);
// The edit distance when it is at most limit, otherwise limit + 1.
int BoundedDistance(const char* a, std::size_t la, const char* b, std::size_t lb, int limit);
int MatchSynonyms(const WordList& keyWords, const WordList& guessWords, int& keyPos, int& guessPos);
int MatchSynonyms(const WordList& keyWords, GuessWords& guess, int& keyPos, int& guessPos);
bool MatchPhrase(const WordList& words, const WordList& phraseWords, int& pos, int phrasePos, bool loose);
bool WordsSimilar(const char* a, const char* b);
bool WordsSimilar(const char* a, std::size_t la, const char* b, std::size_t lb); // lengths known
int FindInWordTable(const char* const* table, int count, const char* word, bool loose);

// ---- numbers and times
// Leading spaces, an optional sign and the leading digits; 0 without digits.
int IntegerValue(const char* text);
bool IsNumericWord(const char* word);
int NumericStrcmp(const char* a, const char* b);
int MatchOrdinalSuffix(const char* a, const char* b);
bool ParseNumberWords(const WordList& words, int& pos, double& value);
int MatchNumberPhrase(const WordList& keyWords, const WordList& guessWords, int& keyPos, int& guessPos);
// Upper-case words for 0 to 999; empty outside.
std::string NumberToWords(const char* text);
// "3:30" gives "THREE THIRTY"; empty unless the hour is 1 to 24 and the minutes 1 to 59.
std::string TimeToWords(const char* text);

} // namespace AnswerMatch
