#include "game/LogicSurveyQuestion.h"

LogicSurveyQuestion::LogicSurveyQuestion(ZarnLogic* owner, GameTime* time, int ownerState, bool solo, int seconds)
    : LogicSubScript(owner, time), _ownerState(ownerState), _solo(solo), _seconds(seconds) {
    SetName(L"LogicSurveyQuestion");
}
LogicSurveyQuestion::~LogicSurveyQuestion() = default;
// built with the game flow
void LogicSurveyQuestion::Start() { LogicSubScript::Start(); }
void LogicSurveyQuestion::DoState(int state) { LogicSubScript::DoState(state); }
