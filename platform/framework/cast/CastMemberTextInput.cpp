/*
 * Edits one line of text with a caret, which counts characters from 0 to the text's length. _text
 * holds the real text and the renderer only what is shown, so whatever changes _text must call
 * Refresh. A key is tried on copies, checked against the limits and only then stored; the key
 * listener hears of it afterwards, through the animation manager when there is one and at once
 * when there is none.
 */
#include "framework/cast/CastMemberTextInput.h"

#include "framework/cast/AnimationManager.h"
#include "framework/cast/Cast.h"
#include "framework/core/Clock.h"
#include "framework/gfx/Canvas.h"
#include "framework/gfx/Font.h"

#include <SDL.h>

#include <cwctype>

CastMemberTextInput::CastMemberTextInput() { _visible = true; }
CastMemberTextInput::~CastMemberTextInput() = default;

// A limit of 0 or less is no limit, for characters and for pixels alike.
void CastMemberTextInput::Init(Font* font, int maxWidth, int maxChars) {
    _maxWidth = maxWidth;
    _maxChars = maxChars;
    _style.font = font;
    _style.width = maxWidth;
    ApplyStyle();
    Refresh();
}

void CastMemberTextInput::Refresh() {
    // The base is named on purpose: this class's own SetText calls Refresh, so an unqualified call
    // would never end.
    CastMemberTextImage::SetText(_masked ? std::wstring(_text.size(), L'*') : _text);
}

// The two values left out of the Latin-1 range are the multiplication and division signs, which
// sit among the letters. They pass only when listed in _symbols.
bool CastMemberTextInput::Accepts(wchar_t c) const {
    if (c == L' ')
        return true;
    if ((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'))
        return true;
    // Latin-1 letters (the field's font covers them).
    if (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7)
        return true;
    return c != 0 && _symbols.find(c) != std::wstring::npos;
}

// The width is measured on what is shown, so a masked field counts its stars. A scrollable field
// skips the pixel width but still keeps the character limit.
bool CastMemberTextInput::Fits(const std::wstring& text) const {
    if (_maxChars > 0 && static_cast<int>(text.size()) > _maxChars)
        return false;
    if (_scrollable || _maxWidth <= 0 || !_style.font)
        return true;
    std::wstring shown = _masked ? std::wstring(text.size(), L'*') : text;
    return fw::SpacedTextWidth(_style.font, shown, _style.spacing) <= _maxWidth;
}

void CastMemberTextInput::TransformText(std::wstring& text) {
    if (!_upper)
        return;
    // In Latin-1 a capital lies 32 below its small letter: 0xE9 becomes 0xC9. 0xFF is left alone
    // because its capital is outside Latin-1.
    for (wchar_t& c : text)
        if ((c >= L'a' && c <= L'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
            c = static_cast<wchar_t>(c - 32);
}

bool CastMemberTextInput::KeyDown(int key, int mods, wchar_t character, bool down) {
    if (!AllowInput())
        return false;
    fw::ListenerPtr<KeyListener> listener = _keyListener;
    AnimationManager* manager = AnimationManager::Instance();
    auto post = [&](std::function<void()> call) {
        if (manager)
            manager->Post(std::move(call));
        else
            call();
    };
    if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
        // The call may run after this field is gone, so it carries a life token and checks it
        // before handing out the bare pointer. The listener pointer turns null by itself if the
        // listener dies first.
        std::weak_ptr<int> token = LifeToken();
        CastMember* self = this;
        post([listener, token, self]() {
            if (KeyListener* l = listener)
                if (!token.expired())
                    l->OnEnterKey(self);
        });
        return true;
    }
    std::wstring text = _text;
    int caret = _caret;
    bool taken = true;
    switch (key) {
    case SDLK_BACKSPACE:
        // At the start of the text nothing is erased, yet the key still counts as taken and is
        // reported.
        if (caret > 0) {
            text.erase(static_cast<size_t>(caret - 1), 1);
            --caret;
        }
        break;
    case SDLK_DELETE:
        if (caret < static_cast<int>(text.size()))
            text.erase(static_cast<size_t>(caret), 1);
        break;
    case SDLK_LEFT:
        caret = std::max(0, caret - 1);
        break;
    case SDLK_RIGHT:
        caret = std::min(static_cast<int>(text.size()), caret + 1);
        break;
    case SDLK_HOME:
        caret = 0;
        break;
    case SDLK_END:
        caret = static_cast<int>(text.size());
        break;
    default:
        if (Accepts(character)) {
            // Tried on another copy: "x" typed into "ab" with the caret at 1 gives "axb" and caret
            // 2, or changes nothing if that does not fit.
            std::wstring next = text;
            next.insert(static_cast<size_t>(caret), 1, character);
            if (Fits(next)) {
                text = next;
                ++caret;
            } else {
                taken = false;
            }
        } else {
            taken = false;
        }
        break;
    }
    if (!taken)
        return false;
    // Capitals can be wider than small letters, so the limits are checked again after the
    // transform.
    TransformText(text);
    if (!Fits(text))
        return false;
    _text = text;
    // An overriding TransformText may shorten the text, so the caret is brought back within it.
    _caret = std::clamp(caret, 0, static_cast<int>(_text.size()));
    Refresh();
    std::weak_ptr<int> token = LifeToken();
    CastMember* self = this;
    // The text is copied now, so the listener sees it as this key left it even if more keys come
    // before the call runs.
    std::wstring now = _text;
    post([listener, token, self, key, mods, character, down, now]() {
        if (KeyListener* l = listener)
            if (!token.expired())
                l->OnKeyDown(self, key, mods, character, down, now);
    });
    return true;
}

void CastMemberTextInput::OnMouseDown(int x, int, int) {
    SetFocus();
    // The caret goes before the first character whose middle lies right of the click.
    int caret = static_cast<int>(_text.size());
    if (_style.font) {
        int origin = _x + _renderer.GetTextOrigin().x;
        // Whole prefixes are measured, which includes the spacing. If they measure 0, 10 and 20
        // with the origin at 100, a click at 114 is past the first middle (105) but before the
        // second (115), so the caret becomes 1. A click past the last middle leaves it at the end.
        for (size_t i = 0; i < _text.size(); ++i) {
            int left = fw::SpacedTextWidth(_style.font, _text.substr(0, i), _style.spacing);
            int right = fw::SpacedTextWidth(_style.font, _text.substr(0, i + 1), _style.spacing);
            if (x < origin + (left + right) / 2) {
                caret = static_cast<int>(i);
                break;
            }
        }
    }
    _caret = caret;
}

bool CastMemberTextInput::MouseDown(int x, int y, int button) {
    if (!AllowInput())
        return false;
    OnMouseDown(x, y, button);
    return true;
}

void CastMemberTextInput::Clear() {
    _text.clear();
    _caret = 0;
    Refresh();
}

// The text is taken as given: the limits, the accepted characters and the upper-casing apply to
// typed keys only.
void CastMemberTextInput::SetText(const std::wstring& text, bool) {
    _text = text;
    _caret = static_cast<int>(_text.size());
    Refresh();
}

void CastMemberTextInput::SetFocus() {
    if (_cast)
        _cast->SetFocus(this);
}

bool CastMemberTextInput::HasFocus() const { return _cast && _cast->GetFocus() == this; }

void CastMemberTextInput::SetCaretOffset(int offset) {
    _caret = std::clamp(offset, 0, static_cast<int>(_text.size()));
}

void CastMemberTextInput::SetColorBoth(Color color) {
    _caretColor = color;
    // The mouse-over code goes back to _first, so without this the old colour would return once
    // the mouse left.
    _first = color;
    SetColor(color);
}

void CastMemberTextInput::SetShadowColor(Color color) {
    _style.shadowColor = color;
    ApplyStyle();
}

void CastMemberTextInput::SetShadowDist(int dist) {
    _style.shadowOffset = Point(dist, dist);
    ApplyStyle();
}

void CastMemberTextInput::SetMasked(bool on) {
    _masked = on;
    Refresh();
}

void CastMemberTextInput::Blink(int times) {
    _blinkLeft = std::max(0, times);
    _blinkStart = GameTime::Time();
    _caretOff = false;
}

void CastMemberTextInput::StopBlinking() {
    _blinkLeft = 0;
    _caretOff = _hideAfterBlink;
}

void CastMemberTextInput::OnFrame(unsigned now) {
    if (_blinkLeft <= 0)
        return;
    unsigned t = now - _blinkStart;
    // Each blink lasts 500 ms with the hidden half first. Three blinks make 1500 ms: at 1200 the
    // remainder is 200 and the caret is off, at 1300 it is 300 and the caret is on.
    unsigned total = static_cast<unsigned>(_blinkLeft) * 500u;
    if (t >= total) {
        _blinkLeft = 0;
        _caretOff = _hideAfterBlink;
        return;
    }
    _caretOff = (t % 500u) < 250u;
}

bool CastMemberTextInput::CaretShown() const {
    // A caret left off by a finished blink also ends here, which keeps it hidden instead of
    // falling back to the game clock.
    if (_blinkLeft > 0 || _caretOff)
        return !_caretOff;
    // Without a blink of its own the caret blinks with the game clock: 500 ms on, 500 ms off.
    return (GameTime::Time() / 500u) % 2u == 0;
}

void CastMemberTextInput::Draw(Canvas* target, int castAlpha) {
    // The text is always drawn; only the caret blinks.
    CastMemberTextImage::Draw(target, castAlpha);
    if (!HasFocus() || !AllowInput() || !_style.font || !target || !CaretShown())
        return;
    std::wstring shown = _masked ? std::wstring(_text.size(), L'*') : _text;
    // The caret stands after the shown characters before it, so in a masked field its place is
    // measured in stars.
    int left = fw::SpacedTextWidth(_style.font, shown.substr(0, static_cast<size_t>(_caret)), _style.spacing);
    Point origin = _renderer.GetTextOrigin();
    int h = _style.font->Height();
    target->FillRect(Rectangle(_x + origin.x + left, _y + origin.y, 2, h), _caretColor);
}
