#pragma once
// A row of the who's-there list: avatar, rank badge, name and lobby points over a
// background that marks a player who has finished the round.

#include "screens/ListView.h"

#include <string>

class AvatarCastMember;
class Font;

// "2.5M" above 999,999, else the plain number.
std::wstring PointsText(int points);
// The text cut from the end until it fits width pixels in the font (or is empty).
std::wstring FitText(const std::wstring& text, Font* font, int width);

class PlayerCell : public Cell {
public:
    static constexpr int NAME_WIDTH = 63;

    PlayerCell();
    ~PlayerCell() override;

    void MouseMoved(int x, int y, bool flag) override;
    void SetData(ListItem* /*item*/, const std::wstring& /*image*/) override {}
    void Refresh(ListItem* item) override;

    // Created by the first SetData; owned through its cast.
    AvatarCastMember* avatar = nullptr;
    Sprite background;
    Sprite bevel;
    Sprite rank;
    Label name;
    Label value;
};

class WhosThereCell : public PlayerCell {
public:
    void SetData(ListItem* item, const std::wstring& image) override;
};
