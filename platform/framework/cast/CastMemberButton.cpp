/*
 * Turns mouse events into one of four looks and into a click. Each handler updates the enabled,
 * over and down flags, then has ShowLook pick the image column from them. A press arms the button,
 * and a release posts the click if it lands inside while the button is still armed.
 */
#include "framework/cast/CastMemberButton.h"

#include "framework/gfx/Image.h"

CastMemberButton::CastMemberButton() = default;

CastMemberButton::CastMemberButton(const std::wstring& configPath, ConfigFile* config, CueListener* cueListener,
                                   RemoveListener* removeListener)
    : CastMemberImage(configPath, config, cueListener, removeListener) {}

CastMemberButton::CastMemberButton(Cast* cast, const std::wstring& imageKey, int id, int x, int y, int priority,
                                   ButtonListener* listener)
    : CastMemberImage(cast, imageKey, x, y, priority) {
    _id = id;
    _buttonListener = listener;
}

CastMemberButton::~CastMemberButton() = default;

void CastMemberButton::ShowLook() {
    if (!_image || _image->GetColumns() < 4)
        return;
    // Disabled beats pressed and pressed beats hover: a held button under the pointer shows column
    // 2, not 1.
    int column = !_enabled ? 3 : _down ? 2 : _over ? 1 : 0;
    _image->SetFrame(column, _image->GetFrameRow());
}

void CastMemberButton::SetEnabled(bool enabled) {
    _enabled = enabled;
    if (!enabled)
        _down = false;
    ShowLook();
}

bool CastMemberButton::MouseDown(int, int, int) {
    // A disabled button still takes the press, so nothing under it gets it.
    _down = _enabled;
    _pressedInside = _enabled;
    ShowLook();
    return true;
}

void CastMemberButton::MouseUp(int x, int y, int) {
    // Read before the flags are cleared. SetEnabled(false) during the hold drops _down, so that
    // release posts nothing.
    bool pressed = _pressedInside && _down;
    _pressedInside = false;
    _down = false;
    ShowLook();
    if (pressed && _enabled && Contains(x, y))
        PostClick();
}

void CastMemberButton::OnMouseOver(int, int, bool over) {
    if (over == _over)
        return;
    _over = over;
    ShowLook();
    if (ButtonListener* l = _buttonListener)
        l->OnButtonOver(_id, over);
}
