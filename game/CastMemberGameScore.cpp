/*
 * Builds a score readout out of four separate cast members, three digit images and a text label,
 * and keeps them in step with the widget. The constructor reads their look from the animation file
 * and creates them; after that the callbacks for cast, move, alpha and scale hand the widget's own
 * changes on. The score and its picture are kept apart: SetScore stores the number and
 * UpdateDigits draws it, so a caller that changes the score while it is on the board has to do
 * both. An allocation that fails leaves a null pointer, which the forwarding loops skip.
 */
#include "game/CastMemberGameScore.h"

#include "framework/cast/CastMemberTextImage.h"
#include "framework/core/StringUtils.h"
#include "game/BoardWidget.h"
#include "game/LogicSubScript.h"

#include <new>

using board::Define;
using board::DefineInt;

CastMemberGameScore::CastMemberGameScore(LogicSubScript* owner, const std::wstring& label,
                                         const std::wstring& configPath, CueListener* cueListener,
                                         RemoveListener* removeListener)
    : CastMemberImage(configPath, nullptr, cueListener, removeListener), _owner(owner) {
    const Color shadowColor =
        board::DefineColor(this, L"TEXT_SHADOW_COLOR_R", L"TEXT_SHADOW_COLOR_G", L"TEXT_SHADOW_COLOR_B");
    const int shadowX = DefineInt(this, L"TEXT_SHADOW_DISTX");
    const int shadowY = DefineInt(this, L"TEXT_SHADOW_DISTY");
    const int shadowAlpha = DefineInt(this, L"TEXT_SHADOW_ALPHA");
    const int textAlpha = DefineInt(this, L"TEXT_ALPHA");
    const bool smoothing = Define(this, L"TEXT_SMOOTHING", 1.0).AsBool();
    _pulseTimeUp = DefineInt(this, L"PULSE_TIME_UP");
    _pulseTimeDown = DefineInt(this, L"PULSE_TIME_DOWN");
    _pulseScaleUp = static_cast<float>(Define(this, L"PULSE_SCALE_UP").AsDouble());
    _secondsToPulse = DefineInt(this, L"SECONDS_TO_PULSE");
    const int priority = DefineInt(this, L"PRIORITY");
    const std::wstring digits = Define(this, L"IMAGE_NUMS").AsString();

    // All three digits start with the same image, position and priority and differ only in name.
    // The result is null when the allocation fails, which is why the loops further down test each
    // pointer.
    auto makeDigit = [&](const wchar_t* name) -> CastMemberImage* {
        auto* d = new (std::nothrow) CastMemberImage(GetCast(), digits, GetX(), GetY(), priority, false);
        if (!d)
            return nullptr;
        d->SetAlpha(textAlpha);
        d->SetDropShadow(shadowX, shadowY, shadowColor, shadowAlpha);
        // The child copies the widget's removal setting as it is at this moment; this class does
        // not pass on a later change.
        d->DeleteOnRemovedFromCast(DeleteOnRemovedFromCast());
        d->UseSmoothing(smoothing);
        d->Show();
        d->SetName(name);
        return d;
    };
    _hundredsDigit = makeDigit(L"CastMemberGameScore::_hundredsDigit");
    _tensDigit = makeDigit(L"CastMemberGameScore::_tensDigit");
    _onesDigit = makeDigit(L"CastMemberGameScore::_onesDigit");
    // The first drawing waits until all three digits have been made; the score is still 0 here.
    UpdateDigits();

    // The two parts are joined before the upper-casing, so a label "Game" with an appended "
    // score" becomes "GAME SCORE".
    _label = label + Define(this, L"APPEND_LABLE").AsString();
    StringUtils::ToUpper(_label);

    const Color nameColor = board::DefineColor(this, L"NAME_RED", L"NAME_GREEN", L"NAME_BLUE");
    const Color nameShadow = board::DefineColor(this, L"SHADOW_RED", L"SHADOW_GREEN", L"SHADOW_BLUE");
    const int nameWidth = DefineInt(this, L"NAME_WIDTH");
    _labelOffset = Point(DefineInt(this, L"NAME_REL_POSX"), DefineInt(this, L"NAME_REL_POSY"));
    // One above the digits: a PRIORITY of 5 gives digits at 5 and the label at 6. SetLayer later
    // replaces both.
    const int labelPriority = static_cast<int>(Define(this, L"PRIORITY").AsDouble() + 1);
    const int nameShadowX = DefineInt(this, L"NAME_SHADOWX");
    const int nameShadowY = DefineInt(this, L"NAME_SHADOWY");
    const int nameShadowAlpha = DefineInt(this, L"SHADOW_ALPHA");
    const int justify = DefineInt(this, L"JUSTIFY");
    const int nameAlpha = DefineInt(this, L"NAME_ALPHA");

    Font* font = AnimConfig() ? AnimConfig()->RegisteredFont(L"Init") : nullptr;
    // The position 1000, 1000 holds only until state 0 moves the label to its offset from the
    // widget. Without an animation configuration the font passed on is null.
    _text = new (std::nothrow)
        CastMemberTextImage(GetCast(), _label, font, nameColor, 1000, 1000, labelPriority, nameWidth, 0);
    if (_text) {
        _text->SetName(L"CastMemberGameScore::_text");
        _text->SetAlpha(nameAlpha);
        _text->Justify(justify, true);
        _text->SetDropShadow(nameShadowX, nameShadowY, nameShadow, nameShadowAlpha);
        _text->DeleteOnRemovedFromCast(DeleteOnRemovedFromCast());
    }

    // The base class was given the removeListener argument; from here on the owner is set instead,
    // or null if there is no owner.
    SetRemoveListener(owner ? static_cast<RemoveListener*>(owner) : nullptr);
}

CastMemberGameScore::~CastMemberGameScore() = default;

void CastMemberGameScore::UpdateDigits() {
    board::ShowScore(_hundredsDigit, _tensDigit, _onesDigit, _score);
}

void CastMemberGameScore::SetCast(Cast* cast) {
    // The casts give the list a single element type, because the digits and the label are pointers
    // to different classes.
    for (CastMember* child : {static_cast<CastMember*>(_hundredsDigit), static_cast<CastMember*>(_tensDigit),
                              static_cast<CastMember*>(_onesDigit), static_cast<CastMember*>(_text)})
        if (child)
            child->SetCast(cast);
    CastMember::SetCast(cast);
}

void CastMemberGameScore::OnMove(int x, int y, bool) {
    // The label stays where state 0 put it.
    for (CastMemberImage* d : {_hundredsDigit, _tensDigit, _onesDigit})
        if (d)
            d->Move(x, y, false);
}

void CastMemberGameScore::MoveEnded() {
    board::FollowMoveEnded(this);
    CastMemberImage::MoveEnded();
}

void CastMemberGameScore::DoState(int state) {
    if (state == 0) {
        // With the widget at (100, 50) and an offset of (0, -20) the label goes to (100, 30).
        // OnMove leaves it there, so after a move it is placed anew only when state 0 runs again.
        if (_text)
            _text->Move(GetX() + _labelOffset.x, GetY() + _labelOffset.y, true);
        UpdateDigits();
    }
    CastMemberImage::DoState(state);
}

void CastMemberGameScore::OnAlpha(int alpha) {
    // One alpha goes to all four children, so the first change replaces the separate TEXT_ALPHA
    // and NAME_ALPHA values from the constructor.
    for (CastMemberImage* d : {_hundredsDigit, _tensDigit, _onesDigit})
        if (d)
            d->SetAlpha(alpha);
    if (_text)
        _text->SetAlpha(alpha);
}

void CastMemberGameScore::OnScale() {
    // The label keeps its size.
    for (CastMemberImage* d : {_hundredsDigit, _tensDigit, _onesDigit})
        if (d)
            d->SetScale(GetScale(), 0);
}

void CastMemberGameScore::DeleteChildren() {
    board::DeleteChild(_hundredsDigit);
    board::DeleteChild(_tensDigit);
    board::DeleteChild(_onesDigit);
    board::DeleteChild(_text);
}

void CastMemberGameScore::SetLayer(int priority) {
    // A layer of 10 puts the digits at 9, the widget at 10 and the label at 11. Neighbouring
    // widgets therefore need layers at least three apart if their ranges are not to overlap.
    for (CastMemberImage* d : {_hundredsDigit, _tensDigit, _onesDigit})
        if (d)
            d->SetPriority(priority - 1, false);
    if (_text)
        _text->SetPriority(priority + 1, false);
    SetPriority(priority, false);
}
