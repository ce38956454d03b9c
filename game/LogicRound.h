#pragma once
#include "game/LogicSubScript.h"

class LogicRound : public LogicSubScript {
public:
    LogicRound(ZarnLogic* owner, GameTime* time);
    ~LogicRound() override;
    void Start() override;
    void DoState(int state) override;
};
