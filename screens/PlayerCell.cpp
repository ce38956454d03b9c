#include "screens/PlayerCell.h"

#include "framework/gfx/Font.h"
#include "screens/AvatarLoader.h"

#include <cstdio>

std::wstring PointsText(int points) {
    if (points > 999999) {
        wchar_t text[32];
        std::swprintf(text, 32, L"%.1fM", points * 0.000001);
        return text;
    }
    return std::to_wstring(points);
}

std::wstring FitText(const std::wstring& text, Font* font, int width) {
    std::wstring fitted = text;
    while (!fitted.empty() && font && font->TextWidth(fitted) > width)
        fitted.pop_back();
    return fitted;
}

PlayerCell::PlayerCell() = default;
PlayerCell::~PlayerCell() = default;

// built with the screens
void PlayerCell::MouseMoved(int /*x*/, int /*y*/, bool /*flag*/) {}
void PlayerCell::Refresh(ListItem* /*item*/) {}
void WhosThereCell::SetData(ListItem* /*item*/, const std::wstring& /*image*/) {}
