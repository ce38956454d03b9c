#include "game/LogicRPWrapUp.h"

LogicRPWrapUp::LogicRPWrapUp(ZarnLogic* owner, GameTime* time) : LogicSubScript(owner, time) { SetName(L"LogicRPWrapUp"); }
LogicRPWrapUp::~LogicRPWrapUp() = default;
// built with the game flow
void LogicRPWrapUp::Start() { LogicSubScript::Start(); }
void LogicRPWrapUp::DoState(int state) { LogicSubScript::DoState(state); }
