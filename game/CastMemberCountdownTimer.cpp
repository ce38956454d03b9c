#include "game/CastMemberCountdownTimer.h"

CastMemberCountdownTimer::CastMemberCountdownTimer(ZarnMPScript* mainScript, const std::wstring& configPath,
                                                   CueListener* cueListener, RemoveListener* removeListener)
    : CastMemberImage(configPath, nullptr, cueListener, removeListener), _mainScript(mainScript) {}
CastMemberCountdownTimer::~CastMemberCountdownTimer() = default;

// built with the game board
void CastMemberCountdownTimer::SetCast(Cast* cast) { CastMemberImage::SetCast(cast); }
void CastMemberCountdownTimer::OnMove(int x, int y, bool flag) { CastMemberImage::OnMove(x, y, flag); }
void CastMemberCountdownTimer::MoveEnded() {}
void CastMemberCountdownTimer::DoState(int state) { CastMemberImage::DoState(state); }
void CastMemberCountdownTimer::OnScale() {}
void CastMemberCountdownTimer::DeleteDigits() {}
void CastMemberCountdownTimer::Start(int seconds) { _seconds = seconds; }
void CastMemberCountdownTimer::StartCountdown() {}
int CastMemberCountdownTimer::GetSecondsLeft() const { return 0; }
