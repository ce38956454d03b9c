#include "game/LogicRound.h"

LogicRound::LogicRound(ZarnLogic* owner, GameTime* time) : LogicSubScript(owner, time) { SetName(L"LogicRound"); }
LogicRound::~LogicRound() = default;
// built with the game flow
void LogicRound::Start() { LogicSubScript::Start(); }
void LogicRound::DoState(int state) { LogicSubScript::DoState(state); }
