#pragma once
#include "game/LogicSubScript.h"

class LogicScoreSummary : public LogicSubScript {
public:
    // mode: 0 live, 1 practice, 2 joined during the summary.
    LogicScoreSummary(ZarnLogic* owner, GameTime* time, int mode);
    ~LogicScoreSummary() override;
    void Start() override;
    void DoState(int state) override;

protected:
    int _mode;
};
