#pragma once
// The chat word filter: offending words and other sites' addresses in a chat line become runs
// of symbols of the same length. The pattern lists are data (cfg/cussfilter.txt).

#include <memory>
#include <string>
#include <vector>

class CussFilter {
public:
    virtual ~CussFilter() = default;

    // Replacement symbols are drawn from the first four only.
    static const char* CUSS_LETTERS;
    // The shipped lists, relative to the runtime tree; read on first use when none were loaded.
    static const char* LISTS_FILE;

    // The filtered message, always of the message's length. Site names are always censored;
    // the word lists and the stripped pass only with the word filter on.
    static std::string FilterMsg(const std::string& message, bool wordFilter);

    // Replaces both lists from a file or a text of "[sites]" and "[words]" sections, one
    // pattern a line ("#" starts a comment line). Patterns of an unknown form are logged and
    // skipped; an unreadable file is logged and keeps the lists in use.
    static bool LoadLists(const std::string& path);
    static bool LoadListsText(const std::string& text, const std::string& origin);

private:
    struct Pattern;
    struct Lists;

    static void FilterStrippedMsg(std::string& text, const Lists& lists);
    static std::string FilterWord(const std::string& text, const Pattern& pattern);
    static int MatchesGlob(const Pattern& pattern, const std::string& text, int start);
    static std::string GetToken(const std::string& text, bool& isWord, int pos);
    static bool IsText(unsigned char c);
    static bool BeginsWith(const std::string& text, const std::string& prefix, size_t from);
    static bool EndsWith(const std::string& text, const std::string& suffix, size_t from);
    static std::string Grumble(size_t n);
    // Where FilterWord would put its symbols: (position, length) per piece found.
    static void PieceHits(const std::string& text, const Pattern& pattern,
                          std::vector<std::pair<size_t, size_t>>& hits);
    // The lists in use (loaded from LISTS_FILE on first use); Install replaces them.
    static std::shared_ptr<const Lists> CurrentLists();
    static void Install(std::shared_ptr<const Lists> lists);
};
