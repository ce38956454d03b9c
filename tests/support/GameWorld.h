#pragma once
// The test world of the game: the client booted as the program boots, through the main menu
// to the chosen lobby, signed in, a room entered on the game screen with its lobby connection
// ending at a loopback peer, and the game logic the main script made for the room. Every frame
// is the program's own (Harness::Step: input, sound-end notices, scripts, animations, fade,
// draw, then the client's network and screen tick) on the fake clock.

#include "comm/MatcherOrvoComm.h"
#include "comm/PC1.h"
#include "framework/audio/Audio.h"
#include "framework/cast/AnimationManager.h"
#include "framework/cast/Cast.h"
#include "framework/cast/CastMember.h"
#include "framework/cast/CastMemberButton.h"
#include "framework/core/Clock.h"
#include "framework/gfx/ImageResources.h"
#include "framework/testing/Harness.h"
#include "game/AnswerInputField.h"
#include "game/LogicSubScript.h"
#include "game/QuestionRecord.h"
#include "game/ZarnLogic.h"
#include "screens/AvatarLoader.h"
#include "screens/GameScreen.h"
#include "screens/PlayerRecord.h"
#include "screens/RoomInfo.h"
#include "shell/Bot.h"
#include "shell/LobbyListener.h"
#include "shell/LoginRecord.h"
#include "shell/ZarnMP.h"
#include "shell/ZarnMPScript.h"
#include "shell/ZarnMatcher.h"
#include "tests/comm/LobbyTestPeer.h"
#include "tests/support/ClosedPort.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace gameworld {

// One survey answer of a question message: its key (plain text) and points.
struct Answer {
    std::string key;
    int points;
};

inline std::wstring Enc(const std::string& plain) { return Debug::S2WS(PC1::Encrypt(plain)); }

// A "q" message: question id, survey group, text, then (answer id, key, points) per answer in
// message order (the record keeps them reversed, so the last one is answer 0).
inline std::wstring QuestionMessage(const std::wstring& id, int group, const std::string& text,
                                    const std::vector<std::tuple<std::wstring, std::string, int>>& answers) {
    std::wstring m = L"q~" + id + L"~" + std::to_wstring(group) + L"~" + Enc(text) + L"~" + Enc("someone") +
                     L"~" + std::to_wstring(answers.size());
    for (const auto& a : answers)
        m += L"~" + std::get<0>(a) + L"~" + Enc(std::get<1>(a)) + L"~" + std::to_wstring(std::get<2>(a));
    return m;
}
// The same with answer ids id + "A1", id + "A2", ... in message order, survey group 2.
inline std::wstring QuestionMessage(const std::wstring& id, const std::string& text,
                                    const std::vector<Answer>& answers) {
    std::vector<std::tuple<std::wstring, std::string, int>> a;
    int n = 0;
    for (const Answer& answer : answers)
        a.emplace_back(id + L"A" + std::to_wstring(++n), answer.key, answer.points);
    return QuestionMessage(id, 2, text, a);
}
// A "q" message of answers "A1".."An" with the keys and points given top answer first (the
// server lists them the other way round, and the record turns them back).
inline std::wstring QuestionTopFirst(const std::vector<std::pair<std::string, int>>& answers, int group = 1,
                                     const std::wstring& id = L"Q1",
                                     const std::string& text = "name something in a kitchen drawer") {
    std::vector<std::tuple<std::wstring, std::string, int>> a;
    for (size_t i = answers.size(); i-- > 0;)
        a.emplace_back(L"A" + std::to_wstring(i + 1), answers[i].first, answers[i].second);
    return QuestionMessage(id, group, text, a);
}
// An "sq" message: plain text, "-" for no author.
inline std::wstring SurveyMessage(const std::wstring& id, const std::wstring& text, const std::wstring& author) {
    return L"sq~" + id + L"~" + text + L"~" + (author.empty() ? std::wstring(L"-") : author);
}

struct Setup {
    fw::test::Options options = fw::test::Options();
    // The lobby chosen on the main menu: 1 solo, 2 team.
    int lobby = 1;
    // The local player ("anna", signed in as "Anna") joins the room's roster on this team
    // (-1 none) as the lobby's player list would add her; false leaves the roster empty.
    bool localPlayer = true;
    int localTeam = 0;
    // false: the room's screen without a lobby connection (before it is made, or once lost).
    bool connect = true;
    // In place of the logic the room made, one of the test's (see UseLogic), started unless
    // initLogic is false.
    std::function<ZarnLogic*(GameTime*)> makeLogic = nullptr;
    bool initLogic = true;
    // Called once the lobby chosen on the main menu is up, before a room is entered.
    std::function<void(fw::test::Harness&)> inLobby = nullptr;
};


class GameWorld {
public:
    static constexpr int BOOT_FRAMES = 600;

    explicit GameWorld(Setup setup = Setup()) : harness(setup.options), _setup(setup) {
        ZarnMP::_lastFrameTicks = 0;
        ZarnMP::_chatAllowed = false;
        ZarnMP::_joinedGame = false;
        LastGameMessageCode = L"none";
        _bootStarted = harness.Boot(app);
        booted = _bootStarted && Join();
        if (!booted)
            return;
        Audio::ClearPlayedSounds();
    }
    ~GameWorld() {
        if (_bootStarted) {
            // The avatar loader's thread waits on the fake clock: the clock moves on until the
            // thread has ended, so the shut-down does not wait out its real-time bound.
            if (AvatarLoader* loader = app._script ? app._script->_avatarLoader : nullptr) {
                loader->PleaseDie();
                for (int i = 0; i < 1000 && loader->IsRunning(); ++i) {
                    harness.Advance(20);
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
            harness.Shutdown();
        }
        delete TheBot;
        TheBot = nullptr;
        GameTime::Unfreeze();
    }
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;

    // The game logic the main script runs for the room.
    ZarnLogic* Logic() const { return app._script ? app._script->_logic : nullptr; }
    ZarnMPScript& MainScript() { return *app._script; }
    GameScreen& Screen() { return *app._script->GetGameScreen(); }

    // In place of the logic the room made, one of the test's class (doubles of the round
    // scripts, recorders), made and started as the main script makes its own.
    template <class L> L* UseLogic(bool init = true) {
        L* made = nullptr;
        InstallLogic([&made](GameTime* time) { return made = new L(time); }, init);
        return made;
    }
    void InstallLogic(const std::function<ZarnLogic*(GameTime*)>& make, bool init) {
        ZarnMPScript& script = *app._script;
        DeleteLogic();
        ZarnLogic* made = make(script.GetGameTime());
        script._logic = made;
        logic = made;
        if (init)
            made->Init();
        Audio::ClearPlayedSounds();
    }
    // The room's logic gone, as the main script deletes it when the game ends.
    void DeleteLogic() {
        if (app._script) {
            delete app._script->_logic;
            app._script->_logic = nullptr;
        }
        logic = nullptr;
    }
    template <class L> L* LogicAs() const { return dynamic_cast<L*>(Logic()); }

    // A player of the room, as the lobby's player list adds one (points: the game score),
    // included in scoring unless told otherwise.
    void AddPlayer(const std::wstring& name, int team, int points = 0, bool scoring = true) {
        app._listener.receivedMatcherLobbyAdd(Debug::WS2S(name), 0, team, 0, 0, points);
        app._roster.SetIncludedInScoring(name, scoring);
    }

    // ---- frames
    // The program's frames, each through the framework's frame step.
    void Step(int frames = 1) { harness.Step(frames); }
    // Frames for ms of game time: frames of the usual length, the last one stretched (as on
    // a loaded machine) so that it starts ms after now; one frame when ms is less than that.
    void Run(unsigned ms) {
        const unsigned step = FrameMs() ? FrameMs() : 1;
        if (ms <= step) {
            harness.Step();
            return;
        }
        const unsigned end = harness.Now() + ms;
        harness.Step(static_cast<int>(ms / step) - 1);
        if (static_cast<int>(end - harness.Now()) > 0)
            harness.Advance(end - harness.Now());
        harness.Step();
    }
    // Frames until done (checked before each) for at most ms of game time.
    bool RunUntil(const std::function<bool()>& done, unsigned ms = 120000) {
        return harness.RunUntil(done, FramesFor(ms));
    }
    int FramesFor(unsigned ms) const {
        const unsigned step = _setup.options.frameMs ? _setup.options.frameMs : 1;
        const unsigned n = (ms + step - 1) / step;
        return n ? static_cast<int>(n) : 1;
    }
    unsigned FrameMs() const { return _setup.options.frameMs; }

    // ---- the round script
    LogicSubScript* Script() const { return Logic() ? Logic()->GetSubScript() : nullptr; }
    template <class T> T* ScriptAs() const { return dynamic_cast<T*>(Script()); }
    int ScriptState() const { return Script() ? Script()->GetState() : -1; }
    int LogicState() const { return Logic() ? Logic()->GetState() : -1; }
    // Frames until the round script is in that state.
    bool UntilScript(int state, unsigned ms = 120000) {
        return RunUntil([&] { return ScriptState() == state; }, ms);
    }
    // Frames until the round script has left the state it is in and entered that one.
    bool NextScript(int state, unsigned ms = 120000) {
        const int from = ScriptState();
        return RunUntil([&] { return ScriptState() != from; }, ms) && UntilScript(state, ms);
    }

    // ---- the server
    // A game message from the server, through the client's own dispatcher, as the frame's
    // network step hands it on.
    void Deliver(const std::wstring& message) { app._listener.receivedLobbyGame(Debug::WS2S(message)); }
    // The game messages the client sent since the last call (a "sg~" fence marks their end).
    std::vector<std::string> Sent() {
        std::vector<std::string> sent;
        if (!app._matcher)
            return sent;
        app._matcher->SendStartGame();
        const std::string open = "<lobbygame>", close = "</lobbygame>";
        for (int i = 0; i < 400; ++i) {
            const std::string frame = peer.frame();
            if (frame.empty())
                break;
            const auto a = frame.find(open), b = frame.find(close);
            if (a == std::string::npos || b == std::string::npos)
                continue;
            const std::string text = frame.substr(a + open.size(), b - a - open.size());
            if (text == "sg~")
                break;
            sent.push_back(text);
        }
        return sent;
    }

    // ---- the player
    // Keys typed into whatever has the keyboard (the answer field while it takes answers),
    // taken by the next frame.
    void Type(const std::wstring& text) { harness.Type(text); }
    // The answer typed and sent with Enter, in one frame.
    void Answer(const std::wstring& text) {
        harness.Type(text);
        harness.Key(SDLK_RETURN, KMOD_NONE, L'\r');
        Step();
    }
    // A click on the middle of the member, taken by the next frame (which this runs).
    void Press(CastMember* member) {
        ASSERT_NE(member, nullptr);
        const Rectangle r = member->GetTotalScreenRect();
        harness.Click(r.x + r.w / 2, r.y + r.h / 2);
        Step();
    }
    void PressSubmit() { Press(Logic() ? Logic()->GetSubmitButton() : nullptr); }
    void PressPass() { Press(Logic() ? Logic()->GetPassButton() : nullptr); }

    // ---- what the player hears and sees
    int Played(const std::wstring& id) const { return harness.SoundCount(id); }
    std::vector<std::wstring> SoundIds() const {
        std::vector<std::wstring> ids;
        for (const SoundEvent& e : Audio::PlayedSounds())
            ids.push_back(e.id);
        return ids;
    }
    // The sounds the listener asked to be told of when they end, with that state.
    static std::vector<std::wstring> SoundsFor(const CueListener* listener, int state) {
        std::vector<std::wstring> ids;
        for (const SoundEvent& e : Audio::PlayedSounds())
            if (e.state == state && e.listener == listener)
                ids.push_back(e.id);
        return ids;
    }
    // Sounds asked for by an id the audio module does not know.
    int UnknownSounds() const {
        int n = 0;
        for (const SoundEvent& e : Audio::PlayedSounds())
            n += e.file.empty();
        return n;
    }
    // Members of the current cast with that debug name.
    int CountMembers(const std::wstring& name) {
        int n = 0;
        for (CastMember* m : harness.Members())
            n += m->GetName() == name;
        return n;
    }
    // The screen as the last frame drew it.
    bool Shot(const std::string& path) { return harness.Screenshot(path); }

private:
    // The web and avatar hosts: made before the application and gone after it.
    testsupport::ClosedPort _closed;

public:
    fw::test::Harness harness;
    ZarnMP app;
    lobbytest::LoopbackPeer peer;
    bool booted = false;
    // The logic UseLogic made, or the room's own.
    ZarnLogic* logic = nullptr;

private:
    // Main menu, sign-in, the lobby's room list, a room entered on the game screen.
    bool Join() {
        ZarnMPScript& script = *app._script;
        script._musicOn = true;
        // Pages and avatars from a local port nothing listens on: no other service answers.
        app._webHost = app._avatarHost = Debug::S2WS(_closed.Host());
        if (!harness.RunUntil([&] { return script.GetState() == 11; }, BOOT_FRAMES)) {
            ADD_FAILURE() << "no main menu; main script state " << script.GetState();
            return false;
        }
        script.GetLoginRecord()->SetLogin(L"Anna", L"secret", L"77");
        script.ButtonClicked(_setup.lobby == 2 ? 2 : 1, 0);
        if (!harness.RunUntil([&] { return script.GetState() == 103; }, BOOT_FRAMES)) {
            ADD_FAILURE() << "no room list; main script state " << script.GetState();
            return false;
        }
        if (_setup.inLobby)
            _setup.inLobby(harness);
        // Entering a room: the game screen, then the connection.
        script.SetScreen(4);
        app._roster.Clear();
        app._team = _setup.localTeam;
        if (_setup.connect && !ConnectToPeer())
            return false;
        if (!harness.RunUntil([&] { return script._logic != nullptr; }, 10)) {
            ADD_FAILURE() << "no game logic; main script state " << script.GetState();
            return false;
        }
        logic = script._logic;
        if (_setup.localPlayer)
            AddPlayer(L"anna", _setup.localTeam, 0, false);
        if (_setup.makeLogic)
            InstallLogic(_setup.makeLogic, _setup.initLogic);
        return true;
    }

    // ZarnMP::Connect without the sign-in exchange, which the peer does not answer.
    bool ConnectToPeer() {
        lobbytest::StartNetwork();
        app._matcher = new ZarnMatcher();
        app._matcher->EnterRoom(Debug::S2WS(peer.url()), &app._listener,
                                RoomInfo(Debug::S2WS(peer.url()), _setup.lobby == 2 ? L"Team Room_1" : L"Fun Room_1",
                                         1, false, false, false));
        if (!peer.accept() || peer.frame().empty()) {
            ADD_FAILURE() << "the lobby connection did not reach the peer";
            return false;
        }
        return true;
    }

    Setup _setup;
    bool _bootStarted = false;
};

} // namespace gameworld
