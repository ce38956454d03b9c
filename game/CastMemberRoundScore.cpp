#include "game/CastMemberRoundScore.h"

CastMemberRoundScore::CastMemberRoundScore(ZarnMPScript* mainScript, const std::wstring& configPath,
                                           CueListener* cueListener, RemoveListener* removeListener)
    : CastMemberImage(configPath, nullptr, cueListener, removeListener), _mainScript(mainScript) {}
CastMemberRoundScore::~CastMemberRoundScore() = default;

// built with the game board
void CastMemberRoundScore::SetCast(Cast* cast) { CastMemberImage::SetCast(cast); }
void CastMemberRoundScore::OnMove(int x, int y, bool flag) { CastMemberImage::OnMove(x, y, flag); }
void CastMemberRoundScore::MoveEnded() {}
void CastMemberRoundScore::DoState(int state) { CastMemberImage::DoState(state); }
void CastMemberRoundScore::OnAlpha(int /*alpha*/) {}
void CastMemberRoundScore::OnScale() {}
void CastMemberRoundScore::DeleteDigits() {}
void CastMemberRoundScore::AddPoints(int /*count*/, int /*step*/) {}
void CastMemberRoundScore::TransferPoints(CastMemberRoundScore* /*target*/) {}
