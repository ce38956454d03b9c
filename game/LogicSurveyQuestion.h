#pragma once
#include "game/LogicSubScript.h"

class LogicSurveyQuestion : public LogicSubScript {
public:
    // At its end the owner goes to ownerState.
    LogicSurveyQuestion(ZarnLogic* owner, GameTime* time, int ownerState, bool solo, int seconds);
    ~LogicSurveyQuestion() override;
    void Start() override;
    void DoState(int state) override;

protected:
    int _ownerState;
    bool _solo;
    int _seconds;
};
