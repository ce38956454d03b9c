#pragma once
// Doubles of the round scripts for the game logic's tests on the one test world: each records
// what the logic asks of it, and a logic that launches them in place of the real scripts.

#include "framework/cast/CastMember.h"
#include "game/CastMemberCountdownTimer.h"
#include "game/LogicSubScript.h"
#include "game/ZarnLogic.h"
#include "tests/support/GameWorld.h"

#include <string>
#include <utility>
#include <vector>

namespace logictest {

// Stands in for a round script: records what the logic asks of it and ends, as the real
// scripts do, by cueing its owner.
class ScriptDouble : public LogicSubScript {
public:
    ScriptDouble(ZarnLogic* owner, GameTime* time, std::string kind)
        : LogicSubScript(owner, time), kind(std::move(kind)) {}

    void Start() override {
        started = true;
        LogicSubScript::Start();
    }
    void DoState(int state) override { entered.push_back(state); }
    using LogicSubScript::ChangeState;
    void ChangeState(int state) override {
        requested.push_back(state);
        LogicSubScript::ChangeState(state);
    }
    CastMember* GetValue() override { return value; }
    void PassAnswer() override { ++passes; }
    using LogicSubScript::Cue;
    void Cue(CastMember* member, int code, int value) override {
        countdownCues += code == 0 && member && member == static_cast<CastMember*>(_owner->GetCountdown());
        (void)value;
    }

    // The play round, summary, bonus round and wrap-up end with a cue to the owner.
    void Finish() { _owner->ChangeState(); }
    // The survey question returns the owner to the state it was launched with.
    void FinishTo(int ownerState) { _owner->ChangeState(ownerState); }

    std::string kind;
    bool started = false;
    std::vector<int> entered;
    std::vector<int> requested;
    CastMember* value = nullptr;
    int passes = 0;
    int countdownCues = 0;
};

class TestLogic : public ZarnLogic {
public:
    using ZarnLogic::ZarnLogic;

    void DoState(int state) override {
        entered.push_back(state);
        ZarnLogic::DoState(state);
    }
    ScriptDouble* Running() const { return dynamic_cast<ScriptDouble*>(GetSubScript()); }

    // What was launched, in order: "round", "summary 0", "rushpot won=0 mode=1", "wrapup",
    // "survey 20 15 solo".
    std::vector<std::string> launched;
    std::vector<int> entered;

protected:
    LogicSubScript* CreateRound() override { return Make("round"); }
    LogicSubScript* CreateScoreSummary(int mode) override { return Make("summary " + std::to_string(mode)); }
    LogicSubScript* CreateRushpot(bool won, int mode) override {
        return Make("rushpot won=" + std::to_string(won ? 1 : 0) + " mode=" + std::to_string(mode));
    }
    LogicSubScript* CreateRPWrapUp() override { return Make("wrapup"); }
    LogicSubScript* CreateSurveyQuestion(int ownerState, bool solo, int seconds) override {
        return Make("survey " + std::to_string(seconds) + " " + std::to_string(ownerState) +
                    (solo ? " solo" : " team"));
    }

private:
    ScriptDouble* Make(const std::string& kind) {
        launched.push_back(kind);
        return new ScriptDouble(this, GetGameTime(), kind);
    }
};

// A room whose logic launches the doubles; the local player "anna" is on no team and not
// yet in scoring. init false: the logic is not started.
inline gameworld::Setup Room(bool init = true) {
    gameworld::Setup s;
    s.localTeam = -1;
    s.makeLogic = [](GameTime* time) -> ZarnLogic* { return new TestLogic(time); };
    s.initLogic = init;
    return s;
}

// A player of the room who plays the round: listed by the lobby, not in scoring yet, not
// finished.
inline void AddPlaying(gameworld::GameWorld& w, const std::wstring& name, int team) {
    w.AddPlayer(name, team, 0, false);
    w.app._roster.SetFinished(name, false);
}

// The world's logic, as Room made it.
inline TestLogic* Doubles(const gameworld::GameWorld& w) { return static_cast<TestLogic*>(w.logic); }

} // namespace logictest
