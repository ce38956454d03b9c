#pragma once
// The panel with a player's profile, statistics and awards on three tabs.

#include "screens/Layout.h"
#include "shell/WindowBackground.h"

#include <string>

class ProfileWindow : public LayoutGroup {
public:
    ProfileWindow();
    ~ProfileWindow() override;

    void Show(const std::wstring& name);
    using LayoutGroup::Show;
    void Hide();
    void Close();
    void RefreshPage();
    void SelectPage(int page);
    void SetPriority(int priority);

    std::wstring _name;
    WindowBackground _background;
    Label _title;
    Sprite _avatar;
    Label _nameLabel;
    int _closeId = 134;
    Button _closeButton;
    Button _infoTab;
    Button _statsTab;
    Button _awardsTab;
    Sprite _pageBackground;
    int _page = 234;
    Label _infoLines[12];
    Label _statLines[6];
    Sprite _rankIcon;
    Label _awardCounts[9];
    Sprite _awardIcons[9];
    Label _awardTexts[9];
};
