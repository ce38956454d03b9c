/*
 * Scores a typed guess against an answer key. PreparedGuess cleans and splits the guess once;
 * Match then cuts the key at its separators, cleans and splits each alternative and hands both
 * word lists to RunWordLoop. That loop walks key and guess side by side, folds the word results
 * into a running score and backs up when a floating word was tried at the wrong place. Cleaning
 * must run before splitting, because SplitWords compares with upper-case words and separates at
 * spaces only.
 */
#include "game/AnswerMatcher.h"
#include "game/MatchVocabulary.h"

#include <cstring>
#include <new>

namespace AnswerMatch {

using namespace MatchVocabulary;

// The guess set adds the markers and "*" so a player cannot type them.
const char* const KEY_PUNCTUATION = "@$%()-_+[]\\{}|;',\"./<>?`";
const char* const GUESS_PUNCTUATION = "!@#$%^*()-_=+[]\\{}|;',\"./<>?`~";

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// strchr also finds the terminator, so the test of c itself keeps the marker loops from running
// past the end of a word.
bool IsMarker(char c) { return c && std::strchr(MARKER_CHARS, c); }

// Copies at most what a working buffer holds.
void CopyInto(std::string& buffer, const char* text) {
    const std::size_t n = std::strlen(text);
    buffer.assign(text, n < BUFFER_SIZE - 1 ? n : BUFFER_SIZE - 1);
}

void AppendInto(std::string& buffer, const std::string& text) {
    buffer += text;
    if (buffer.size() > BUFFER_SIZE - 1)
        buffer.resize(BUFFER_SIZE - 1);
}

bool OccursInGuess(const char* letters, const WordList& guessWords) {
    for (const std::string& word : guessWords)
        if (!word.empty() && word == letters)
            return true;
    return false;
}

// Walks the key words of one alternative against the guess words. Returns the running
// score when the alternative matched, 0 when it failed.
int RunWordLoop(const WordList& keyWords, GuessWords& guess, bool fuzzy) {
    const WordList& guessWords = guess.Words();
    int k = 0;
    int g = 0;
    int last = 0;
    bool floating = false;
    int backKey = 0;
    int backGuess = 0;
    int score = 100;
    for (;;) {
        if (k >= MAX_WORDS || g >= MAX_WORDS)
            break;
        const char* kw = WordAt(keyWords, k);
        const char* gw = WordAt(guessWords, g);
        if (!kw && !gw)
            break;
        if (floating && !kw)
            break; // the guess words left over after a floating word are accepted

        bool failed = false;
        if (!kw)
            failed = true;
        // A "~" word needs no guess word to be passed over.
        else if (!gw && !HasMarker(kw, '~') && !(fuzzy && HasMarker(kw, '^')))
            failed = true;

        if (!failed && HasMarker(kw, '~')) {
            // A forbidden word fails the alternative wherever it stands in the guess, even before
            // g; passing it leaves g, last and the score untouched.
            if (OccursInGuess(SkipMarkers(kw), guessWords)) {
                failed = true;
            } else {
                ++k;
                continue;
            }
        } else if (!failed && (!fuzzy || HasMarker(kw, '#'))) {
            // In the strict pass every key word without "~" is compared here, floating ones
            // included, so it must equal the guess word at its own place.
            if (gw && std::strcmp(SkipMarkers(kw), gw) == 0) {
                last = 100;
                score = FoldScore(score, last);
                ++k;
                ++g;
                continue;
            }
            if (!gw) {
                // Only an optional word of the fuzzy pass gets here: it may be missing.
                last = 90;
                score = FoldScore(score, last);
                ++k;
                continue;
            }
            last = 0;
            failed = true;
        } else if (!failed && HasMarker(kw, '!')) {
            bool found = false;
            for (int j = g; j < MAX_WORDS && WordAt(guessWords, j); ++j) {
                backKey = k;
                backGuess = j;
                // MatchWord moves the positions it is given, so each try works on copies, and k
                // and g change only on a match.
                int kk = k;
                int jj = j;
                last = MatchWord(keyWords, guess, kk, jj, STAGES_WORD_LOOP);
                if (last > 0) {
                    k = kk;
                    g = jj;
                    floating = true;
                    score = FoldScore(score, last);
                    found = true;
                    break;
                }
            }
            if (found)
                continue;
            if (!gw) {
                // An optional floating word with no guess word left counts as missing.
                last = 90;
                score = FoldScore(score, last);
                ++k;
                continue;
            }
            failed = true;
        } else if (!failed) {
            // The loop does not step on after a match here; it relies on MatchWord to move k and g
            // past the words it used.
            last = MatchWord(keyWords, guess, k, g, STAGES_WORD_LOOP);
            score = FoldScore(score, last);
            if (last > 0)
                continue;
            failed = true;
        }

        score = FoldScore(score, 0);
        if (!floating)
            return 0;
        // Try the floating word again one guess word further on.
        floating = false;
        // If only equal words match, key "!RED CAR" against "RED BUS RED CAR" first takes RED at 0
        // and fails on BUS; the search then resumes at guess word 1, finds RED at 2 and CAR at 3.
        // Each retry starts further on, and without a new match floating stays off, so the retries
        // come to an end.
        k = backKey;
        g = backGuess + 1;
        score = 100;
    }
    return last > 0 ? score : 0;
}

} // namespace

int FoldScore(int score, int result) {
    // Results multiply as percentages in integer arithmetic: 90 after 90 gives 81, while 1 with 50
    // gives 0, which the next test lifts back to 1.
    const int folded = score * result / 100;
    if (folded == 0 && score > 0 && result > 0)
        return 1; // a match never drops to 0 by folding alone
    return folded;
}

std::size_t FindAlternativeSeparator(const std::string& text) { return text.find_first_of("/|"); }

// Every step below works in place: removals close the gap as they go.
void StripPunctuation(const char* set, std::string& text) {
    if (!set)
        return;
    std::size_t w = 0;
    for (std::size_t r = 0; r < text.size(); ++r) {
        const char c = text[r];
        // strchr would also find a null character, so that is tested first and kept. "T-SHIRT"
        // becomes "T SHIRT", "U.S." becomes "US" and "3.5" keeps its point; a point after a
        // letter, as in "A.5", goes.
        if (!c || !std::strchr(set, c))
            text[w++] = c;
        else if (c == '-')
            text[w++] = ' ';
        else if (c == '.' && r + 1 < text.size() && IsDigit(text[r + 1]) && (w == 0 || IsDigit(text[w - 1])))
            text[w++] = c; // a decimal point
    }
    text.resize(w);
}

void TrimSpaces(std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        text.clear();
        return;
    }
    text.erase(text.find_last_not_of(' ') + 1);
    text.erase(0, first);
}

void NormalizeText(std::string& text, bool upper) {
    TrimSpaces(text);
    if (!text.empty() && text[0] == '"') {
        text.erase(0, 1);
        const std::size_t n = text.size();
        if (n > 0 && text[n - 1] == '"' && !(n >= 2 && text[n - 2] == '\\'))
            text.erase(n - 1);
    }
    TrimSpaces(text);
    std::size_t w = 0;
    for (char c : text) {
        if (c == '\\')
            continue;
        if (upper && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        text[w++] = c;
    }
    text.resize(w);
}

// A character other than a digit stays at most twice in a row: "HELLLLO" becomes "HELLO", while
// "1000" keeps all its zeros.
void CollapseRepeats(std::string& text) {
    std::size_t w = 0;
    int run = 0;
    char previous = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        run = (i > 0 && c == previous) ? run + 1 : 1;
        previous = c;
        if (run <= 2 || IsDigit(c))
            text[w++] = c;
    }
    text.resize(w);
}

void FreeWords(WordList& words) {
    for (std::string& word : words)
        std::string().swap(word);
}

void SplitWords(WordList& words, const std::string& text) {
    for (std::string& word : words)
        word.clear(); // keeps the storage for the next text
    const std::size_t size = text.size();
    std::size_t i = 0;
    int filled = 0;
    while (filled < MAX_WORDS) {
        while (i < size && text[i] == ' ')
            ++i;
        if (i >= size)
            break;
        const std::size_t start = i;
        std::size_t end = text.find(' ', i);
        if (end == std::string::npos)
            end = size;
        // TWENTYFIVE is TWENTY and FIVE.
        for (const char* tens : TENS) {
            const std::size_t n = std::strlen(tens);
            // A run-on number is cut after its tens, so "TWENTYFIVE" ends after 6 characters and
            // FIVE starts the next round. A bare "TWENTY" is not longer than the prefix and stays
            // whole.
            if (end - start > n && text.compare(start, n, tens) == 0) {
                end = start + n;
                break;
            }
        }
        i = end;
        // Noise is judged without the leading markers, but a word that stays is stored with them
        // for RunWordLoop to read.
        std::size_t letters = start;
        while (letters < end && IsMarker(text[letters]))
            ++letters;
        const std::size_t length = end - letters;
        bool noise = false;
        for (const char* word : NOISE_WORDS)
            if (text.compare(letters, length, word) == 0) {
                noise = true;
                break;
            }
        if (noise) {
            // MOTHER IN LAW keeps its IN.
            const bool keep = text.compare(letters, length, "IN") == 0 &&
                              (text.compare(i, std::string::npos, " LAW") == 0 ||
                               text.compare(i, std::string::npos, " LAWS") == 0 ||
                               text.compare(i, std::string::npos, " DOOR") == 0 ||
                               text.compare(i, std::string::npos, " DOORS") == 0);
            // The rest of the text must be exactly one of these endings, so IN is dropped when
            // another word follows LAW or DOOR.
            if (!keep)
                continue;
        }
        words[static_cast<std::size_t>(filled++)].assign(text, start, end - start);
    }
}

bool IsNoiseWord(const char* word) {
    if (!word)
        return false;
    const char* letters = SkipMarkers(word);
    for (const char* noise : NOISE_WORDS)
        if (std::strcmp(letters, noise) == 0)
            return true;
    return false;
}

bool HasMarker(const char* word, char marker) {
    if (!word)
        return false;
    for (const char* p = word; IsMarker(*p); ++p)
        if (*p == marker)
            return true;
    return false;
}

const char* SkipMarkers(const char* word) {
    if (!word)
        return nullptr;
    while (IsMarker(*word))
        ++word;
    return word;
}

const char* WordAt(const WordList& words, int i) {
    if (i < 0 || i >= MAX_WORDS || words[static_cast<std::size_t>(i)].empty())
        return nullptr;
    // The pointer leads into the list itself and is good only until that entry changes.
    return words[static_cast<std::size_t>(i)].c_str();
}

namespace {

// "&" is in neither punctuation set and turns into a space at the end, so "ROCK&ROLL" splits into
// two words. Stripping comes before trimming, since a hyphen at either end leaves a space behind.
void CleanUp(const char* punctuation, std::string& text) {
    StripPunctuation(punctuation, text);
    NormalizeText(text, true);
    CollapseRepeats(text);
    for (char& c : text)
        if (c == '&')
            c = ' ';
}

} // namespace

PreparedGuess::PreparedGuess(const char* guess) {
    _key.reserve(BUFFER_SIZE);
    _alternative.reserve(BUFFER_SIZE);
    CopyInto(_whole, guess ? guess : "");
    _wholeNumeric = IsNumericWord(_whole.c_str());
    // The guess is cleaned the same way for every alternative of every key.
    std::string words = _whole;
    CleanUp(GUESS_PUNCTUATION, words);
    // _guess refers to _words, so it sees the words filled in here; they must stay unchanged
    // afterwards, since its cache is kept by position.
    SplitWords(_words, words);
}

int PreparedGuess::Match(const char* key, bool fuzzy) {
    if (!key)
        return 0;
    try {
        CopyInto(_key, key);
        // A key that is a clock time also matches the time said in words.
        if (fuzzy && _key.find(':') != std::string::npos && IsNumericWord(_key.c_str()) && !_wholeNumeric) {
            const std::string time = TimeToWords(_key.c_str());
            // Key "3:30" becomes "3:30| THREE THIRTY", so the spoken form is one more alternative,
            // tried last. A time that gives no words adds an empty alternative, which scores 0.
            AppendInto(_key, "| " + time);
        }
        std::size_t start = 0;
        for (;;) {
            // The cut is made before cleaning, because CleanUp strips "/" and "|" from a key as
            // punctuation.
            const std::size_t separator = _key.find_first_of("/|", start);
            _alternative.assign(_key, start, separator == std::string::npos ? std::string::npos : separator - start);
            CleanUp(KEY_PUNCTUATION, _alternative);
            SplitWords(_keyWords, _alternative);
            const int score = RunWordLoop(_keyWords, _guess, fuzzy);
            // The first alternative that matches decides the score; later ones are not tried for a
            // better one.
            if (score > 0 || separator == std::string::npos)
                return score;
            start = separator + 1;
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int MatchAnswer(const char* key, const char* guess, bool fuzzy) {
    if (!key || !guess)
        return 0;
    try {
        // The constructor allocates outside the try block of Match, so this function needs its
        // own.
        PreparedGuess prepared(guess);
        return prepared.Match(key, fuzzy);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

} // namespace AnswerMatch
