#include "game/LogicSubScript.h"

#include "framework/app/Application.h"

LogicSubScript::LogicSubScript(ZarnLogic* owner, GameTime* time)
    : Script(time), _owner(owner), _application(Application::GetApplication()) {}
LogicSubScript::~LogicSubScript() = default;

void LogicSubScript::DoScript(unsigned time) {
    Script::DoScript(time);
    if (!_endRequested || _endHandled)
        return;
    // Signed: a grace start ahead of the clock does not wrap into a huge elapsed time.
    const long long elapsed = static_cast<long long>(GameTime::Time()) - _endGraceStart;
    if (elapsed > _endGrace) {
        _endHandled = true;
        EndAsap();
    }
}

void LogicSubScript::Start() {
    InitAnims();
    ChangeState(0, 1);
}
