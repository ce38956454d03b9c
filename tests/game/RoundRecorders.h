#pragma once
// A game logic for the one test world that launches the real round scripts and keeps the
// states it and its score summary entered.

#include "game/LogicRound.h"
#include "game/LogicScoreSummary.h"
#include "game/ZarnLogic.h"
#include "tests/support/GameWorld.h"

#include <vector>

namespace roundtest {

// The summary with the states it entered, in order.
class RecordingSummary : public LogicScoreSummary {
public:
    using LogicScoreSummary::LogicScoreSummary;
    void DoState(int state) override {
        entered.push_back(state);
        LogicScoreSummary::DoState(state);
    }
    std::vector<int> entered;
};

class RoundLogic : public ZarnLogic {
public:
    using ZarnLogic::ZarnLogic;
    std::vector<int> entered;
    void DoState(int state) override {
        entered.push_back(state);
        ZarnLogic::DoState(state);
    }

protected:
    LogicSubScript* CreateScoreSummary(int mode) override {
        return new RecordingSummary(this, GetGameTime(), mode);
    }
};

// A room of the team lobby, or of the solo lobby.
inline gameworld::Setup Room(bool team, fw::test::Options options = fw::test::Options()) {
    gameworld::Setup s;
    s.options = options;
    s.lobby = team ? 2 : 1;
    return s;
}

inline RecordingSummary* Summary(gameworld::GameWorld& w) { return dynamic_cast<RecordingSummary*>(w.Script()); }

} // namespace roundtest
