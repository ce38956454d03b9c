/*
 * Text that shows its second colour while the mouse is over it and tells its button listener when
 * that changes; without a listener the colour stays as it is.
 */
#include "framework/cast/CastMemberText.h"

CastMemberText::CastMemberText() { _allowClicks = true; }

CastMemberText::CastMemberText(Cast* cast, const std::wstring& text, Font* font, Color textColor,
                               Color secondColor, Color shadowColor, int width, int x, int y, int priority)
    : CastMemberTextImage(nullptr, text, font, textColor, x, y, priority, width), _first(textColor),
      _second(secondColor) {
    if (shadowColor.a != 0)
        SetShadow(Point(1, 1), shadowColor, shadowColor.a);
    SetCastOwned(cast != nullptr);
    if (cast)
        SetCast(cast);
}

CastMemberText::~CastMemberText() = default;

void CastMemberText::OnMouseOver(int, int, bool over) {
    if (over == _over)
        return;
    _over = over;
    if (!_buttonListener)
        return;
    SetColor(over ? _second : _first);
    // Both are copied to locals so that the call needs nothing from this member, should the
    // handler delete it.
    fw::ListenerPtr<ButtonListener> l = _buttonListener;
    int id = _id;
    l->OnButtonOver(id, over);
}
