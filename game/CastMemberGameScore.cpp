#include "game/CastMemberGameScore.h"

#include "game/LogicSubScript.h"

CastMemberGameScore::CastMemberGameScore(LogicSubScript* owner, const std::wstring& label,
                                         const std::wstring& configPath, CueListener* cueListener,
                                         RemoveListener* removeListener)
    : CastMemberImage(configPath, nullptr, cueListener, removeListener), _owner(owner), _label(label) {}
CastMemberGameScore::~CastMemberGameScore() = default;

// built with the game board
void CastMemberGameScore::SetCast(Cast* cast) { CastMemberImage::SetCast(cast); }
void CastMemberGameScore::OnMove(int x, int y, bool flag) { CastMemberImage::OnMove(x, y, flag); }
void CastMemberGameScore::MoveEnded() {}
void CastMemberGameScore::DoState(int state) { CastMemberImage::DoState(state); }
void CastMemberGameScore::OnAlpha(int /*alpha*/) {}
void CastMemberGameScore::OnScale() {}
void CastMemberGameScore::DeleteChildren() {}
void CastMemberGameScore::SetLayer(int priority) { SetPriority(priority, false); }
