// The cascade that compares one key word with the guess at one position, and the loose
// word comparisons the number parser and the synonym stage share.

#include "game/AnswerMatcher.h"
#include "game/MatchVocabulary.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace AnswerMatch {

using namespace MatchVocabulary;

namespace {

bool Empty(const char* s) { return !s || !*s; }

bool EndsWith(const std::string& word, const char* ending) {
    const std::size_t n = std::strlen(ending);
    return word.size() >= n && word.compare(word.size() - n, n, ending) == 0;
}

// A proper ending: the word is longer than it.
bool EndsWithProper(const std::string& word, const char* ending) {
    return word.size() > std::strlen(ending) && EndsWith(word, ending);
}

std::string WorkText(const char* s) {
    std::string text(s ? s : "");
    if (text.size() > WORK_TEXT_SIZE)
        text.resize(WORK_TEXT_SIZE);
    return text;
}

void Append(std::string& text, const char* word) {
    text += word;
    if (text.size() > WORK_TEXT_SIZE)
        text.resize(WORK_TEXT_SIZE);
}

// RUNNING has lost ING and kept a doubled N: RUNN against RUN.
bool DoubledMatch(const std::string& longer, const std::string& shorter) {
    const std::size_t n = longer.size();
    return n - 1 == shorter.size() && n > 3 && longer[n - 1] == longer[n - 2] &&
           std::strchr(DOUBLED_LETTERS, longer[n - 1]) && longer.compare(0, n - 1, shorter) == 0;
}

} // namespace

int MatchPlural(const char* a, const char* b) {
    if (Empty(a) || Empty(b))
        return 0;
    const std::string wa(a);
    const std::string wb(b);
    if (wa == wb)
        return 100;

    static const char* const MAN_ENDINGS[] = {"MAN", "MEN", "MANS", "MENS"};
    const char* manA = nullptr;
    const char* manB = nullptr;
    for (const char* e : MAN_ENDINGS)
        if (!manA && EndsWith(wa, e))
            manA = e;
    for (const char* e : MAN_ENDINGS)
        if (!manB && EndsWith(wb, e))
            manB = e;
    if (manA && manB) {
        const std::size_t la = wa.size() - std::strlen(manA);
        const std::size_t lb = wb.size() - std::strlen(manB);
        if (la == lb && wa.compare(0, la, wb, 0, lb) == 0)
            return 90;
    }

    static const char* const ENDINGS[] = {"", "IES", "SES", "ES", "S", "Y"};
    for (const char* ea : ENDINGS) {
        if (*ea && !EndsWithProper(wa, ea))
            continue;
        const std::string restA = wa.substr(0, wa.size() - std::strlen(ea));
        for (const char* eb : ENDINGS) {
            if (!*ea && !*eb)
                continue;
            if (*eb && !EndsWithProper(wb, eb))
                continue;
            if (restA.size() + std::strlen(eb) == wb.size() && wb.compare(0, restA.size(), restA) == 0)
                return 90;
        }
    }
    return 0;
}

int RemoveEndings(const char* a, const char* b) {
    if (Empty(a) || Empty(b))
        return 0;
    const std::string wa(a);
    const std::string wb(b);
    for (const char* e : WORD_ENDINGS) {
        if (!EndsWith(wa, e))
            continue;
        const std::string A = wa.substr(0, wa.size() - std::strlen(e));
        if (A.size() < 3)
            continue;
        if (A == wb || DoubledMatch(A, wb))
            return 85;
        for (const char* f : WORD_ENDINGS) {
            if (!EndsWith(wb, f))
                continue;
            const std::string B = wb.substr(0, wb.size() - std::strlen(f));
            if (B.size() < 3)
                continue;
            if (B == A || DoubledMatch(B, A))
                return 85;
        }
    }
    return 0;
}

int MatchAbbreviation(const char* a, const char* b) {
    if (!a || !b)
        return 0;
    std::string wa(a);
    std::string wb(b);
    const std::size_t dotA = wa.rfind('.');
    if (dotA != std::string::npos)
        wa.resize(dotA);
    const std::size_t dotB = wb.rfind('.');
    if (dotB != std::string::npos)
        wb.resize(dotB);
    for (const Abbreviation& pair : ABBREVIATIONS)
        if ((wa == pair.shortForm && wb == pair.longForm) || (wa == pair.longForm && wb == pair.shortForm))
            return 80;
    return 0;
}

int MatchTypo(const char* a, const char* b) {
    if (!a || !b)
        return 0;
    const std::size_t la = std::strlen(a);
    const std::size_t lb = std::strlen(b);
    if ((la > lb ? la - lb : lb - la) > 1)
        return 0;
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (digit(a[0]) || digit(b[0]))
        return 0;
    if (la == lb) {
        std::size_t i = 0;
        while (i < la && a[i] == b[i])
            ++i;
        if (i == la)
            return 99;
        if (std::strcmp(a + i + 1, b + i + 1) == 0)
            return 90; // one letter wrong
        if (i + 1 < la && a[i] == b[i + 1] && b[i] == a[i + 1] && std::strcmp(a + i + 2, b + i + 2) == 0)
            return 90; // two neighbours exchanged
        return 0;
    }
    const char* longer = la > lb ? a : b;
    const char* shorter = la > lb ? b : a;
    std::size_t i = 0;
    while (shorter[i] && shorter[i] == longer[i])
        ++i;
    // One letter too many or missing: skip it in the longer word.
    return std::strcmp(shorter + i, longer + i + 1) == 0 ? 90 : 0;
}

int LevenshteinDistance(const char* a, const char* b) {
    const std::size_t la = a ? std::strlen(a) : 0;
    const std::size_t lb = b ? std::strlen(b) : 0;
    if (la == 0)
        return static_cast<int>(lb);
    if (lb == 0)
        return static_cast<int>(la);
    std::vector<int> table((la + 1) * (lb + 1));
    const auto at = [&table, lb](std::size_t i, std::size_t j) -> int& { return table[i * (lb + 1) + j]; };
    for (std::size_t i = 0; i <= la; ++i)
        at(i, 0) = static_cast<int>(i);
    for (std::size_t j = 0; j <= lb; ++j)
        at(0, j) = static_cast<int>(j);
    for (std::size_t i = 1; i <= la; ++i)
        for (std::size_t j = 1; j <= lb; ++j)
            at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + (a[i - 1] == b[j - 1] ? 0 : 1)});
    return at(la, lb);
}

bool WordsSimilar(const char* a, const char* b) {
    if (!a || !b)
        return false;
    const bool shortWord = std::strlen(a) <= 3 || std::strlen(b) <= 3;
    if (shortWord && std::strcmp(a, b) == 0)
        return true;
    if (MatchOrdinalSuffix(a, b) > 0 || MatchPlural(a, b) > 0 || RemoveEndings(a, b) > 0)
        return true;
    return !shortWord && MatchTypo(a, b) > 0;
}

int FindInWordTable(const char* const* table, int count, const char* word, bool loose) {
    if (!word || !table)
        return -1;
    for (int i = 0; i < count; ++i)
        if (std::strcmp(table[i], word) == 0 || (loose && WordsSimilar(table[i], word)))
            return i;
    return -1;
}

bool MatchPhrase(const WordList& words, const WordList& phraseWords, int& pos, int phrasePos, bool loose) {
    int matched = 0;
    for (int p = phrasePos; p >= 0 && p < MAX_WORDS && WordAt(phraseWords, p); ++p, ++matched) {
        const char* word = WordAt(words, pos + matched);
        if (!word)
            return false;
        const char* letters = SkipMarkers(word);
        const char* phraseWord = WordAt(phraseWords, p);
        if (loose ? !WordsSimilar(letters, phraseWord) : std::strcmp(letters, phraseWord) != 0)
            return false;
    }
    if (matched == 0)
        return false;
    pos += matched;
    return true;
}

namespace {

// The synonym phrases split into words once: the table is constant, so there is no need to
// split its 749 phrases again on every call.
const std::vector<WordList>& SynonymPhrases() {
    static const std::vector<WordList> phrases = [] {
        std::vector<WordList> split(SYNONYM_ENTRY_COUNT);
        for (int i = 0; i < SYNONYM_ENTRY_COUNT; ++i)
            if (SYNONYMS[i] && *SYNONYMS[i])
                SplitWords(split[static_cast<size_t>(i)], SYNONYMS[i]);
        return split;
    }();
    return phrases;
}

} // namespace

int MatchSynonyms(const WordList& keyWords, const WordList& guessWords, int& keyPos, int& guessPos) {
    const int keyStart = keyPos;
    const int guessStart = guessPos;
    bool keyFound = false;
    bool guessFound = false;
    const std::vector<WordList>& phrases = SynonymPhrases();
    for (int i = 0; i < SYNONYM_ENTRY_COUNT; ++i) {
        const char* entry = SYNONYMS[i];
        if (!entry || !*entry) {
            // A group ends: neither side's phrase counts for the next one.
            keyPos = keyStart;
            guessPos = guessStart;
            keyFound = guessFound = false;
            continue;
        }
        const WordList& phrase = phrases[static_cast<size_t>(i)];
        if (!keyFound && MatchPhrase(keyWords, phrase, keyPos, 0, false))
            keyFound = true;
        if (!guessFound && MatchPhrase(guessWords, phrase, guessPos, 0, true))
            guessFound = true;
        if (keyFound && guessFound)
            return 90;
    }
    keyPos = keyStart;
    guessPos = guessStart;
    return 0;
}

namespace {

// One run of the stages on K and G. Stop means the numeric key word ended the cascade.
int RunCascade(const std::string& K, const std::string& G, const WordList& keyWords, const WordList& guessWords,
               int entryKey, int entryGuess, int& keyPos, int& guessPos, int flags, bool& stop) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    int result = 0;
    if (!K.empty() && !G.empty() && digit(K[0]) && digit(G[0]) && (result = MatchOrdinalSuffix(K.c_str(), G.c_str())) > 0)
        return result;
    if ((flags & STAGE_ABBREVIATION) && (result = MatchAbbreviation(K.c_str(), G.c_str())) > 0)
        return result;
    {
        int k = entryKey;
        int g = entryGuess;
        if ((result = MatchNumberPhrase(keyWords, guessWords, k, g)) > 0) {
            keyPos = k;
            guessPos = g;
            return result;
        }
    }
    if (IsNumericWord(K.c_str())) {
        stop = true;
        return NumericStrcmp(K.c_str(), G.c_str());
    }
    if ((flags & STAGE_PLURAL) && (result = MatchPlural(K.c_str(), G.c_str())) > 0)
        return result;
    if ((flags & STAGE_ENDINGS) && (result = RemoveEndings(K.c_str(), G.c_str())) > 0)
        return result;
    if (flags & STAGE_SYNONYMS) {
        int k = entryKey;
        int g = entryGuess;
        if ((result = MatchSynonyms(keyWords, guessWords, k, g)) > 0) {
            keyPos = k;
            guessPos = g;
            return result;
        }
    }
    if ((flags & STAGE_TYPO) && G.size() > 3 && (result = MatchTypo(K.c_str(), G.c_str())) > 0)
        return result;
    if (G.size() >= 7 || K.size() >= 7) {
        const int longest = static_cast<int>(std::max(G.size(), K.size()));
        const int distance = LevenshteinDistance(G.c_str(), K.c_str());
        // Past a distance of 80 the score would not be a score any more.
        if (distance <= longest * 34 / 100 && distance < 80)
            return 80 - distance;
    }
    return 0;
}

} // namespace

int MatchWord(const WordList& keyWords, const WordList& guessWords, int& keyPos, int& guessPos, int flags) {
    const int entryKey = keyPos;
    const int entryGuess = guessPos;
    const char* kw = WordAt(keyWords, keyPos);
    const char* gw = WordAt(guessWords, guessPos);
    const bool optional = HasMarker(kw, '^');
    if (Empty(gw)) {
        if (optional) {
            ++keyPos;
            return 90;
        }
        return 0;
    }
    if (Empty(kw))
        return 0;
    ++keyPos;
    ++guessPos;
    if (std::strcmp(kw, "*") == 0)
        return 99;
    if (HasMarker(kw, '='))
        flags |= STAGE_SYNONYMS;

    std::string K;
    std::string G;
    try {
        K = WorkText(SkipMarkers(kw));
        G = WorkText(gw);
    } catch (const std::bad_alloc&) {
        keyPos = entryKey;
        guessPos = entryGuess;
        return 0;
    }
    if (K == G)
        return 100;

    bool keyJoinTried = false;
    bool guessJoinTried = false;
    bool bothTried = false;
    bool keyJoined = false;
    for (;;) {
        bool stop = false;
        const int result = RunCascade(K, G, keyWords, guessWords, entryKey, entryGuess, keyPos, guessPos, flags, stop);
        if (result > 0)
            return result;
        if (stop)
            break;

        // Nothing recognised the pair: BASE BALL against BASEBALL, and the other way round.
        if (!keyJoinTried) {
            keyJoinTried = true;
            if (const char* next = WordAt(keyWords, keyPos)) {
                ++keyPos;
                Append(K, SkipMarkers(next));
                keyJoined = true;
                if (K == G)
                    return 100;
                continue;
            }
        }
        if (!guessJoinTried) {
            guessJoinTried = true;
            if (const char* next = WordAt(guessWords, guessPos)) {
                K = WorkText(SkipMarkers(kw));
                if (keyJoined) {
                    --keyPos;
                    keyJoined = false;
                }
                ++guessPos;
                Append(G, next);
                if (K == G)
                    return 100;
                continue;
            }
        }
        if (!bothTried) {
            bothTried = true;
            const char* nextKey = WordAt(keyWords, keyPos);
            if (nextKey && WordAt(guessWords, guessPos)) {
                ++keyPos;
                Append(K, SkipMarkers(nextKey));
                if (K == G)
                    return 100;
                continue;
            }
        }
        keyPos = entryKey;
        guessPos = entryGuess;
        if (optional) {
            ++keyPos;
            return 90;
        }
        return 0;
    }
    keyPos = entryKey;
    guessPos = entryGuess;
    return 0;
}

} // namespace AnswerMatch
