/*
 * Shows a player's name as a text member laid over a background image. SetName derives the shown
 * text from the full name, and the constructor builds the text member from it once; from then on
 * the callbacks pass cast, visibility, position, alpha and scale from the background to the text.
 * The full name is kept beside the shown one because the team lookup in the roster needs it.
 */
#include "game/CastMemberNameLabel.h"

#include "framework/cast/CastMemberTextImage.h"
#include "framework/core/StringUtils.h"
#include "framework/gfx/Image.h"
#include "game/BoardWidget.h"
#include "screens/PlayerRecord.h"
#include "screens/PlayerRoster.h"
#include "shell/ZarnMP.h"
#include "shell/ZarnMPScript.h"

#include <new>

using board::DefineInt;

namespace {
// The order is the meaning of MoveOver's argument: 0 picks the first key and 4 the last.
const wchar_t* const MOVE_OVER_KEYS[5] = {L"MOVE_OVER_STATE", L"MOVE_OVER_STATE_1", L"MOVE_OVER_STATE_2",
                                          L"MOVE_OVER_FURTHER_STATE_1", L"MOVE_OVER_FURTHER_STATE_2"};
} // namespace

CastMemberNameLabel::CastMemberNameLabel(ZarnMPScript* mainScript, const std::wstring& name,
                                         const std::wstring& configPath, CueListener* cueListener,
                                         RemoveListener* removeListener)
    : CastMemberImage(configPath, nullptr, cueListener, removeListener), _mainScript(mainScript) {
    // This has to run before the text member is created below, which takes _shownName as its
    // content.
    CastMemberNameLabel::SetName(name);

    _nameColor = board::DefineColor(this, L"NAME_RED", L"NAME_GREEN", L"NAME_BLUE");
    _shadowColor = board::DefineColor(this, L"SHADOW_RED", L"SHADOW_GREEN", L"SHADOW_BLUE");
    _width = DefineInt(this, L"NAME_WIDTH");
    _nameOffset = Point(DefineInt(this, L"NAME_POSX"), DefineInt(this, L"NAME_POSY"));
    _textPriority = DefineInt(this, L"PRIORITY");
    _shadowOffset = Point(DefineInt(this, L"NAME_SHADOWX"), DefineInt(this, L"NAME_SHADOWY"));
    _shadowAlpha = DefineInt(this, L"SHADOW_ALPHA");
    _justify = DefineInt(this, L"JUSTIFY");
    _alphaStart = DefineInt(this, L"NAME_ALPHA_START");

    Font* font = AnimConfig() ? AnimConfig()->RegisteredFont(L"Init") : nullptr;
    _text = new (std::nothrow)
        CastMemberTextImage(GetCast(), _shownName, font, _nameColor, GetX() + _nameOffset.x,
                            GetY() + _nameOffset.y, _textPriority, _width, 0);
    if (_text) {
        _text->Debug::SetName(L"CastMemberNameLabel::_text");
        _text->DeleteOnRemovedFromCast(DeleteOnRemovedFromCast());
        _text->SetAlpha(_alphaStart);
        _text->Justify(_justify, true);
        _text->SetDropShadow(_shadowOffset.x, _shadowOffset.y, _shadowColor, _shadowAlpha);
    }

    CastMember::SetRemoveListener(mainScript ? static_cast<RemoveListener*>(mainScript) : nullptr);
}

CastMemberNameLabel::~CastMemberNameLabel() = default;

void CastMemberNameLabel::SetName(const std::wstring& name) {
    _name = name;
    // The cut and the upper-casing touch only the shown copy: "Ann@2" is shown as "ANN" while
    // _name stays "Ann@2".
    _shownName = NameBeforeAt(name);
    StringUtils::ToUpper(_shownName);
}

void CastMemberNameLabel::SetTeamColor() {
    if (!GetImage())
        return;
    ZarnMP* app = TheApp();
    // The lookup uses the full name, not the shown one. Without an application object the team
    // counts as -1, which selects frame 0 like every value other than 1.
    const int team = app ? app->GetRoster().GetTeam(_name) : -1;
    SetFrame(0, team == 1 ? 1 : 0);
}

void CastMemberNameLabel::MoveOver(int which) {
    // Keeps the index inside the five keys of the table.
    if (which < 0 || which > 4)
        return;
    // The table gives only a key; the state number itself comes from the animation file. An
    // argument of 3 reads MOVE_OVER_FURTHER_STATE_1.
    ChangeState(DefineInt(this, MOVE_OVER_KEYS[which]));
}

void CastMemberNameLabel::SetCast(Cast* cast) {
    if (_text)
        _text->SetCast(cast);
    CastMember::SetCast(cast);
}

void CastMemberNameLabel::Show() {
    if (_text)
        _text->Show();
    CastMember::Show();
}

void CastMemberNameLabel::Hide() {
    if (_text)
        _text->Hide();
    CastMember::Hide();
}

// Uses the same sum as the constructor, so the text keeps its place on the background: with an
// offset of (10, 5), a move to (200, 80) puts it at (210, 85).
void CastMemberNameLabel::OnMove(int x, int y, bool) {
    if (_text)
        _text->Move(x + _nameOffset.x, y + _nameOffset.y, false);
}

void CastMemberNameLabel::MoveEnded() {
    board::FollowMoveEnded(this);
    CastMemberImage::MoveEnded();
}

// The first change replaces NAME_ALPHA_START, and from then on the text has the alpha of the
// background.
void CastMemberNameLabel::OnAlpha(int alpha) {
    if (_text)
        _text->SetAlpha(alpha);
}

// Only the size follows the scale; the offset that OnMove adds stays the same at every scale.
void CastMemberNameLabel::OnScale() {
    if (_text)
        _text->SetScale(GetScale(), 0);
}

void CastMemberNameLabel::DeleteText() {
    board::DeleteChild(_text);
}
