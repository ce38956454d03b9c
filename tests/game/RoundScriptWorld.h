#pragma once
// A booted application with a real game logic and its real round scripts, run frame by frame
// on the fake clock: sound-end notices, the cast's animations and the logic each frame, as
// the application's own frame does. A loopback peer reads what the client sends.

#include "comm/MatcherOrvoComm.h"
#include "comm/PC1.h"
#include "framework/audio/Audio.h"
#include "framework/cast/AnimationManager.h"
#include "framework/cast/Cast.h"
#include "framework/core/Clock.h"
#include "framework/gfx/ImageResources.h"
#include "framework/testing/Harness.h"
#include "game/AnswerInputField.h"
#include "game/LogicSubScript.h"
#include "game/QuestionRecord.h"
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

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace scriptworld {

struct Answer {
    std::string key;
    int points;
};

class ScriptWorld {
public:
    explicit ScriptWorld(fw::test::Options options = fw::test::Options()) : harness(options) {
        ZarnMP::_lastFrameTicks = 0;
        ZarnMP::_chatAllowed = false;
        ZarnMP::_joinedGame = false;
        booted = harness.Boot(app);
        if (!booted)
            return;
        ImageResources::Load(L"mp-ui");
        manager = AnimationManager::Instance();
        previous = manager->GetCast();
        cast = std::make_unique<Cast>(manager);
        cast->SetName(L"Round script test cast");
        cast->SetBackground(L"img_gamebackground");
        manager->SetCast(cast.get());
        app._script->GetLoginRecord()->SetLogin(L"Anna", L"secret", L"77");
        AddPlayer(L"anna", 0);
        logic = new ZarnLogic(app._script->GetGameTime());
        app._script->_logic = logic;
        logic->Init();
        Audio::ClearPlayedSounds();
    }
    ~ScriptWorld() {
        if (booted) {
            if (app._script)
                app._script->_logic = nullptr;
            delete logic;
            logic = nullptr;
            manager->SetCast(previous);
            cast.reset();
            harness.Shutdown();
        }
        delete TheBot;
        TheBot = nullptr;
        GameTime::Unfreeze();
    }
    ScriptWorld(const ScriptWorld&) = delete;
    ScriptWorld& operator=(const ScriptWorld&) = delete;

    void AddPlayer(const std::wstring& name, int team, int points = 0) {
        PlayerRecord p;
        p.SetName(name);
        p.SetTeam(team);
        p.points = points;
        app._roster.AddPlayer(p);
        app._roster.SetIncludedInScoring(name, true);
    }

    // One frame: the clock, the sound notices, the animations, then the logic.
    void Frame(unsigned ms = 40) {
        harness.Advance(ms);
        GameTime::Sample();
        Audio::DeliverEndNotices();
        manager->UpdateAnimations(GameTime::Time());
        logic->DoScript(GameTime::Time());
    }
    // Frames until done (checked before each) for at most ms of game time.
    bool RunUntil(const std::function<bool()>& done, unsigned ms, unsigned step = 40) {
        for (unsigned t = 0; t <= ms; t += step) {
            if (done())
                return true;
            Frame(step);
        }
        return done();
    }
    void Run(unsigned ms, unsigned step = 40) {
        for (unsigned t = 0; t < ms; t += step)
            Frame(step);
    }

    LogicSubScript* Script() const { return logic->GetSubScript(); }
    template <class T> T* ScriptAs() const { return dynamic_cast<T*>(logic->GetSubScript()); }
    int ScriptState() const { return Script() ? Script()->GetState() : -1; }

    // A "q" message: answers in message order (the record keeps them reversed, so the last one
    // is answer 0).
    static std::wstring QuestionMessage(const std::wstring& id, const std::string& text,
                                        const std::vector<Answer>& answers) {
        std::wstring m = L"q~" + id + L"~2~" + Enc(text) + L"~" + Enc("someone") + L"~" +
                         std::to_wstring(answers.size());
        int n = 0;
        for (const Answer& a : answers)
            m += L"~" + id + L"A" + std::to_wstring(++n) + L"~" + Enc(a.key) + L"~" + std::to_wstring(a.points);
        return m;
    }
    // An "sq" message: plain text, "-" for no author.
    static std::wstring SurveyMessage(const std::wstring& id, const std::wstring& text, const std::wstring& author) {
        return L"sq~" + id + L"~" + text + L"~" + (author.empty() ? std::wstring(L"-") : author);
    }
    static std::wstring Enc(const std::string& plain) { return Debug::S2WS(PC1::Encrypt(plain)); }

    // Types the text into the answer field and submits it, as the submit button does.
    void Submit(const std::wstring& text) {
        AnswerInputField* input = logic->GetAnswerInput();
        ASSERT_NE(input, nullptr);
        input->SetText(text);
        logic->SubmitAnswer();
    }

    // A connection client whose lobby connection ends at a loopback peer.
    void Connect() { loopbackgame::Connect(app, peer); }
    // The game messages sent since the last call (a "sg~" fence marks the end of them).
    std::vector<std::string> Sent() { return loopbackgame::Sent(app, peer, 400); }

    int Played(const std::wstring& id) const { return harness.SoundCount(id); }
    // The sounds a script asked to be told of when they end, with that state.
    std::vector<std::wstring> PlayedTo(int state) const {
        std::vector<std::wstring> ids;
        for (const SoundEvent& e : Audio::PlayedSounds())
            if (e.state == state && e.listener == static_cast<CueListener*>(Script()))
                ids.push_back(e.id);
        return ids;
    }

    fw::test::Harness harness;
    ZarnMP app;
    lobbytest::LoopbackPeer peer;
    bool booted = false;
    AnimationManager* manager = nullptr;
    Cast* previous = nullptr;
    std::unique_ptr<Cast> cast;
    ZarnLogic* logic = nullptr;
};

} // namespace scriptworld
