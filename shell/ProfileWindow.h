#pragma once
// The panel at the right edge of the screen with a player's profile: title, avatar and
// name, and three pages chosen by tabs (profile texts, statistics with the rank icon,
// awards). The pages draw what the lobby listener stored in the main script.

#include "screens/Layout.h"
#include "shell/WindowBackground.h"

#include <string>

struct MatcherAward;

class ProfileWindow : public LayoutGroup {
public:
    static constexpr int CLOSE_ID = 134;
    static constexpr int INFO_PAGE = 234;
    static constexpr int STATS_PAGE = 334;
    static constexpr int AWARDS_PAGE = 434;
    static constexpr int AWARD_ROWS = 9;

    ProfileWindow();
    // Closes the window if it is shown.
    ~ProfileWindow() override;

    // Builds the window for the player and shows the profile page.
    void Show(const std::wstring& name);
    using LayoutGroup::Show;
    void Hide();
    void Close();
    // Redraws the current page from the main script's stored replies.
    void RefreshPage();
    // A tab: 234 profile, 334 statistics, 434 awards; a page whose reply has not come yet
    // asks the lobby for it (once while it is awaited).
    void SelectPage(int page);
    // Every member p, the panel p + 1 (under them).
    void SetPriority(int priority);

    // The text of an award row; empty for a type outside 0 to 8.
    static std::wstring AwardText(const MatcherAward& award);

    std::wstring _name;
    WindowBackground _background;
    Label _title;
    Sprite _avatar;
    Label _nameLabel;
    int _closeId = CLOSE_ID;
    Button _closeButton;
    Button _infoTab;
    Button _statsTab;
    Button _awardsTab;
    Sprite _pageBackground;
    int _page = INFO_PAGE;
    Label _infoLines[12];
    Label _statLines[6];
    Sprite _rankIcon;
    Label _awardCounts[AWARD_ROWS];
    Sprite _awardIcons[AWARD_ROWS];
    Label _awardTexts[AWARD_ROWS];
    // A request is on its way: choosing the tab again does not repeat it.
    bool _statsRequested = false;
    bool _awardsRequested = false;

private:
    void ShowAwardRow(int row, bool show);
    void DrawAvatar();
};
