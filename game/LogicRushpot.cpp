#include "game/LogicRushpot.h"

LogicRushpot::LogicRushpot(ZarnLogic* owner, GameTime* time, bool won, int mode)
    : LogicSubScript(owner, time), _won(won), _mode(mode) {
    SetName(L"LogicRushpot");
}
LogicRushpot::~LogicRushpot() = default;
// built with the game flow
void LogicRushpot::Start() { LogicSubScript::Start(); }
void LogicRushpot::DoState(int state) { LogicSubScript::DoState(state); }
CastMember* LogicRushpot::GetValue() { return nullptr; }
