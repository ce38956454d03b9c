#pragma once
// The game logic under the frame-stepping harness: a booted application with a signed-in
// player, round-script doubles in place of the real round scripts, the logic stepped by hand
// on the fake clock, and a loopback peer that reads the game messages the client sends.

#include "comm/MatcherOrvoComm.h"
#include "framework/audio/Audio.h"
#include "framework/cast/AnimationManager.h"
#include "framework/cast/Cast.h"
#include "framework/cast/CastMember.h"
#include "framework/core/Clock.h"
#include "framework/testing/Harness.h"
#include "game/CastMemberCountdownTimer.h"
#include "game/LogicSubScript.h"
#include "game/ZarnLogic.h"
#include "screens/PlayerRecord.h"
#include "shell/Bot.h"
#include "shell/LoginRecord.h"
#include "shell/ZarnMP.h"
#include "shell/ZarnMPScript.h"
#include "shell/ZarnMatcher.h"
#include "tests/comm/LobbyTestPeer.h"
#include "tests/game/LoopbackGame.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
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

// One application with one game logic; the local player is "anna" (signed in as "Anna").
class LogicWorld {
public:
    explicit LogicWorld(bool init = true) {
        ZarnMP::_lastFrameTicks = 0;
        ZarnMP::_chatAllowed = false;
        ZarnMP::_joinedGame = false;
        booted = harness.Boot(app);
        if (!booted)
            return;
        app._script->GetLoginRecord()->SetLogin(L"Anna", L"secret", L"77");
        AddPlayer(L"anna", -1);
        logic = new TestLogic(app._script->GetGameTime());
        app._script->_logic = logic;
        if (init)
            logic->Init();
        Audio::ClearPlayedSounds();
    }
    ~LogicWorld() {
        if (booted) {
            DeleteLogic();
            harness.Shutdown();
        }
        delete TheBot;
        TheBot = nullptr;
        GameTime::Unfreeze();
    }
    LogicWorld(const LogicWorld&) = delete;
    LogicWorld& operator=(const LogicWorld&) = delete;

    void DeleteLogic() {
        if (app._script)
            app._script->_logic = nullptr;
        delete logic;
        logic = nullptr;
    }

    void AddPlayer(const std::wstring& name, int team) {
        PlayerRecord p;
        p.SetName(name);
        p.SetTeam(team);
        app._roster.AddPlayer(p);
    }

    // One frame of the logic alone (the main script is not stepped).
    void Tick() {
        GameTime::Sample();
        logic->DoScript(GameTime::Time());
    }
    // Frames without time passing until no change is due (bounded).
    void Settle() {
        for (int i = 0; i < 40; ++i)
            Tick();
    }
    // The clock moves on, then the logic settles.
    void Wait(unsigned ms) {
        harness.Advance(ms);
        Settle();
    }
    int State() const { return logic->GetState(); }

    // A connection client whose lobby connection ends at a loopback peer.
    void Connect() { loopbackgame::Connect(app, peer); }
    // The game messages sent since the last call (a "sg~" fence marks the end of them).
    std::vector<std::string> Sent() { return loopbackgame::Sent(app, peer, 200); }

    // The sound ids asked for since the last clear.
    std::vector<std::wstring> SoundIds() const {
        std::vector<std::wstring> ids;
        for (const SoundEvent& e : Audio::PlayedSounds())
            ids.push_back(e.id);
        return ids;
    }
    bool Played(const std::wstring& id) const {
        for (const SoundEvent& e : Audio::PlayedSounds())
            if (e.id == id)
                return true;
        return false;
    }
    int CountMembers(const std::wstring& name) {
        int n = 0;
        AnimationManager* manager = AnimationManager::Instance();
        Cast* cast = manager ? manager->GetCast() : nullptr;
        if (!cast)
            return 0;
        for (CastMember* m : cast->Members())
            if (m->GetName() == name)
                ++n;
        return n;
    }

    fw::test::Harness harness;
    ZarnMP app;
    lobbytest::LoopbackPeer peer;
    TestLogic* logic = nullptr;
    bool booted = false;
};

} // namespace logictest
