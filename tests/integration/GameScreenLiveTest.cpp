// A live game on the game screen, played against a running fake service with its game host
// (`make fakeservice`-style, started with --games): not run unless ZARN_LIVE_LOBBY names the
// lobby (host:port). The client signs in, enters the solo (or, with ZARN_LIVE_TEAM, the team)
// room ZARN_LIVE_ROOM and runs in real time for ZARN_LIVE_SECONDS, saving a screenshot every
// five seconds to ZARN_SHOTS; with GAME_SHOT_X11 it runs in a window, where xdotool can play.

#include "framework/testing/Harness.h"
#include "screens/GameScreen.h"
#include "screens/RoomInfo.h"
#include "shell/Bot.h"
#include "shell/LoginRecord.h"
#include "shell/ZarnMP.h"
#include "shell/ZarnMPScript.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

std::wstring Env(const char* name, const wchar_t* fallback) {
    const char* v = std::getenv(name);
    return v ? Debug::S2WS(v) : fallback;
}

} // namespace

TEST(GameScreenLive, PlayInARoomOfTheFakeService) {
    const char* lobby = std::getenv("ZARN_LIVE_LOBBY");
    if (!lobby)
        GTEST_SKIP() << "ZARN_LIVE_LOBBY names no running fake service";
    fw::test::Options options;
    if (std::getenv("GAME_SHOT_X11"))
        options.videoDriver = "x11";
    fw::test::Harness harness(options);
    ZarnMP app;
    ZarnMP::_lastFrameTicks = 0;
    ASSERT_TRUE(harness.Boot(app));
    ZarnMPScript& script = *app._script;
    ASSERT_TRUE(harness.RunUntil([&] { return script.GetState() == 11; }, 600));
    script.GetLoginRecord()->SetLogin(L"tester", L"secret", L"1001");
    const bool team = std::getenv("ZARN_LIVE_TEAM") != nullptr;
    script.ButtonClicked(team ? 2 : 1, 0);
    ASSERT_TRUE(harness.RunUntil([&] { return script.GetState() == 103; }, 600));

    RoomInfo room(Debug::S2WS(lobby), Env("ZARN_LIVE_ROOM", team ? L"Team Spirit_2" : L"Fun Room_1"), 0, false,
                  false, true);
    app.Connect(room, team ? 0 : -1);
    ASSERT_NE(app._matcher, nullptr) << "entered the room";
    script.SetScreen(4);

    const int seconds = std::atoi(Debug::WS2S(Env("ZARN_LIVE_SECONDS", L"60")).c_str());
    const std::string shots = Debug::WS2S(Env("ZARN_SHOTS", L"."));
    const auto start = std::chrono::steady_clock::now();
    int shot = 0;
    for (int frame = 0;; ++frame) {
        const auto now = std::chrono::steady_clock::now();
        const double elapsed = std::chrono::duration<double>(now - start).count();
        if (elapsed > seconds || !app._matcher)
            break;
        harness.Step();
        if (elapsed >= 5.0 * (shot + 1)) {
            ++shot;
            harness.Screenshot(shots + "/live-" + std::to_string(100 + shot).substr(1) + ".png");
        }
        std::this_thread::sleep_until(start + std::chrono::milliseconds(28 * (frame + 1)));
    }
    EXPECT_NE(app._matcher, nullptr) << "still in the room";
    harness.Shutdown();
    delete TheBot;
    TheBot = nullptr;
}
