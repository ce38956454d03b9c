#pragma once
#include "game/LogicSubScript.h"

class LogicRushpot : public LogicSubScript {
public:
    enum { REMOVE_QUESTION = 20, QUESTION_DONE = 21, REMOVE_RECAP_QUESTION = 45, END_REVIEW = 46 };

    // won: the local player's winner flag; mode as for the score summary.
    LogicRushpot(ZarnLogic* owner, GameTime* time, bool won, int mode);
    ~LogicRushpot() override;
    void Start() override;
    void DoState(int state) override;
    CastMember* GetValue() override;

protected:
    bool _won;
    int _mode;
};
