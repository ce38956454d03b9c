#include "comm/CussFilter.h"

#include "comm/Log.h"
#include "framework/core/Clock.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <sstream>

namespace {

// The characters a text holds (folded to 7 bits): a pattern needing one the text lacks cannot
// match, which spares most of the searches for every word of a line.
struct CharSet {
    uint64_t bits[2] = {0, 0};
    void Add(unsigned char c) {
        c &= 127;
        bits[c >> 6] |= uint64_t(1) << (c & 63);
    }
    void Add(const std::string& text) {
        for (char c : text)
            Add(static_cast<unsigned char>(c));
    }
    bool Holds(const CharSet& need) const {
        return (need.bits[0] & ~bits[0]) == 0 && (need.bits[1] & ~bits[1]) == 0;
    }
};

CharSet SetOf(const std::string& text) {
    CharSet set;
    set.Add(text);
    return set;
}

} // namespace

// "*" stands for any run of characters; the lists use five forms of it.
struct CussFilter::Pattern {
    enum Form { EXACT, PREFIX, SUFFIX, CONTAINS, TWO_PART };
    Form form = EXACT;
    std::string text;                // as written, lower case
    std::vector<std::string> pieces; // the runs between "*"s, empty ones left out
    CharSet need;                    // every character of the pieces
};

struct CussFilter::Lists {
    std::vector<Pattern> sites;
    std::vector<Pattern> words;
};

const char* CussFilter::CUSS_LETTERS = "!@#$%^~&*";
const char* CussFilter::LISTS_FILE = "cfg/cussfilter.txt";

namespace {

std::mutex g_listsMutex;
bool g_loaded = false;

unsigned char Lower(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

std::string Lowered(const std::string& text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(Lower(static_cast<unsigned char>(c)));
    return out;
}

bool IsVowel(unsigned char c) {
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u';
}

} // namespace

bool CussFilter::IsText(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '$';
}

bool CussFilter::BeginsWith(const std::string& text, const std::string& prefix, size_t from) {
    return text.size() - from >= prefix.size() && text.compare(from, prefix.size(), prefix) == 0;
}

bool CussFilter::EndsWith(const std::string& text, const std::string& suffix, size_t from) {
    return text.size() - from >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string CussFilter::Grumble(size_t n) {
    std::string out(n, '!');
    for (char& c : out)
        c = CUSS_LETTERS[fw::Rand() % 4];
    return out;
}

std::string CussFilter::GetToken(const std::string& text, bool& isWord, int pos) {
    if (pos < 0 || static_cast<size_t>(pos) >= text.size()) {
        isWord = false;
        return std::string();
    }
    const size_t start = static_cast<size_t>(pos);
    isWord = IsText(static_cast<unsigned char>(text[start]));
    size_t end = start + 1;
    while (end < text.size() && IsText(static_cast<unsigned char>(text[end])) == isWord)
        ++end;
    return text.substr(start, end - start);
}

int CussFilter::MatchesGlob(const Pattern& pattern, const std::string& text, int start) {
    if (pattern.text.empty() || start < 0 || static_cast<size_t>(start) > text.size())
        return -1;
    const size_t from = static_cast<size_t>(start);
    switch (pattern.form) {
    case Pattern::EXACT:
        return text.size() - from == pattern.text.size() &&
                       text.compare(from, std::string::npos, pattern.text) == 0
                   ? start
                   : -1;
    case Pattern::PREFIX:
        return BeginsWith(text, pattern.pieces[0], from) ? start : -1;
    case Pattern::SUFFIX:
        return EndsWith(text, pattern.pieces[0], from)
                   ? static_cast<int>(text.size() - pattern.pieces[0].size())
                   : -1;
    case Pattern::CONTAINS: {
        const size_t at = text.find(pattern.pieces[0], from);
        return at == std::string::npos ? -1 : static_cast<int>(at);
    }
    case Pattern::TWO_PART: {
        const std::string& a = pattern.pieces[0];
        const std::string& b = pattern.pieces[1];
        const size_t atA = text.find(a, from);
        if (atA == std::string::npos)
            return -1;
        const size_t atB = text.rfind(b);
        if (atB == std::string::npos || atB < from || atB < atA + a.size())
            return -1;
        return static_cast<int>(atA);
    }
    }
    return -1;
}

void CussFilter::PieceHits(const std::string& text, const Pattern& pattern,
                           std::vector<std::pair<size_t, size_t>>& hits) {
    // Each later piece is searched from where the previous one was found, not from its end;
    // the symbols written there cannot be taken for letters of a later piece.
    std::string work(text);
    size_t from = 0;
    for (const std::string& piece : pattern.pieces) {
        const size_t at = work.find(piece, from);
        if (at == std::string::npos)
            break;
        hits.emplace_back(at, piece.size());
        work.replace(at, piece.size(), piece.size(), '\x01');
        from = at;
    }
}

std::string CussFilter::FilterWord(const std::string& text, const Pattern& pattern) {
    std::vector<std::pair<size_t, size_t>> hits;
    PieceHits(text, pattern, hits);
    std::string out(text);
    for (const auto& hit : hits)
        out.replace(hit.first, hit.second, Grumble(hit.second));
    return out;
}

namespace {

std::shared_ptr<const void>& ListsSlot() {
    static std::shared_ptr<const void> slot;
    return slot;
}

} // namespace

void CussFilter::Install(std::shared_ptr<const Lists> lists) {
    std::lock_guard<std::mutex> lock(g_listsMutex);
    ListsSlot() = std::move(lists);
    g_loaded = true;
}

std::shared_ptr<const CussFilter::Lists> CussFilter::CurrentLists() {
    {
        std::lock_guard<std::mutex> lock(g_listsMutex);
        if (g_loaded)
            return std::static_pointer_cast<const Lists>(ListsSlot());
    }
    if (!LoadLists(LISTS_FILE)) {
        // Without lists nothing is censored; say so once, not for every line.
        std::lock_guard<std::mutex> lock(g_listsMutex);
        if (!g_loaded) {
            ListsSlot() = std::make_shared<const Lists>();
            g_loaded = true;
        }
    }
    std::lock_guard<std::mutex> lock(g_listsMutex);
    return std::static_pointer_cast<const Lists>(ListsSlot());
}

bool CussFilter::LoadLists(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::error("Chat filter lists not found: " + path);
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return LoadListsText(text.str(), path);
}

bool CussFilter::LoadListsText(const std::string& text, const std::string& origin) {
    auto lists = std::make_shared<Lists>();
    std::vector<Pattern>* section = nullptr;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        line.erase(0, first);
        if (line == "[sites]") {
            section = &lists->sites;
            continue;
        }
        if (line == "[words]") {
            section = &lists->words;
            continue;
        }
        const std::string where = origin + " line " + std::to_string(number) + ": ";
        if (section == nullptr) {
            Log::error("Chat filter pattern outside [sites] or [words] skipped, " + where + line);
            continue;
        }
        Pattern pattern;
        pattern.text = Lowered(line);
        std::string piece;
        for (char c : pattern.text) {
            if (c == '*') {
                if (!piece.empty())
                    pattern.pieces.push_back(piece);
                piece.clear();
            } else {
                piece += c;
            }
        }
        if (!piece.empty())
            pattern.pieces.push_back(piece);
        for (const std::string& p : pattern.pieces)
            pattern.need.Add(p);
        const bool lead = pattern.text.front() == '*';
        const bool trail = pattern.text.size() > 1 && pattern.text.back() == '*';
        const size_t stars = static_cast<size_t>(std::count(pattern.text.begin(), pattern.text.end(), '*'));
        const bool control =
            std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
        bool known = true;
        if (control)
            known = false;
        else if (stars == 0)
            pattern.form = Pattern::EXACT;
        else if (stars == 1 && trail && pattern.pieces.size() == 1)
            pattern.form = Pattern::PREFIX;
        else if (stars == 1 && lead && pattern.pieces.size() == 1)
            pattern.form = Pattern::SUFFIX;
        else if (stars == 2 && lead && trail && pattern.pieces.size() == 1)
            pattern.form = Pattern::CONTAINS;
        else if (stars == 3 && lead && trail && pattern.pieces.size() == 2)
            pattern.form = Pattern::TWO_PART;
        else
            known = false;
        if (!known) {
            Log::error("Chat filter pattern of an unknown form skipped, " + where + line);
            continue;
        }
        // Site names are tested on single words, so anything but letters would never match.
        if (section == &lists->sites &&
            std::any_of(pattern.text.begin(), pattern.text.end(),
                        [](char c) { return c != '*' && !IsText(static_cast<unsigned char>(c)); })) {
            Log::error("Chat filter site name that no word can hold skipped, " + where + line);
            continue;
        }
        section->push_back(std::move(pattern));
    }
    Install(std::move(lists));
    return true;
}

std::string CussFilter::FilterMsg(const std::string& message, bool wordFilter) {
    const std::shared_ptr<const Lists> lists = CurrentLists();
    std::string out(message);
    std::vector<std::pair<size_t, size_t>> hits;
    size_t pos = 0;
    while (pos < message.size()) {
        bool isWord = false;
        const std::string w1 = GetToken(message, isWord, static_cast<int>(pos));
        if (!isWord) {
            pos += w1.size();
            continue;
        }
        const size_t p = pos;
        bool sepIsWord = false;
        bool nextIsWord = false;
        const std::string sep = GetToken(message, sepIsWord, static_cast<int>(p + w1.size()));
        const std::string next = GetToken(message, nextIsWord, static_cast<int>(p + w1.size() + sep.size()));
        std::string w = Lowered(w1);
        std::string j = Lowered(w1 + sep + next);
        CharSet wSet = SetOf(w);
        CharSet jSet = SetOf(j);

        // Other sites' names, whatever the flag: only the matched name becomes symbols, and
        // the word is done.
        bool site = false;
        for (const Pattern& pattern : lists->sites) {
            if (!wSet.Holds(pattern.need) || MatchesGlob(pattern, w, 0) < 0)
                continue;
            site = true;
            hits.clear();
            PieceHits(w, pattern, hits);
            for (const auto& hit : hits)
                out.replace(p + hit.first, hit.second, Grumble(hit.second));
        }
        if (site || !wordFilter) {
            pos = p + w1.size();
            continue;
        }

        bool wordHit = false;
        for (const Pattern& pattern : lists->words) {
            if (wSet.Holds(pattern.need) && MatchesGlob(pattern, w, 0) >= 0) {
                w = FilterWord(w, pattern);
                wSet = SetOf(w);
                wordHit = true;
            }
        }
        if (wordHit) {
            out.replace(p, w.size(), w);
            j.replace(0, w1.size(), w);
            jSet = SetOf(j);
        }

        bool pairHit = false;
        if (!sep.empty()) {
            for (const Pattern& pattern : lists->words) {
                if (jSet.Holds(pattern.need) && MatchesGlob(pattern, j, 0) >= 0) {
                    j = FilterWord(j, pattern);
                    jSet = SetOf(j);
                    pairHit = true;
                }
            }
        }
        if (pairHit) {
            out.replace(p, j.size(), j);
            pos = p + j.size(); // the following word was tested with this one
        } else {
            pos = p + w1.size();
        }
    }
    if (wordFilter)
        FilterStrippedMsg(out, *lists);
    return out;
}

void CussFilter::FilterStrippedMsg(std::string& text, const Lists& lists) {
    if (text.empty())
        return;
    // The letters alone, and where each came from; neighbours in the text form one word.
    std::string s;
    std::vector<size_t> from;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (IsText(c)) {
            s += static_cast<char>(Lower(c));
            from.push_back(i);
        }
    }
    if (s.empty())
        return;
    const size_t n = s.size();
    const size_t NONE = std::string::npos;

    // A match is censored when a word without a vowel starts at or after the start of the
    // word holding it (the walk over the following words stops at the first such word).
    // Symbols only ever replace letters, so words only lose vowels: the last vowel-less word
    // is kept up to date from per-word vowel counts instead of walking every time, which keeps
    // a long hostile line linear.
    std::vector<size_t> wordStart(n);
    std::vector<size_t> vowels(n, 0); // per word, at its start
    size_t lastVowelless = NONE;
    for (size_t i = 0; i < n; ++i) {
        wordStart[i] = (i > 0 && from[i - 1] + 1 == from[i]) ? wordStart[i - 1] : i;
        vowels[wordStart[i]] += IsVowel(static_cast<unsigned char>(s[i]));
    }
    for (size_t i = 0; i < n; ++i) {
        if (wordStart[i] == i && vowels[i] == 0)
            lastVowelless = i;
    }

    // Symbols only replace letters, so this stays a superset of what s holds.
    CharSet sSet = SetOf(s);
    sSet.Add(std::string(CUSS_LETTERS, 4));

    std::vector<std::pair<size_t, size_t>> hits;
    for (const Pattern& pattern : lists.words) {
        if ((pattern.form != Pattern::CONTAINS && pattern.form != Pattern::TWO_PART) ||
            !sSet.Holds(pattern.need))
            continue;
        const std::string& a = pattern.pieces[0];
        const bool twoPart = pattern.form == Pattern::TWO_PART;
        const std::string* b = twoPart ? &pattern.pieces[1] : nullptr;
        // Pieces holding symbols could find new text where symbols were written; those are
        // searched in full, the others from where the last search left off.
        const bool plainB = twoPart && b->find_first_of("!@#$") == std::string::npos;
        size_t lastB = twoPart ? s.rfind(*b) : NONE;
        size_t aFrom = 0; // no occurrence of the first piece starts before this
        size_t bLo = 1;   // [bLo, bHi): a stretch holding no second piece
        size_t bHi = 0;

        auto nextMatch = [&](size_t start) -> size_t {
            if (start > n)
                return NONE;
            const size_t atA = s.find(a, start);
            if (atA == NONE || !twoPart)
                return atA;
            const size_t atB = plainB ? lastB : s.rfind(*b);
            if (atB == NONE || atB < start || atB < atA + a.size())
                return NONE;
            return atA;
        };

        size_t m = nextMatch(0);
        while (m != NONE) {
            if (lastVowelless != NONE && lastVowelless >= wordStart[m]) {
                // What FilterWord gives for s and the pattern: the first piece's first
                // occurrence, then the second piece from there.
                hits.clear();
                const size_t atA = s.find(a, aFrom);
                if (atA != NONE) {
                    hits.emplace_back(atA, a.size());
                    if (twoPart) {
                        size_t atB = NONE;
                        const size_t start = atA + a.size();
                        if (!plainB) {
                            std::string work(s);
                            work.replace(atA, a.size(), a.size(), '\x01');
                            atB = work.find(*b, atA);
                        } else {
                            // Plain second pieces never appear anew, so a stretch once searched
                            // in vain stays empty of them.
                            atB = s.find(*b, start >= bLo && start <= bHi ? bHi : start);
                            bLo = start;
                            bHi = atB == NONE ? n : atB + b->size();
                        }
                        if (atB != NONE)
                            hits.emplace_back(atB, b->size());
                    }
                    for (const auto& hit : hits) {
                        const std::string symbols = Grumble(hit.second);
                        for (size_t k = 0; k < hit.second; ++k) {
                            const size_t at = hit.first + k;
                            if (IsVowel(static_cast<unsigned char>(s[at])) && --vowels[wordStart[at]] == 0 &&
                                (lastVowelless == NONE || wordStart[at] > lastVowelless))
                                lastVowelless = wordStart[at];
                            s[at] = symbols[k];
                            // A symbol is no lower-case letter: it goes back into the text.
                            text[from[at]] = symbols[k];
                        }
                        while (plainB && lastB != NONE && hit.first < lastB + b->size() &&
                               lastB < hit.first + hit.second)
                            lastB = lastB == 0 ? NONE : s.rfind(*b, lastB - 1);
                    }
                    // A new occurrence would have to overlap a changed character.
                    aFrom = atA + 1 >= a.size() ? atA + 1 - a.size() : 0;
                }
            }
            m = nextMatch(m + 1);
        }
    }
}
