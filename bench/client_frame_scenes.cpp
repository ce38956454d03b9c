// The client's frame in its real scenes, headless on the fake clock: the main menu, the
// room-select screen with its lists, and in a joined room on the game screen a round (board,
// answer field, clock), the score summary, the Rushpot panel and the wrap-up. Each scene's frames are timed one by one; the median and
// the 99th percentile are set beside a bare SDL copy of the whole screen and flip, timed
// beside every frame, and printed as a table at the end.
#include "framework/cast/AnimationManager.h"
#include "framework/core/Clock.h"
#include "framework/gfx/Canvas.h"
#include "game/LogicRPWrapUp.h"
#include "game/LogicRound.h"
#include "game/LogicRushpot.h"
#include "game/LogicScoreSummary.h"
#include "screens/ServletReader.h"
#include "screens/SoloRoomSelectScreen.h"
#include "shell/PasswordStore.h"
#include "tests/support/GameWorld.h"
#include "tests/shell/ShellTestApp.h"
#include "vistrel/VistrelTest.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int FRAMES = 200;

struct Figures {
    double median = 0, p99 = 0;
    // The bare copy timed beside each frame: the machine is shared, so a ratio is only
    // fair between times taken together.
    double bareMedian = 0;
};
std::vector<std::pair<std::string, Figures>> g_figures;

double Percentile(std::vector<double> ms, double p) {
    if (ms.empty())
        return 0;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, static_cast<size_t>(ms.size() * p))];
}

// A full-screen copy onto a surface of the screen's format, then the flip of the video surface
// (the copy lands off screen, so the client's own picture stays as it was).
class BareCopy {
public:
    void Run() {
        SDL_Surface* screen = SDL_GetVideoSurface();
        if (!screen)
            return;
        if (!_picture || _picture->format->BitsPerPixel != screen->format->BitsPerPixel) {
            Free();
            _picture = SDL_DisplayFormat(screen);
            _target = SDL_DisplayFormat(screen);
            SDL_FillRect(_picture, nullptr, SDL_MapRGB(_picture->format, 40, 80, 120));
        }
        SDL_BlitSurface(_picture, nullptr, _target, nullptr);
        SDL_Flip(screen);
    }
    void Free() {
        if (_picture)
            SDL_FreeSurface(_picture);
        if (_target)
            SDL_FreeSurface(_target);
        _picture = _target = nullptr;
    }
    ~BareCopy() { Free(); }

private:
    SDL_Surface* _picture = nullptr;
    SDL_Surface* _target = nullptr;
};

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Times every iteration's frame, and a bare copy beside it; the figures go to the table.
template <class F> void TimeFrames(benchmark::State& state, const std::string& name, F&& frame) {
    std::vector<double> ms, bare;
    ms.reserve(FRAMES);
    bare.reserve(FRAMES);
    BareCopy copy;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        frame();
        auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(Seconds(t0, t1));
        ms.push_back(Seconds(t0, t1) * 1000.0);
        state.PauseTiming();
        auto b0 = std::chrono::steady_clock::now();
        copy.Run();
        bare.push_back(Seconds(b0, std::chrono::steady_clock::now()) * 1000.0);
        state.ResumeTiming();
    }
    Figures f{Percentile(ms, 0.5), Percentile(ms, 0.99), Percentile(bare, 0.5)};
    state.counters["median_ms"] = f.median;
    state.counters["p99_ms"] = f.p99;
    state.counters["bare_ms"] = f.bareMedian;
    g_figures.emplace_back(name, f);
}

// The bare copy on its own: the copy and the flip are the frame.
void BM_BareCopyAndFlip(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_Init(SDL_INIT_VIDEO);
    SDL_SetVideoMode(800, 600, 32, SDL_SWSURFACE);
    BareCopy copy;
    TimeFrames(state, "bare copy + flip", [&] { copy.Run(); });
    copy.Free();
    SDL_Quit();
}

struct ReaderAccess : ServletReader {
    static void Deliver(ServletReader& reader, const std::string& text) {
        reader.*(&ReaderAccess::_rawText) = text;
        reader.*(&ReaderAccess::_replyPath) = reader.GetPath();
        reader.*(&ReaderAccess::_newData) = true;
    }
};

// The booted client at its main menu, as the shell's tests reach it.
struct MenuWorld {
    MenuWorld() {
        PasswordStore::Install(std::make_unique<MemoryPasswordStore>());
        vistrel::test::Browser::Reset();
        app = std::make_unique<shelltest::BootedApp>();
        app->app._webHost = L"127.0.0.1:9"; // nothing answers there
        app->Script()._musicOn = true;
        app->harness.RunUntil([&] { return app->Script().GetState() == 11; }, 400);
        app->harness.Step(40); // past the menu's fade-in
    }
    ~MenuWorld() {
        app.reset();
        PasswordStore::Install(nullptr);
    }
    std::unique_ptr<shelltest::BootedApp> app;
};
std::unique_ptr<MenuWorld> g_menu;

void BM_MainMenu(benchmark::State& state) {
    g_menu = std::make_unique<MenuWorld>();
    if (g_menu->app->Script().GetState() != 11)
        state.SkipWithError("the main menu was not reached");
    TimeFrames(state, "main menu", [&] { g_menu->app->harness.Step(); });
}

std::string Room(const std::string& name, int players) {
    return "<room><host>127.0.0.1:4000</host><name>" + name + "</name><numPlayers>" + std::to_string(players) +
           "</numPlayers><locked>0</locked><fullchat>1</fullchat></room>";
}

void BM_RoomSelect(benchmark::State& state) {
    ImageResources::Load(L"mp-ui"); // as the script does on the way to the rooms
    SoloRoomSelectScreen& solo = g_menu->app->Script()._soloScreen;
    solo.Init();
    solo.Activate(true);
    std::string rooms = "<rooms>";
    for (int i = 1; i <= 12; ++i)
        rooms += Room("Room" + std::to_string(i) + "_" + std::to_string(i), i % 9 + 1);
    ReaderAccess::Deliver(SoloRoomReader, rooms + "</rooms>");
    solo.RefreshLists();
    solo.SetRoom(solo.RoomList().Rooms().rooms[0]);
    std::string players = "<players>";
    for (int i = 1; i <= 8; ++i)
        players += "<player><name>player" + std::to_string(i) + "</name><team>-1</team><points>" +
                   std::to_string(i * 130) + "</points></player>";
    ReaderAccess::Deliver(PlayerListReader, players + "</players>");
    solo.RefreshLists();
    g_menu->app->harness.Step(40);
    TimeFrames(state, "room select", [&] { g_menu->app->harness.Step(); });
    for (ServletReader* r : {&SoloRoomReader, &PlayerListReader}) {
        r->SetRefreshFlag(false);
        r->SetPath("");
        r->ProcessedNewRawData();
        r->Clear();
    }
    g_menu.reset();
}

// The game scenes: one game in the tests' world (a joined room on the game screen), the
// server's messages through the client's dispatcher, every frame the program's own.
struct GameScenes {
    GameScenes() {
        w.AddPlayer(L"bob", -1);
        for (int i = 0; i < 6; ++i)
            w.AddPlayer(L"player" + std::to_wstring(i), -1, i * 40);
        w.Deliver(L"m~2~0~0~0~0~0~0~0~0~0~0");
        UntilLogic(ZarnLogic::WAIT_FOR_QUESTION_STATE, 5000);
    }
    bool UntilLogic(int s, unsigned ms = 240000) {
        return w.RunUntil([&] { return w.LogicState() == s; }, ms);
    }
    template <class T> bool UntilScript(int s, unsigned ms = 240000) {
        return w.RunUntil([&] { return w.ScriptAs<T>() && w.ScriptState() == s; }, ms);
    }
    void Frame() { w.Step(); }
    gameworld::GameWorld w;
};
std::unique_ptr<GameScenes> g_game;

void BM_Round(benchmark::State& state) {
    g_game = std::make_unique<GameScenes>();
    auto& w = g_game->w;
    if (!w.booted)
        state.SkipWithError("the test world did not join a room");
    w.Deliver(gameworld::QuestionMessage(
        L"R1", "name a fruit", {{"kiwi", 10}, {"melon", 20}, {"plum", 30}, {"fig", 40}, {"apple", 50}}));
    if (!g_game->UntilScript<LogicRound>(20, 60000))
        state.SkipWithError("the question did not come up");
    w.Answer(L"kiwi"); // one answer on the board, the clock still running
    w.Run(500);
    TimeFrames(state, "round", [&] { g_game->Frame(); });
}

void BM_ScoreSummary(benchmark::State& state) {
    auto& w = g_game->w;
    w.Answer(L"apple");
    g_game->UntilLogic(ZarnLogic::ONE_CUE_STATE);
    w.Deliver(L"apf~");
    if (!g_game->UntilLogic(ZarnLogic::SCORE_SUMMARY_STATE, 20000))
        state.SkipWithError("no score summary");
    w.Run(1500); // both score lists in
    TimeFrames(state, "score summary", [&] { g_game->Frame(); });
}

void BM_Rushpot(benchmark::State& state) {
    auto& w = g_game->w;
    g_game->UntilLogic(ZarnLogic::FINISH_ROUND_STATE);
    w.Deliver(L"ro~0~0");
    const char* const fruit[] = {"pear", "plum", "fig"};
    for (int round = 2; round <= 4; ++round) {
        w.Deliver(gameworld::QuestionMessage(L"R" + std::to_wstring(round), "name a fruit",
                                             {{"kiwi", 10}, {fruit[round - 2], 40}}));
        g_game->UntilScript<LogicRound>(20, 60000);
        w.Answer(Debug::S2WS(fruit[round - 2]));
        g_game->UntilLogic(ZarnLogic::ONE_CUE_STATE);
        w.Deliver(L"apf~");
        g_game->UntilLogic(ZarnLogic::FINISH_ROUND_STATE);
        w.Deliver(L"ro~0~0");
    }
    for (const wchar_t* q : {L"Q5", L"Q6", L"Q7", L"Q8", L"Q9"})
        w.Deliver(gameworld::QuestionMessage(q, "name a pet", {{"fish", 20}, {"cat", 30}, {"dog", 50}}));
    if (!g_game->UntilLogic(ZarnLogic::RUSHPOT_STATE, 5000))
        state.SkipWithError("no Rushpot round");
    LogicRushpot* rp = w.ScriptAs<LogicRushpot>();
    w.RunUntil([&] { return rp && rp->GetState() == 18; }, 240000);
    w.Answer(L"dog");
    w.Run(500);
    TimeFrames(state, "rushpot", [&] { g_game->Frame(); });
}

void BM_WrapUp(benchmark::State& state) {
    auto& w = g_game->w;
    LogicRushpot* rp = w.ScriptAs<LogicRushpot>();
    for (const wchar_t* text : {L"cat", L"fish", L"dog", L"emu", L"cat", L"dog", L"yak", L"cat", L"fish"}) {
        if (!w.RunUntil([&] { return w.ScriptAs<LogicRushpot>() == rp && rp->GetState() == 18; }, 240000))
            break;
        w.Answer(text);
    }
    g_game->UntilLogic(ZarnLogic::WAIT_FOR_RUSHPOT_SCORES_STATE);
    w.Deliver(L"awd~2~7~1");
    w.Deliver(L"rps~2~anna~280~bob~F45");
    if (!g_game->UntilScript<LogicRPWrapUp>(16))
        state.SkipWithError("no wrap-up");
    TimeFrames(state, "wrap-up", [&] { g_game->Frame(); });
    g_game.reset();
}

BENCHMARK(BM_BareCopyAndFlip)->Iterations(FRAMES)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MainMenu)->Iterations(FRAMES)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoomSelect)->Iterations(FRAMES)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Round)->Iterations(FRAMES)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScoreSummary)->Iterations(FRAMES)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Rushpot)->Iterations(FRAMES)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WrapUp)->Iterations(FRAMES)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The runtime tree is the working directory; what the client writes goes to a fresh home.
    if (chdir(ZARN_RUN_DIR) != 0)
        std::perror("chdir");
    char home[] = "/tmp/bench_frame_scenes.XXXXXX";
    if (mkdtemp(home))
        setenv("ZARNIVAL_HOME", home, 1);
    setenv("FW_BROWSER", "headless", 1);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n%-18s %10s %10s %10s %12s %12s\n", "scene", "median ms", "p99 ms", "bare ms", "median/bare",
                "p99/bare");
    for (auto& [name, f] : g_figures) {
        double bare = f.bareMedian;
        std::printf("%-18s %10.3f %10.3f %10.3f %12.1f %12.1f\n", name.c_str(), f.median, f.p99, bare,
                    bare > 0 ? f.median / bare : 0.0, bare > 0 ? f.p99 / bare : 0.0);
    }
    std::printf("targets: main menu within 3x, every game scene within 6x\n");
    return 0;
}
