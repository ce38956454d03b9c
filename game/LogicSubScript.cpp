#include "game/LogicSubScript.h"

LogicSubScript::LogicSubScript(ZarnLogic* owner, GameTime* time) : Script(time), _owner(owner) {}
LogicSubScript::~LogicSubScript() = default;

void LogicSubScript::Start() { ChangeState(0, 1); }
