// The chat filter against a plain, unoptimised transcription of its algorithm, on many random
// lines built from the lists' own pieces: both draw their symbols from the same seeded
// generator in the same order, so a line must come out byte for byte the same.
#include "comm/CussFilter.h"

#include "framework/core/Clock.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace plain {

bool IsText(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '$';
}

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return text;
}

// Makes one draw for each symbol, left to right. The number of draws matters as much as their
// order: one extra call would shift the symbols after it.
std::string Grumble(size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i)
        out += CussFilter::CUSS_LETTERS[fw::Rand() % 4];
    return out;
}

// Stars only separate, and empty pieces are dropped: "*silly*goose*" gives "silly" and "goose",
// "heck*" gives just "heck". MatchesGlob reads the first piece of a starred pattern unchecked, so
// such a pattern needs at least one other character.
std::vector<std::string> Pieces(const std::string& pattern) {
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : pattern) {
        if (c != '*') {
            piece += c;
            continue;
        }
        if (!piece.empty())
            pieces.push_back(piece);
        piece.clear();
    }
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

// The size test keeps a lone "*", whose one star is both front and back, from counting as framed.
bool Framed(const std::string& pattern) {
    return pattern.size() > 1 && pattern.front() == '*' && pattern.back() == '*';
}

// Only the five forms the lists use.
int MatchesGlob(const std::string& pattern, const std::string& text, int start) {
    if (pattern.empty() || start < 0 || static_cast<size_t>(start) > text.size())
        return -1;
    const std::string t = text.substr(static_cast<size_t>(start));
    const std::vector<std::string> pieces = Pieces(pattern);
    const bool lead = pattern.front() == '*';
    const bool trail = pattern.back() == '*';
    size_t at = std::string::npos;
    if (!lead && !trail) {
        at = t == pattern ? 0 : std::string::npos;
    } else if (!lead) {
        at = t.compare(0, pieces[0].size(), pieces[0]) == 0 ? 0 : std::string::npos;
    } else if (!trail) {
        if (t.size() >= pieces[0].size() && t.compare(t.size() - pieces[0].size(), pieces[0].size(), pieces[0]) == 0)
            at = t.size() - pieces[0].size();
    } else if (pieces.size() == 1) {
        at = t.find(pieces[0]);
    } else {
        // The first place of one piece and the last of the other leave the widest gap, so an
        // ordered pair without overlap is found if there is one. For "*ab*ba*", "abba" gives 0 and
        // 2 and matches; "aba" gives 0 and 1, which overlap, and fails.
        const size_t a = t.find(pieces[0]);
        const size_t b = t.rfind(pieces[1]);
        if (a != std::string::npos && b != std::string::npos && b >= a + pieces[0].size())
            at = a;
    }
    return at == std::string::npos ? -1 : start + static_cast<int>(at);
}

// Symbols written for one piece are never taken for letters of a later one.
std::string FilterWord(std::string text, const std::string& pattern) {
    // Pieces are looked up in the marked copy because a drawn "$" in the text itself could match a
    // pattern such as "*s$*". Both strings keep their length, so one offset serves both. If a
    // later piece is missing, the earlier ones stay replaced.
    std::string marked = text;
    size_t from = 0;
    for (const std::string& piece : Pieces(pattern)) {
        const size_t at = marked.find(piece, from);
        if (at == std::string::npos)
            break;
        marked.replace(at, piece.size(), piece.size(), '\x01');
        text.replace(at, piece.size(), Grumble(piece.size()));
        from = at;
    }
    return text;
}

std::string Token(const std::string& text, size_t pos, bool& isWord) {
    isWord = false;
    if (pos >= text.size())
        return std::string();
    isWord = IsText(static_cast<unsigned char>(text[pos]));
    size_t end = pos + 1;
    while (end < text.size() && IsText(static_cast<unsigned char>(text[end])) == isWord)
        ++end;
    return text.substr(pos, end - pos);
}

bool IsVowel(char c) {
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u';
}

// Finds words spelled out or split by separators. The letters are gathered lowered in s, with
// their places in from, and matched there; hits are written back through from. It runs on the
// already filtered line, where a drawn "$" counts as a letter but "!", "@" and "#" do not.
void Stripped(std::string& text, const std::vector<std::string>& words) {
    std::string s;
    std::vector<size_t> from;
    for (size_t i = 0; i < text.size(); ++i)
        if (IsText(static_cast<unsigned char>(text[i]))) {
            s += Lower(std::string(1, text[i]));
            from.push_back(i);
        }
    if (s.empty())
        return;
    const size_t n = s.size();
    auto joined = [&](size_t k) { return from[k] + 1 == from[k + 1]; };
    for (const std::string& pattern : words) {
        if (!Framed(pattern))
            continue;
        int m = MatchesGlob(pattern, s, 0);
        while (m >= 0) {
            // From the start of the word holding the match, words are tried in turn up to the end
            // of the line, and the first without a vowel allows the replacement. In "fra kit nth"
            // the letters hold "frak"; "fra" and "kit" have vowels, "nth" has none, so "frak" is
            // replaced.
            size_t i = static_cast<size_t>(m);
            while (i > 0 && joined(i - 1))
                --i;
            while (i < n) {
                size_t end = i;
                while (end + 1 < n && joined(end))
                    ++end;
                bool vowel = false;
                for (size_t k = i; k <= end; ++k)
                    vowel |= IsVowel(s[k]);
                if (!vowel) {
                    s = FilterWord(s, pattern);
                    break;
                }
                i = end + 1;
            }
            // Moving on by one letter makes the loop end even when the match was left in place.
            m = MatchesGlob(pattern, s, m + 1);
        }
        // Only characters outside a to z are copied back, so untouched letters keep their
        // capitals; an original "$" just overwrites itself.
        for (size_t k = 0; k < n; ++k)
            if (s[k] < 'a' || s[k] > 'z')
                text[from[k]] = s[k];
    }
}

// Words are read from message and changes go to out; replacements keep the length, so offsets
// agree. A word goes through the site patterns, then alone through the word patterns, then joined
// with its separator and the next word. The stripped pass comes last, over the whole line.
std::string FilterMsg(const std::string& message, bool flag, const std::vector<std::string>& sites,
                      const std::vector<std::string>& words) {
    std::string out = message;
    size_t pos = 0;
    while (pos < message.size()) {
        bool isWord = false;
        const std::string w1 = Token(message, pos, isWord);
        if (!isWord) {
            pos += w1.size();
            continue;
        }
        const size_t p = pos;
        bool ignored = false;
        const std::string sep = Token(message, p + w1.size(), ignored);
        const std::string next = Token(message, p + w1.size() + sep.size(), ignored);
        std::string w = Lower(w1);
        std::string j = Lower(w1 + sep + next);
        bool site = false;
        for (const std::string& pattern : sites) {
            if (MatchesGlob(pattern, w, 0) < 0)
                continue;
            site = true;
            const std::string marked = FilterWord(w, pattern);
            for (size_t k = 0; k < w.size(); ++k)
                if (marked[k] != w[k])
                    out[p + k] = marked[k];
        }
        pos = p + w1.size();
        if (site || !flag)
            continue;
        bool hit = false;
        for (const std::string& pattern : words)
            if (MatchesGlob(pattern, w, 0) >= 0) {
                w = FilterWord(w, pattern);
                hit = true;
            }
        // A hit writes back the whole lowered word, so "RumBum" becomes "rum" and three symbols.
        // The joined form takes over the same symbols, so both forms agree.
        if (hit) {
            out.replace(p, w.size(), w);
            j.replace(0, w.size(), w);
        }
        if (sep.empty())
            continue;
        hit = false;
        for (const std::string& pattern : words)
            if (MatchesGlob(pattern, j, 0) >= 0) {
                j = FilterWord(j, pattern);
                hit = true;
            }
        if (hit) {
            out.replace(p, j.size(), j);
            // The pair covered the next word too, so that word is skipped and never starts a pair
            // of its own.
            pos = p + j.size();
        }
    }
    if (flag)
        Stripped(out, words);
    return out;
}

} // namespace plain

struct Lists {
    std::string text;
    std::vector<std::string> sites, words;
};

// Patterns before the first section header are dropped. Lines must end in a bare newline, as a
// carriage return would stay in the pattern.
Lists Parse(const std::string& text) {
    Lists lists;
    lists.text = text;
    std::vector<std::string>* section = nullptr;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line == "[sites]" || line == "[words]")
            section = line == "[sites]" ? &lists.sites : &lists.words;
        else if (section)
            section->push_back(line);
    }
    return lists;
}

// Lines of pieces of the patterns, whole or spelled out, with vowels, "$", capitals,
// separators and high bytes between them.
std::string RandomLine(std::mt19937& rng, const std::vector<std::string>& pieces) {
    static const std::string noise = "aeiouxyz$tkn";
    static const std::vector<std::string> separators = {" ", " ", ".", ", ", "\xe9", "-", ""};
    // Plain remainders of mt19937, whose sequence the C++ standard fixes, give the same lines on
    // each platform. n must not be zero.
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    std::string line;
    const size_t parts = 1 + pick(8);
    for (size_t i = 0; i < parts; ++i) {
        std::string part;
        switch (pick(4)) {
        case 0:
        case 1:
            part = pieces[pick(pieces.size())];
            break;
        case 2: {
            const std::string piece = pieces[pick(pieces.size())];
            for (char c : piece)
                part += std::string(1, c) + separators[pick(4)];
            break;
        }
        default:
            for (size_t k = 1 + pick(4); k > 0; --k)
                part += noise[pick(noise.size())];
        }
        for (char& c : part)
            if (c >= 'a' && c <= 'z' && pick(5) == 0)
                c = static_cast<char>(c - 32);
        line += part + separators[pick(separators.size())];
    }
    return line;
}

// The filter runs on one thread, and TSan makes it many times slower: there a tenth of the
// lines is compared.
#if defined(__SANITIZE_THREAD__)
constexpr int LINE_SHARE = 10;
#else
constexpr int LINE_SHARE = 1;
#endif

void Compare(const Lists& lists, int lines) {
    lines /= LINE_SHARE;
    ASSERT_TRUE(CussFilter::LoadListsText(lists.text, "differential"));
    std::vector<std::string> pieces;
    for (const auto* list : {&lists.sites, &lists.words})
        for (const std::string& pattern : *list)
            for (const std::string& piece : plain::Pieces(pattern))
                pieces.push_back(piece);
    std::mt19937 rng(20261227);
    int censored = 0;
    for (int i = 0; i < lines; ++i) {
        const std::string line = RandomLine(rng, pieces);
        for (bool flag : {true, false}) {
            // Reseeding before each of the two filters starts both at the same draw; seeding with
            // i varies the symbols from line to line.
            fw::SeedRand(static_cast<unsigned>(i));
            const std::string real = CussFilter::FilterMsg(line, flag);
            fw::SeedRand(static_cast<unsigned>(i));
            const std::string expected = plain::FilterMsg(line, flag, lists.sites, lists.words);
            ASSERT_EQ(real, expected) << "line " << i << " \"" << line << "\", filter " << flag;
            censored += real != line;
        }
    }
    // A line is counted once per flag value, so 20000 lines give 40000 results, of which more than
    // 5000 must differ from their input.
    EXPECT_GT(censored, lines / 4) << "the lines must exercise the lists";
}

TEST(CussFilterDifferential, SmallListsWithOverlappingPieces) {
    Compare(Parse("[sites]\n*zapgame*\n*quizzo*\n[words]\ndarn\nheck*\n*bum\n*frak*\n*$nark*\n*silly*goose*\n"
                  "*ab*ba*\n*ss*\n*s$*\n*bb*\nkk\n*t*t*\n"),
            20000);
}

TEST(CussFilterDifferential, ShippedLists) {
    std::ifstream in(CussFilter::LISTS_FILE);
    std::stringstream text;
    text << in.rdbuf();
    const Lists lists = Parse(text.str());
    // A lists file that cannot be opened reads as empty text, so this count stops the test before
    // Compare would pick from no pieces.
    ASSERT_EQ(lists.sites.size(), 10u);
    Compare(lists, 10000);
    // Compare leaves the lists it parsed loaded in the shared filter, so the shipped file is
    // loaded again for the tests that follow.
    CussFilter::LoadLists(CussFilter::LISTS_FILE);
}

} // namespace
