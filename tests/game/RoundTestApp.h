#pragma once
// The real round scripts under the frame-stepping harness: a booted application with a
// signed-in player ("anna"), a game logic that launches the real play round and score
// summary, whole frames on the fake clock (sound ends, the logic, the animations), a
// question built as the server would send it, and a loopback peer for what the client sends.

#include "comm/MatcherOrvoComm.h"
#include "comm/PC1.h"
#include "framework/audio/Audio.h"
#include "framework/cast/AnimationManager.h"
#include "framework/cast/Cast.h"
#include "framework/cast/CastMember.h"
#include "framework/core/Clock.h"
#include "framework/gfx/ImageResources.h"
#include "framework/testing/Harness.h"
#include "game/AnswerInputField.h"
#include "game/LogicRound.h"
#include "game/LogicScoreSummary.h"
#include "game/QuestionRecord.h"
#include "game/ZarnLogic.h"
#include "screens/PlayerRecord.h"
#include "shell/Bot.h"
#include "shell/LoginRecord.h"
#include "shell/ZarnMP.h"
#include "shell/ZarnMPConfigFile.h"
#include "shell/ZarnMPScript.h"
#include "shell/ZarnMatcher.h"
#include "tests/comm/LobbyTestPeer.h"
#include "tests/game/LoopbackGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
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
    LogicRound* Round() const { return dynamic_cast<LogicRound*>(GetSubScript()); }
    RecordingSummary* Summary() const { return dynamic_cast<RecordingSummary*>(GetSubScript()); }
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

inline std::wstring Enc(const std::string& plain) {
    return Debug::S2WS(PC1::Encrypt(plain));
}

// A "q" message: question id, survey group, text, then (answer id, key, points) per answer.
inline std::wstring QuestionMessage(const std::wstring& id, int group, const std::string& text,
                                    const std::vector<std::tuple<std::wstring, std::string, int>>& answers) {
    std::wstring m = L"q~" + id + L"~" + std::to_wstring(group) + L"~" + Enc(text) + L"~" + Enc("someone") +
                     L"~" + std::to_wstring(answers.size());
    for (const auto& a : answers)
        m += L"~" + std::get<0>(a) + L"~" + Enc(std::get<1>(a)) + L"~" + std::to_wstring(std::get<2>(a));
    return m;
}

class RoundWorld {
public:
    // screenMode 1 (solo) or 2 (team) shows the game screen first, so the board joins its cast.
    explicit RoundWorld(fw::test::Options options = fw::test::Options(), int screenMode = 0)
        : harness(options) {
        ZarnMP::_lastFrameTicks = 0;
        ZarnMP::_chatAllowed = false;
        ZarnMP::_joinedGame = false;
        booted = harness.Boot(app);
        if (!booted)
            return;
        app._script->GetLoginRecord()->SetLogin(L"Anna", L"secret", L"77");
        ImageResources::Load(L"mp-ui");
        if (screenMode != 0) {
            app._script->_teamMode = screenMode == 2;
            app._script->_gameScreen.Init(screenMode);
            app._script->_gameScreen.Activate(true);
        }
        logic = new RoundLogic(app._script->GetGameTime());
        app._script->_logic = logic;
        logic->Init();
        Audio::ClearPlayedSounds();
    }
    ~RoundWorld() {
        if (booted) {
            app._script->_logic = nullptr;
            delete logic;
            logic = nullptr;
            harness.Shutdown();
        }
        delete TheBot;
        TheBot = nullptr;
        GameTime::Unfreeze();
    }
    RoundWorld(const RoundWorld&) = delete;
    RoundWorld& operator=(const RoundWorld&) = delete;

    void AddPlayer(const std::wstring& name, int team) {
        PlayerRecord p;
        p.SetName(name);
        p.SetTeam(team);
        app._roster.AddPlayer(p);
        app._roster.SetIncludedInScoring(name, true);
    }
    void SetTeamMode(bool team) { app._script->_teamMode = team; }

    // The question of the round arrives through the real handler and becomes current as the
    // play round's state 0 would make it.
    void ReceiveQuestion(const std::wstring& message) { logic->ReceiveQuestion(message); }
    // A question of answers "A1".."An" with the keys and points given, top answer first: the
    // server lists them the other way round, and the record turns them back.
    void GiveQuestion(const std::vector<std::pair<std::string, int>>& answers, int group = 1,
                      const std::wstring& id = L"Q1") {
        std::vector<std::tuple<std::wstring, std::string, int>> a;
        for (size_t i = answers.size(); i-- > 0;)
            a.emplace_back(L"A" + std::to_wstring(i + 1), answers[i].first, answers[i].second);
        ReceiveQuestion(QuestionMessage(id, group, "name something in a kitchen drawer", a));
    }

    // One whole frame: the clock, the sound ends, the logic and its script, the animations.
    void Frame(unsigned ms = 20) {
        harness.Advance(ms);
        GameTime::Sample();
        const unsigned now = GameTime::Time();
        Audio::DeliverEndNotices();
        logic->DoScript(now);
        if (AnimationManager* m = AnimationManager::Instance())
            m->UpdateAnimations(now);
    }
    // The screen as the player sees it now, saved as a PNG.
    bool Shot(const std::string& path) {
        AnimationManager* m = AnimationManager::Instance();
        if (!m)
            return false;
        m->Flip();
        return harness.Screenshot(path);
    }
    // Frames until done (checked before each), for at most maxMs of game time.
    bool Until(const std::function<bool()>& done, unsigned maxMs = 120000) {
        for (unsigned t = 0; t <= maxMs; t += 20) {
            if (done())
                return true;
            Frame();
        }
        return done();
    }
    void Run(unsigned ms) {
        for (unsigned t = 0; t < ms; t += 20)
            Frame();
    }
    LogicRound* Round() const { return logic->Round(); }
    int RoundState() const {
        LogicRound* r = logic->Round();
        return r ? r->GetState() : -1;
    }
    bool InRoundState(int state) { return RoundState() == state; }
    // Frames until the play round has left the state it is in and entered `state`.
    bool Next(int state, unsigned maxMs = 120000) {
        const int from = RoundState();
        return Until([&] { return RoundState() != from; }, maxMs) &&
               Until([&] { return InRoundState(state); }, maxMs);
    }

    // The player types the text (the field upper-cases it) and presses submit.
    void Answer(std::wstring text) {
        AnswerInputField* field = logic->GetAnswerInput();
        ASSERT_NE(field, nullptr);
        field->TransformText(text);
        field->SetText(text);
        logic->SubmitAnswer();
    }

    // A connection client whose lobby connection ends at a loopback peer.
    void Connect() { loopbackgame::Connect(app, peer); }
    // The game messages sent since the last call (a "sg~" fence marks the end of them).
    std::vector<std::string> Sent() { return loopbackgame::Sent(app, peer, 200); }

    std::vector<std::wstring> SoundIds() const {
        std::vector<std::wstring> ids;
        for (const SoundEvent& e : Audio::PlayedSounds())
            ids.push_back(e.id);
        return ids;
    }
    int Played(const std::wstring& id) const { return harness.SoundCount(id); }
    // Missing-sound notices in the log ("unknown sound id" lines of the audio module).
    int UnknownSounds() const {
        int n = 0;
        for (const SoundEvent& e : Audio::PlayedSounds())
            n += e.file.empty();
        return n;
    }

    fw::test::Harness harness;
    ZarnMP app;
    lobbytest::LoopbackPeer peer;
    RoundLogic* logic = nullptr;
    bool booted = false;
};

} // namespace roundtest
