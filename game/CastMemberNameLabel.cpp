#include "game/CastMemberNameLabel.h"

CastMemberNameLabel::CastMemberNameLabel(ZarnMPScript* mainScript, const std::wstring& name,
                                         const std::wstring& configPath, CueListener* cueListener,
                                         RemoveListener* removeListener)
    : CastMemberImage(configPath, nullptr, cueListener, removeListener), _mainScript(mainScript), _name(name),
      _shownName(name) {}
CastMemberNameLabel::~CastMemberNameLabel() = default;

// built with the game board
void CastMemberNameLabel::SetCast(Cast* cast) { CastMemberImage::SetCast(cast); }
void CastMemberNameLabel::Show() { CastMemberImage::Show(); }
void CastMemberNameLabel::Hide() { CastMemberImage::Hide(); }
void CastMemberNameLabel::OnMove(int x, int y, bool flag) { CastMemberImage::OnMove(x, y, flag); }
void CastMemberNameLabel::MoveEnded() {}
void CastMemberNameLabel::OnAlpha(int /*alpha*/) {}
void CastMemberNameLabel::OnScale() {}
void CastMemberNameLabel::DeleteText() {}
void CastMemberNameLabel::SetName(const std::wstring& name) {
    _name = name;
    _shownName = name;
}
void CastMemberNameLabel::SetTeamColor() {}
void CastMemberNameLabel::MoveOver(int /*which*/) {}
