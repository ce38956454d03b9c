// The cascade that compares one key word with the guess at one position, and the loose
// word comparisons the number parser and the synonym stage share.

#include "game/AnswerMatcher.h"
#include "game/MatchVocabulary.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace AnswerMatch {

using namespace MatchVocabulary;

namespace {

bool Empty(const char* s) { return !s || !*s; }

bool EndsWith(const char* word, std::size_t n, const char* ending, std::size_t e) {
    if (n < e)
        return false;
    for (std::size_t i = 0; i < e; ++i) // endings are a few letters: no call for them
        if (word[n - e + i] != ending[i])
            return false;
    return true;
}

std::size_t CommonPrefix(const char* a, std::size_t la, const char* b, std::size_t lb) {
    const std::size_t n = std::min(la, lb);
    std::size_t i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

bool IsDoubledLetter(char c) { return c && std::strchr(DOUBLED_LETTERS, c); }

// The lengths of the word endings, measured once.
struct EndingTable {
    std::size_t lengths[WORD_ENDING_COUNT];
    EndingTable() {
        for (int i = 0; i < WORD_ENDING_COUNT; ++i)
            lengths[i] = std::strlen(WORD_ENDINGS[i]);
    }
};
const EndingTable& Endings() {
    static const EndingTable table;
    return table;
}

} // namespace

int MatchPlural(const char* a, const char* b) {
    if (Empty(a) || Empty(b))
        return 0;
    const std::size_t la = std::strlen(a);
    const std::size_t lb = std::strlen(b);
    const std::size_t common = CommonPrefix(a, la, b, lb);
    if (la == lb && common == la)
        return 100;
    // Each rule below leaves both words equal up to at most 4 letters at their ends.
    if (common + 4 < std::max(la, lb))
        return 0;

    // What is left of a word and a cut other word are equal when they have the same length
    // and both lie within the common prefix.
    static const char* const MAN_ENDINGS[] = {"MAN", "MEN", "MANS", "MENS"};
    std::size_t manA = 0;
    std::size_t manB = 0;
    bool hasA = false;
    bool hasB = false;
    for (const char* e : MAN_ENDINGS) {
        const std::size_t n = std::strlen(e);
        if (!hasA && EndsWith(a, la, e, n)) {
            hasA = true;
            manA = n;
        }
        if (!hasB && EndsWith(b, lb, e, n)) {
            hasB = true;
            manB = n;
        }
    }
    if (hasA && hasB && la - manA == lb - manB && la - manA <= common)
        return 90;

    static const char* const ENDINGS[] = {"", "IES", "SES", "ES", "S", "Y"};
    static const std::size_t ENDING_LENGTHS[] = {0, 3, 3, 2, 1, 1};
    for (int i = 0; i < 6; ++i) {
        const std::size_t ea = ENDING_LENGTHS[i];
        if (ea && !(la > ea && EndsWith(a, la, ENDINGS[i], ea)))
            continue;
        const std::size_t restA = la - ea;
        for (int j = 0; j < 6; ++j) {
            const std::size_t eb = ENDING_LENGTHS[j];
            if (!ea && !eb)
                continue;
            if (eb && !(lb > eb && EndsWith(b, lb, ENDINGS[j], eb)))
                continue;
            if (restA + eb == lb && restA <= common)
                return 90;
        }
    }
    return 0;
}

int RemoveEndings(const char* a, const char* b) {
    if (Empty(a) || Empty(b))
        return 0;
    const std::size_t la = std::strlen(a);
    const std::size_t lb = std::strlen(b);
    const std::size_t common = CommonPrefix(a, la, b, lb);
    // A match keeps a common stem of at least 3 letters that lacks at most 7 of either word.
    if (common < 3 || common + 7 < std::max(la, lb))
        return 0;
    const EndingTable& endings = Endings();
    // Stems of b, once: their lengths, and whether each ends in a doubled consonant.
    std::size_t stemB[WORD_ENDING_COUNT];
    bool doubledB[WORD_ENDING_COUNT];
    int countB = 0;
    for (int f = 0; f < WORD_ENDING_COUNT; ++f) {
        const std::size_t n = endings.lengths[f];
        if (!EndsWith(b, lb, WORD_ENDINGS[f], n) || lb - n < 3)
            continue;
        const std::size_t B = lb - n;
        stemB[countB] = B;
        doubledB[countB] = B > 3 && b[B - 1] == b[B - 2] && IsDoubledLetter(b[B - 1]);
        ++countB;
    }
    for (int e = 0; e < WORD_ENDING_COUNT; ++e) {
        const std::size_t n = endings.lengths[e];
        if (!EndsWith(a, la, WORD_ENDINGS[e], n) || la - n < 3)
            continue;
        const std::size_t A = la - n;
        // A equals b, or A is b with a doubled last consonant.
        if (A == lb && lb <= common)
            return 85;
        if (A - 1 == lb && A > 3 && a[A - 1] == a[A - 2] && IsDoubledLetter(a[A - 1]) && lb <= common)
            return 85;
        for (int f = 0; f < countB; ++f) {
            const std::size_t B = stemB[f];
            if (B == A && A <= common)
                return 85;
            if (doubledB[f] && B - 1 == A && A <= common)
                return 85;
        }
    }
    return 0;
}

namespace {

struct AbbreviationLengths {
    std::size_t shortForm[ABBREVIATION_COUNT];
    std::size_t longForm[ABBREVIATION_COUNT];
    AbbreviationLengths() {
        for (int i = 0; i < ABBREVIATION_COUNT; ++i) {
            shortForm[i] = std::strlen(ABBREVIATIONS[i].shortForm);
            longForm[i] = std::strlen(ABBREVIATIONS[i].longForm);
        }
    }
};

} // namespace

int MatchAbbreviation(const char* a, const char* b) {
    if (!a || !b)
        return 0;
    static const AbbreviationLengths lengths;
    const char* dotA = std::strrchr(a, '.');
    const char* dotB = std::strrchr(b, '.');
    const std::size_t la = dotA ? static_cast<std::size_t>(dotA - a) : std::strlen(a);
    const std::size_t lb = dotB ? static_cast<std::size_t>(dotB - b) : std::strlen(b);
    for (int i = 0; i < ABBREVIATION_COUNT; ++i) {
        const Abbreviation& pair = ABBREVIATIONS[i];
        const std::size_t ls = lengths.shortForm[i];
        const std::size_t ll = lengths.longForm[i];
        if ((la == ls && lb == ll && std::memcmp(a, pair.shortForm, ls) == 0 && std::memcmp(b, pair.longForm, ll) == 0) ||
            (la == ll && lb == ls && std::memcmp(a, pair.longForm, ll) == 0 && std::memcmp(b, pair.shortForm, ls) == 0))
            return 80;
    }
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

int BoundedDistance(const char* a, std::size_t la, const char* b, std::size_t lb, int limit) {
    const int over = limit + 1;
    if (limit < 0 || (la > lb ? la - lb : lb - la) > static_cast<std::size_t>(limit))
        return over;
    if (la == 0 || lb == 0)
        return static_cast<int>(la + lb);
    // Only the cells within limit of the diagonal can stay within limit; the rest count as over.
    int local[2 * (WORK_TEXT_SIZE + 1)];
    std::vector<int> heap;
    if (lb > WORK_TEXT_SIZE)
        heap.resize(2 * (lb + 1));
    int* prev = heap.empty() ? local : heap.data();
    int* cur = prev + lb + 1;
    const std::size_t band = static_cast<std::size_t>(limit);
    for (std::size_t j = 0; j <= lb; ++j)
        prev[j] = j <= band ? static_cast<int>(j) : over;
    for (std::size_t i = 1; i <= la; ++i) {
        const std::size_t lo = i > band ? i - band : 1;
        const std::size_t hi = std::min(lb, i + band);
        cur[lo - 1] = lo == 1 && i <= band ? static_cast<int>(i) : over;
        int best = cur[lo - 1];
        for (std::size_t j = lo; j <= hi; ++j) {
            int v = prev[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            v = std::min(v, prev[j] + 1);
            v = std::min(v, cur[j - 1] + 1);
            cur[j] = std::min(v, over);
            best = std::min(best, cur[j]);
        }
        if (hi < lb)
            cur[hi + 1] = over;
        if (best >= over)
            return over;
        std::swap(prev, cur);
    }
    return std::min(prev[lb], over);
}

namespace {

bool TypoPossible(std::size_t la, std::size_t lb) { return la > 3 && lb > 3 && (la > lb ? la - lb : lb - la) <= 1; }

} // namespace

bool WordsSimilar(const char* a, const char* b) {
    if (!a || !b)
        return false;
    return WordsSimilar(a, std::strlen(a), b, std::strlen(b));
}

bool WordsSimilar(const char* a, std::size_t la, const char* b, std::size_t lb) {
    const bool shortWord = la <= 3 || lb <= 3;
    if (la && lb) {
        // Every test but the typo's keeps the first letter and at most 7 letters of length.
        if (a[0] != b[0])
            return TypoPossible(la, lb) && MatchTypo(a, b) > 0;
        const std::size_t diff = la > lb ? la - lb : lb - la;
        if (diff > 7)
            return false;
        // What each test needs of the common beginning (see the stages); without any, only
        // the typo test is left.
        const std::size_t common = CommonPrefix(a, la, b, lb);
        const std::size_t longest = std::max(la, lb);
        if (common == la && la == lb)
            return true;
        const bool ordinal = common == std::min(la, lb) && diff == 2;
        const bool plural = common + 4 >= longest;
        const bool endings = common >= 3 && common + 7 >= longest;
        if (!ordinal && !plural && !endings)
            return !shortWord && MatchTypo(a, b) > 0;
    }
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

// The synonym phrases split into words once, with their groups, and an index of the phrases
// by their first word for the exact comparison on the key side.
struct PhraseTable {
    std::vector<WordList> words;            // per table entry; empty for a group's end
    std::vector<int> lengths;               // words per entry
    std::vector<int> groups;                // group per entry, -1 for a group's end
    std::vector<std::size_t> firstLengths;  // letters of each entry's first word
    std::vector<std::pair<std::string, int>> byFirstWord; // sorted by word, then entry
    PhraseTable()
        : words(SYNONYM_ENTRY_COUNT), lengths(SYNONYM_ENTRY_COUNT), groups(SYNONYM_ENTRY_COUNT),
          firstLengths(SYNONYM_ENTRY_COUNT) {
        int group = 0;
        for (int i = 0; i < SYNONYM_ENTRY_COUNT; ++i) {
            const std::size_t at = static_cast<std::size_t>(i);
            if (!SYNONYMS[i] || !*SYNONYMS[i]) {
                groups[at] = -1;
                ++group;
                continue;
            }
            groups[at] = group;
            SplitWords(words[at], SYNONYMS[i]);
            int n = 0;
            while (n < MAX_WORDS && WordAt(words[at], n))
                ++n;
            lengths[at] = n;
            if (n > 0) {
                byFirstWord.emplace_back(words[at][0], i);
                firstLengths[at] = words[at][0].size();
            }
        }
        std::sort(byFirstWord.begin(), byFirstWord.end());
    }
};

const PhraseTable& Phrases() {
    static const PhraseTable table;
    return table;
}

} // namespace

int GuessWords::PhraseLength(int group, int pos) {
    if (group < 0 || group >= SYNONYM_GROUP_COUNT || pos < 0 || pos >= MAX_WORDS)
        return 0;
    const std::size_t at = static_cast<std::size_t>(pos);
    if (!_phrasesDone[at]) {
        // Every group's first phrase that matches loosely here, found in one walk of the table.
        std::array<unsigned char, SYNONYM_GROUP_COUNT>& found = _phraseLengths[at];
        found.fill(0);
        const PhraseTable& table = Phrases();
        if (const char* word = WordAt(_words, pos)) {
            const char* letters = SkipMarkers(word);
            const std::size_t length = std::strlen(letters);
            for (int i = 0; i < SYNONYM_ENTRY_COUNT; ++i) {
                const std::size_t at = static_cast<std::size_t>(i);
                const int g = table.groups[at];
                if (g < 0 || found[static_cast<std::size_t>(g)] || table.lengths[at] == 0)
                    continue;
                // The first word decides most phrases; only then the whole phrase.
                const WordList& phrase = table.words[at];
                if (!WordsSimilar(letters, length, phrase[0].c_str(), table.firstLengths[at]))
                    continue;
                int p = pos;
                if (MatchPhrase(_words, phrase, p, 0, true))
                    found[static_cast<std::size_t>(g)] = static_cast<unsigned char>(p - pos);
            }
        }
        _phrasesDone[at] = true;
    }
    return _phraseLengths[at][static_cast<std::size_t>(group)];
}

int MatchSynonyms(const WordList& keyWords, GuessWords& guess, int& keyPos, int& guessPos) {
    const char* word = WordAt(keyWords, keyPos);
    if (!word)
        return 0;
    const PhraseTable& table = Phrases();
    const char* letters = SkipMarkers(word);
    // The key side compares exactly, so only the phrases that begin with its word can match;
    // they come in table order, and the first group in which both sides match gives the result.
    auto it = std::lower_bound(table.byFirstWord.begin(), table.byFirstWord.end(), letters,
                               [](const std::pair<std::string, int>& entry, const char* w) {
                                   return std::strcmp(entry.first.c_str(), w) < 0;
                               });
    int lastGroup = -1;
    for (; it != table.byFirstWord.end() && it->first == letters; ++it) {
        const std::size_t i = static_cast<std::size_t>(it->second);
        const int g = table.groups[i];
        if (g == lastGroup)
            continue; // the key side counts only its group's first phrase
        int k = keyPos;
        if (!MatchPhrase(keyWords, table.words[i], k, 0, false))
            continue;
        lastGroup = g;
        const int matched = guess.PhraseLength(g, guessPos);
        if (matched > 0) {
            keyPos = k;
            guessPos += matched;
            return 90;
        }
    }
    return 0;
}

int MatchSynonyms(const WordList& keyWords, const WordList& guessWords, int& keyPos, int& guessPos) {
    GuessWords guess(guessWords);
    return MatchSynonyms(keyWords, guess, keyPos, guessPos);
}

namespace {

// A word or a joined pair, cut at the working size.
struct WorkText {
    char text[WORK_TEXT_SIZE + 1];
    std::size_t size = 0;
    void Assign(const char* s) {
        size = 0;
        Append(s);
    }
    void Append(const char* s) {
        while (s && *s && size < WORK_TEXT_SIZE)
            text[size++] = *s++;
        text[size] = '\0';
    }
    bool operator==(const WorkText& other) const {
        return size == other.size && std::memcmp(text, other.text, size) == 0;
    }
};

// The stages that read the word lists from the entry positions give the same answer on every
// run of the cascade, so each runs at most once per MatchWord.
struct ListStage {
    bool done = false;
    int result = 0;
    int keyPos = 0;
    int guessPos = 0;
};

// One run of the stages on K and G. Stop means the numeric key word ended the cascade.
int RunCascade(const WorkText& K, const WorkText& G, const WordList& keyWords, GuessWords& guess, int entryKey,
               int entryGuess, int& keyPos, int& guessPos, int flags, bool& stop, ListStage& numbers,
               ListStage& synonyms) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    int result = 0;
    if (K.size && G.size && digit(K.text[0]) && digit(G.text[0]) && (result = MatchOrdinalSuffix(K.text, G.text)) > 0)
        return result;
    if ((flags & STAGE_ABBREVIATION) && (result = MatchAbbreviation(K.text, G.text)) > 0)
        return result;
    if (!numbers.done) {
        numbers.done = true;
        numbers.keyPos = entryKey;
        numbers.guessPos = entryGuess;
        numbers.result = MatchNumberPhrase(keyWords, guess.Words(), numbers.keyPos, numbers.guessPos);
    }
    if (numbers.result > 0) {
        keyPos = numbers.keyPos;
        guessPos = numbers.guessPos;
        return numbers.result;
    }
    if (IsNumericWord(K.text)) {
        stop = true;
        return NumericStrcmp(K.text, G.text);
    }
    if ((flags & STAGE_PLURAL) && (result = MatchPlural(K.text, G.text)) > 0)
        return result;
    if ((flags & STAGE_ENDINGS) && (result = RemoveEndings(K.text, G.text)) > 0)
        return result;
    if (flags & STAGE_SYNONYMS) {
        if (!synonyms.done) {
            synonyms.done = true;
            synonyms.keyPos = entryKey;
            synonyms.guessPos = entryGuess;
            synonyms.result = MatchSynonyms(keyWords, guess, synonyms.keyPos, synonyms.guessPos);
        }
        if (synonyms.result > 0) {
            keyPos = synonyms.keyPos;
            guessPos = synonyms.guessPos;
            return synonyms.result;
        }
    }
    if ((flags & STAGE_TYPO) && G.size > 3 && (result = MatchTypo(K.text, G.text)) > 0)
        return result;
    if (G.size >= 7 || K.size >= 7) {
        const int longest = static_cast<int>(std::max(G.size, K.size));
        // Past a distance of 80 the score would not be a score any more.
        const int limit = std::min(longest * 34 / 100, 79);
        const int distance = BoundedDistance(G.text, G.size, K.text, K.size, limit);
        if (distance <= limit)
            return 80 - distance;
    }
    return 0;
}

} // namespace

int MatchWord(const WordList& keyWords, const WordList& guessWords, int& keyPos, int& guessPos, int flags) {
    GuessWords guess(guessWords);
    return MatchWord(keyWords, guess, keyPos, guessPos, flags);
}

int MatchWord(const WordList& keyWords, GuessWords& guess, int& keyPos, int& guessPos, int flags) {
    const WordList& guessWords = guess.Words();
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

    WorkText K;
    WorkText G;
    K.Assign(SkipMarkers(kw));
    G.Assign(gw);
    if (K == G)
        return 100;

    ListStage numbers;
    ListStage synonyms;
    bool keyJoinTried = false;
    bool guessJoinTried = false;
    bool bothTried = false;
    bool keyJoined = false;
    for (;;) {
        bool stop = false;
        const int result =
            RunCascade(K, G, keyWords, guess, entryKey, entryGuess, keyPos, guessPos, flags, stop, numbers, synonyms);
        if (result > 0)
            return result;
        if (stop)
            break;

        // Nothing recognised the pair: BASE BALL against BASEBALL, and the other way round.
        if (!keyJoinTried) {
            keyJoinTried = true;
            if (const char* next = WordAt(keyWords, keyPos)) {
                ++keyPos;
                K.Append(SkipMarkers(next));
                keyJoined = true;
                if (K == G)
                    return 100;
                continue;
            }
        }
        if (!guessJoinTried) {
            guessJoinTried = true;
            if (const char* next = WordAt(guessWords, guessPos)) {
                K.Assign(SkipMarkers(kw));
                if (keyJoined) {
                    --keyPos;
                    keyJoined = false;
                }
                ++guessPos;
                G.Append(next);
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
                K.Append(SkipMarkers(nextKey));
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
