#include "game/LogicScoreSummary.h"

LogicScoreSummary::LogicScoreSummary(ZarnLogic* owner, GameTime* time, int mode)
    : LogicSubScript(owner, time), _mode(mode) {
    SetName(L"LogicScoreSummary");
}
LogicScoreSummary::~LogicScoreSummary() = default;
// built with the game flow
void LogicScoreSummary::Start() { LogicSubScript::Start(); }
void LogicScoreSummary::DoState(int state) { LogicSubScript::DoState(state); }
