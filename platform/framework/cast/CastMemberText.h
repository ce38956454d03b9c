#pragma once
// A clickable text (the main menu's entries); the second colour shows while the mouse is
// over it. Made on a cast, the cast owns it.

#include "framework/cast/CastMemberTextImage.h"

class CastMemberText : public CastMemberTextImage {
public:
    CastMemberText();
    CastMemberText(Cast* cast, const std::wstring& text, Font* font, Color textColor, Color secondColor,
                   Color shadowColor, int width, int x, int y, int priority);
    ~CastMemberText() override;

    void OnMouseOver(int x, int y, bool over) override;
    void SetSecondColor(Color color) { _second = color; }

protected:
    Color _first{255, 255, 255, 255};
    Color _second{255, 255, 255, 255};
    bool _over = false;
};
