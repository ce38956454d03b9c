#pragma once
#include "game/LogicSubScript.h"

class LogicRPWrapUp : public LogicSubScript {
public:
    LogicRPWrapUp(ZarnLogic* owner, GameTime* time);
    ~LogicRPWrapUp() override;
    void Start() override;
    void DoState(int state) override;
};
