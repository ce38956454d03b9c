// The application object: start-up with the shipped configuration, the frame cap, colours,
// the chat switch and entering a room that cannot be reached.

#include "ShellTestApp.h"
#include "tests/support/ClosedPort.h"
#include "tests/support/SilentPeer.h"
#include "tests/support/PrivateRunTree.h"

#include "comm/PC1.h"
#include "framework/cast/AnimationManager.h"
#include "framework/config/ConfigFile.h"
#include "framework/core/Clock.h"
#include "framework/gfx/ConfigFileGfx.h"
#include "framework/testing/FakeClockScope.h"
#include "framework/testing/LogCapture.h"
#include "game/ZarnLogic.h"
#include "screens/RoomInfo.h"
#include "screens/ZVScreen.h"
#include "shell/LoginRecord.h"
#include "shell/ZarnMPConfigFile.h"
#include "shell/ZarnMatcher.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using shelltest::BootedApp;

namespace {

// Records what the shell asks of the screen on display.
class RecordingScreen : public ZVScreen {
public:
    int GetScreenType() override { return 1; }
    // Keeps the value of each call in order, so a test can check both what was asked for and how
    // many calls were made.
    void EnableChat(bool on) override { chat.push_back(on); }
    void OnRoomLockChanged() override { ++lockChanges; }
    std::vector<bool> chat;
    int lockChanges = 0;
};

// Writes a configuration file under ZARNIVAL_HOME and gives its path. The variable must be set,
// since a null from getenv cannot become a string. The stream is a temporary that closes at the
// end of its statement, so the text is on disk before a config object opens the path. A second
// call with the same name replaces the earlier text.
std::wstring TempConfig(const std::string& name, const std::string& text) {
    const std::string path = std::string(std::getenv("ZARNIVAL_HOME")) + "/" + name;
    std::ofstream(path) << text;
    return Debug::S2WS(path);
}


} // namespace

TEST(ZarnMPStartup, LogsItsLinesAndReadsTheShippedConfiguration) {
    BootedApp b;
    ASSERT_TRUE(b.booted);
    const auto& log = b.harness.Log();
    ASSERT_GE(log.size(), 2u);
    bool started = false;
    // rfind with position 0 only matches at the start of the line. The prefix is 23 characters
    // long, so a size over 24 means that at least two characters follow it.
    for (const std::wstring& line : log)
        started |= line.rfind(L"Application started on ", 0) == 0 && line.size() > 24;
    EXPECT_TRUE(started);
    EXPECT_TRUE(b.harness.LogContains(L"Version 2.09, build #4.05.1"));
    EXPECT_EQ(Debug::GetProductName(), L"Zarnival");
    EXPECT_EQ(Debug::GetProductNameShort(), L"ZVMP");

    ZarnMP& app = b.app;
    EXPECT_EQ(app.GetName(), L"ZarnMP");
    EXPECT_EQ(app.GetGameName(), L"ZarnMP World!");
    EXPECT_EQ(app.GetWebHost(), L"127.0.0.1:11980");
    EXPECT_EQ(app.GetAvatarHost(), L"127.0.0.1:11980");
    EXPECT_EQ(app.GetLicense(), L"zarnival");
    EXPECT_EQ(app.GetNetName(), L"Zarnival");
    // An ASSERT, because the lines below read through this pointer and a null must end the test
    // here.
    ASSERT_NE(app._config, nullptr);
    EXPECT_EQ(app._config->GetName(), L"ZarnMPConfigFile");
    EXPECT_TRUE(app._config->_chatFilter);
    EXPECT_TRUE(app._listener.GetChatFilter());
    EXPECT_EQ(app._config->_answerTimeMediumRp, 45);
    EXPECT_FALSE(app._config->_staff);
    EXPECT_EQ(RatingThresholds[1], 1200);
    EXPECT_EQ(RatingThresholds[6], 2200);
    EXPECT_TRUE(PC1::HasKey()) << "the answer-key cipher key comes from the configuration";
    EXPECT_EQ(PC1::Decrypt(PC1::Encrypt("answer")), "answer");
    ASSERT_NE(TheBot, nullptr);
    // Holds in two cases: the activation was logged, or the bot is not active. It fails only for
    // an active bot whose activation left no log line.
    EXPECT_TRUE(b.harness.LogContains(L"Bot::Activate") || !TheBot->IsActive());
    ASSERT_NE(app._script, nullptr);
    EXPECT_EQ(app.GetScript(), app._script);
    EXPECT_EQ(TheApp(), &app);
    for (const wchar_t* name : {L"PLAYER_NAME", L"QUESTIONS", L"COUNTDOWN", L"FINAL_SCORE"})
        EXPECT_NE(fw::GetRegisteredFont(name), nullptr) << Debug::WS2S(name);
    EXPECT_EQ(fw::GetRegisteredFont(L"FINAL_SCORE")->GetSize(), 192);
    // Index 7 still gives a font and index 8 gives null, so a caller that goes past the last font
    // must be ready for a null pointer.
    EXPECT_EQ(app.GetFont(7)->GetSize(), 52);
    EXPECT_EQ(app.GetFont(8), nullptr);
    EXPECT_EQ(app.GetLoginName(), L"") << "no account record yet";
    // The result of this call is not checked, because only the second one has a fixed answer: with
    // the resources already loaded it returns 0.
    app.LoadGameResources(true);
    EXPECT_EQ(app.LoadGameResources(true), 0) << "the resources are loaded once";
    // Looks for just the beginning of the key, so a line that shows the key cut short fails the
    // test as well.
    for (const std::wstring& line : log)
        EXPECT_EQ(line.find(L"w4kz"), std::wstring::npos) << "the cipher key is never logged";
}

// Each case spoils one thing in the configuration files, then expects the boot to fail and the log
// to name the file and the cause.
TEST(ZarnMPStartup, RefusedWithoutAUsableAnswerKeyOrChatFilter) {
    struct Case {
        const char* what;
        const char* answerKey; // null: the line is removed
        bool removeFilter;
        const wchar_t* error;
    };
    // The short key has 15 characters, one too few. The last case keeps a full 16-character key,
    // so that the missing filter file is the only reason for its refusal.
    const Case cases[] = {
        {"key missing", nullptr, false, L"cfg/ZarnMP.cfg: [crypto] answerkey is missing or not 16 characters"},
        {"key too short", "w4kz90517QT)!%@", false,
         L"cfg/ZarnMP.cfg: [crypto] answerkey is missing or not 16 characters"},
        {"filter lists missing", "w4kz90517QT)!%@^", true, L"cfg/cussfilter.txt: the chat filter lists cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made before the relative cfg paths are opened and declared before the app, so it is
        // destroyed after the app at the end of each pass.
        testsupport::PrivateRunTree tree;
        std::stringstream text;
        // The whole file is read into memory first, because opening it for output below empties
        // it.
        text << std::ifstream("cfg/ZarnMP.cfg").rdbuf();
        const std::string line = c.answerKey ? std::string("answerkey = ") + c.answerKey : std::string();
        // The pattern stops before the newline, so a removed key leaves an empty line and the next
        // line stays intact. A $ in the new text would be taken as a replacement pattern; the keys
        // used here have none.
        std::ofstream("cfg/ZarnMP.cfg") << std::regex_replace(text.str(), std::regex("answerkey *=[^\n]*"), line);
        if (c.removeFilter)
            std::remove("cfg/cussfilter.txt");
        // The app must be constructed after both file edits, because the boot it performs is what
        // they are meant to stop.
        BootedApp b;
        EXPECT_FALSE(b.booted);
        EXPECT_TRUE(b.harness.LogContains(c.error));
    }
}

TEST(ZarnMPConfigFile, MissingKeysGiveTheirDefaults) {
    fw::test::LogCapture log;
    // Only one key is given, so every other value checked below has to come from a default.
    ZarnMPConfigFile config(TempConfig("empty.cfg", "[answertimes]\nshort = 12.9\n"), false);
    // The fraction is cut off, not rounded: 12.9 gives 12, not 13.
    EXPECT_EQ(config._answerTimeShort, 12);
    EXPECT_EQ(config._answerTimeLong, 30);
    EXPECT_EQ(config._answerTimeShortRp, 40);
    EXPECT_EQ(config._answerTimeLongRp, 60);
    EXPECT_TRUE(config._chatFilter);
    EXPECT_FALSE(config._beta);
    EXPECT_FALSE(config._staff);
    EXPECT_EQ(config._levelImage, L"NoDefault");
    EXPECT_EQ(config._welcomePos, Point(0, 0));
    EXPECT_EQ(config._welcomeColor, Color(0, 0, 0, 255));
    EXPECT_TRUE(log.Contains(L"welcome")) << "a NoDefault key that is missing is reported";
}

// The value is read as a number and any of the non-zero values here turns the filter on: 2 counts
// as on, and 0.0 is off although its text is not just "0".
TEST(ZarnMPConfigFile, ChatFilterFlag) {
    const struct {
        const char* value;
        bool on;
    } cases[] = {{"0", false}, {"1", true}, {"2", true}, {"0.0", false}};
    for (const auto& c : cases) {
        ZarnMPConfigFile config(TempConfig("filter.cfg", std::string("[cussfilter]\nenabled = ") + c.value + "\n"),
                                false);
        EXPECT_EQ(config._chatFilter, c.on) << c.value;
    }
}

// The commands need an explicit 1. An empty file, without even the section, leaves them off just
// as a 0 does.
TEST(ZarnMPConfigFile, OperatorCommandsOffUnlessSet) {
    const struct {
        const char* text;
        bool on;
    } cases[] = {{"", false},
                 {"[developer]\noperatorcommands = 0\n", false},
                 {"[developer]\noperatorcommands = 1\n", true}};
    for (const auto& c : cases) {
        ZarnMPConfigFile config(TempConfig("developer.cfg", c.text), false);
        EXPECT_EQ(config._operatorCommands, c.on) << c.text;
    }
}

TEST(ZarnMPColours, TeamAndPalette) {
    EXPECT_EQ(ZarnMP::GetTeamColor(0), Color(255, 201, 197, 255));
    EXPECT_EQ(ZarnMP::GetTeamColor(1), Color(197, 201, 255, 255));
    // A team number that is neither 0 nor 1 gets a neutral colour of its own instead of one of the
    // two team colours.
    EXPECT_EQ(ZarnMP::GetTeamColor(-1), Color(236, 241, 237, 255));
    EXPECT_EQ(ZarnMP::GetPaletteColor(0), Color(224, 171, 41, 255));
    EXPECT_EQ(ZarnMP::GetPaletteColor(5), Color(0, 98, 138, 255));
    EXPECT_EQ(ZarnMP::GetPaletteColor(-1), Color(243, 225, 70, 255));
    // Index 12 gives the same fallback colour as -1, so a bad index on either side still yields a
    // usable colour.
    EXPECT_EQ(ZarnMP::GetPaletteColor(12), Color(243, 225, 70, 255));
}

// CapFrame compares the clock with the tick of the previous cap, sleeps for what is left of 28 ms
// and stores the new tick. The fake clock moves on by the time slept, so Now() shows the length of
// each sleep.
TEST(ZarnMPFrameCap, FramesStay28MsApartOnTheGameClock) {
    fw::test::FakeClockScope clock(5000);
    // The tick is static and outlives a test, so it is set here and put back to 0 at the end. With
    // 0 stored and the clock at 5000, far more than 28 ms seem to have passed.
    ZarnMP::_lastFrameTicks = 0;
    ZarnMP::CapFrame();
    EXPECT_EQ(clock.Now(), 5000u) << "no sleep on the first frame";
    EXPECT_EQ(ZarnMP::_lastFrameTicks, 5000u);

    clock.Advance(10);
    // The clock stands at 5010 and the last cap was at 5000, so 28 - 10 = 18 ms are slept.
    ZarnMP::CapFrame();
    EXPECT_EQ(clock.Now(), 5028u) << "entered 10 ms after the cap: sleeps 18 ms";

    clock.Advance(28);
    ZarnMP::CapFrame();
    EXPECT_EQ(clock.Now(), 5056u) << "28 ms or more: no sleep";
    // 5056 + 40 = 5096. The 12 ms beyond the cap are not made up for by a shorter wait later, as
    // the next cap counts from the stored tick.
    clock.Advance(40);
    ZarnMP::CapFrame();
    EXPECT_EQ(clock.Now(), 5096u);

    // The previous cap lies after the clock (a clock set back): no sleep, not a long one.
    ZarnMP::_lastFrameTicks = 9000;
    ZarnMP::CapFrame();
    EXPECT_EQ(clock.Now(), 5096u);
    // The stored tick is brought back to the clock, so the next frame is measured normally again.
    EXPECT_EQ(ZarnMP::_lastFrameTicks, 5096u);
    ZarnMP::_lastFrameTicks = 0;
}

TEST(ZarnMPFrameCap, TheTickCounterWrapsBetweenFrames) {
    // The clock starts 16 ticks before the 32-bit wrap. After 20 ms it reads 4, and the unsigned
    // difference from the last cap is still 20, so 8 ms more bring it to 12.
    fw::test::FakeClockScope clock(0xFFFFFFF0u);
    ZarnMP::_lastFrameTicks = 0xFFFFFFF0u;
    clock.Advance(20); // past the wrap: 20 ms since the cap
    ZarnMP::CapFrame();
    EXPECT_EQ(clock.Now(), 12u) << "sleeps the 8 ms left";
    ZarnMP::_lastFrameTicks = 0;
}

TEST(ZarnMPFrameCap, HarnessFramesAre28MsApart) {
    BootedApp b;
    ASSERT_TRUE(b.booted);
    // One frame runs before the first reading, so the time since the boot does not enter the
    // measured span of three frames, 84 ms.
    b.harness.Step();
    const unsigned first = b.harness.Now();
    b.harness.Step(3);
    EXPECT_EQ(b.harness.Now() - first, 3u * 28u);
}

TEST(ZarnMPChat, AllowedFollowsTheRoomAndPracticeMode) {
    BootedApp b;
    ASSERT_TRUE(b.booted);
    RecordingScreen screen;
    // The global points to an object on this test's stack, so it must be cleared before the test
    // returns.
    CurrentScreen = &screen;

    // Without a connection client chat is on whatever is asked.
    ZarnMP::SetChatAllowed(false);
    EXPECT_TRUE(ZarnMP::_chatAllowed);
    EXPECT_EQ(screen.chat, std::vector<bool>({true}));
    ZarnMP::SetChatAllowed(true);
    EXPECT_EQ(screen.chat.size(), 1u) << "the state in force does not call the screen again";

    // From here on a client exists, and the requested value starts to count.
    b.app._matcher = new ZarnMatcher();
    ZarnMP::SetChatAllowed(false);
    EXPECT_FALSE(ZarnMP::_chatAllowed);

    // The logic is created by hand because practice mode is read from it; no game has been
    // started.
    b.app._script->_logic = new ZarnLogic(nullptr);
    b.app._script->_logic->_practiceMode = true;
    ZarnMP::SetChatAllowed(true);
    EXPECT_FALSE(ZarnMP::_chatAllowed) << "a practice player does not chat";

    // The room's flag outranks both the practice mode still set above and the false passed below.
    b.app._matcher->_room.fullchat = true;
    ZarnMP::SetChatAllowed(false);
    EXPECT_TRUE(ZarnMP::_chatAllowed) << "a full-chat room always chats";
    // Three entries for five calls: on without a client, off once a client exists, on again
    // through the room. The two calls that left the state as it was added nothing.
    EXPECT_EQ(screen.chat, std::vector<bool>({true, false, true}));

    b.app.SetLockEnabled(false);
    EXPECT_FALSE(b.app._lockEnabled);
    EXPECT_EQ(screen.lockChanges, 1);

    // The test made this logic, so it deletes it, and the null keeps the script from holding a
    // pointer to freed memory.
    delete b.app._script->_logic;
    b.app._script->_logic = nullptr;
    b.app.DeleteMatcher();
    CurrentScreen = nullptr;
}

TEST(ZarnMPConnect, AnUnreachableRoomDeletesTheClientAndGoesToState110) {
    // The join's connect waits at most the configured bound, drawing the window meanwhile.
    testsupport::PrivateRunTree tree;
    testsupport::NeverConnectingPeer silent;
    testsupport::ClosedPort closed;
    // Checked first, because if the peer could complete a connect, the second case would test
    // something else.
    ASSERT_TRUE(silent.Full()) << "the loopback trick no longer makes a connect hang";
    BootedApp b;
    ASSERT_TRUE(b.booted);
    // Shortens the configured bound before the first Connect, so the hanging case ends well within
    // the 5000 ms checked below.
    b.app._config->Write(L"net", L"lobbyconnecttimeout", 300);
    const struct {
        const char* what;
        std::wstring host;
        // True when the connect hangs; only then are the drawn frames and the event queue checked.
        bool waits;
    } cases[] = {
        {"nobody listens", Debug::S2WS(closed.Host()), false},
        {"the connect never completes", Debug::S2WS(silent.Host()), true},
    };
    for (const auto& c : cases) {
        RoomInfo room(c.host, L"Fun_1", 3, false, false, false);
        // Input that comes during the wait is kept for the frames after it; motion is dropped.
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym = SDLK_ESCAPE;
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        // The motion goes in ahead of the key. Were it kept, two events would be left and the
        // first would not be the key.
        ASSERT_EQ(SDL_PushEvent(&motion), 0);
        ASSERT_EQ(SDL_PushEvent(&key), 0);
        const unsigned long frames = b.app.GetAnimationManager()->FrameCount();
        // The steady clock measures real time, which is what a blocked connect would use up.
        const auto start = std::chrono::steady_clock::now();
        b.app.Connect(room, 1);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 5000) << c.what;
        SDL_Event left[4];
        // SDL_GETEVENT takes the events off the queue, so the key pushed in this pass is not still
        // there in the next one. Room for four lets a surplus event show in the count.
        const int kept = SDL_PeepEvents(left, 4, SDL_GETEVENT, SDL_ALLEVENTS);
        if (c.waits) {
            // More than one frame beyond the count taken before Connect, so a single redraw is not
            // enough.
            EXPECT_GT(b.app.GetAnimationManager()->FrameCount(), frames + 1) << c.what << ": drawn while waiting";
            ASSERT_EQ(kept, 1) << c.what;
            EXPECT_EQ(left[0].type, SDL_KEYDOWN) << c.what;
        }
        EXPECT_EQ(b.app._matcher, nullptr) << c.what;
        // The team passed to Connect is kept even though the connection failed.
        EXPECT_EQ(b.app._team, 1) << c.what;
        EXPECT_EQ(b.Script().GetNextState(), 110) << c.what;
        EXPECT_TRUE(b.app._roster.players.empty()) << c.what;
    }
}

TEST(ZarnMPPlayerName, PartBeforeTheFirstDot) {
    BootedApp b;
    ASSERT_TRUE(b.booted);
    ConfigFile* game = b.app.GetGameConfig();
    ASSERT_NE(game, nullptr);
    const struct {
        const wchar_t* file;
        // A name without a dot is used whole, a leading dot gives an empty name, and with several
        // dots only the part before the first one counts.
        const wchar_t* name;
    } cases[] = {{L"anna.cfg", L"anna"}, {L"anna", L"anna"}, {L".hidden", L""}, {L"a.b.c", L"a"}};
    for (const auto& c : cases) {
        // The name is worked out from the current setting at each call, so one booted app serves
        // all cases.
        game->Write(L"player", L"file", c.file);
        EXPECT_EQ(b.app.GetPlayerName(), c.name) << Debug::WS2S(c.file);
    }
}

TEST(ZarnMPLoginName, FollowsTheAccountAndFiltersTheRoster) {
    BootedApp b;
    ASSERT_TRUE(b.booted);
    LoginRecord* account = b.Script().GetLoginRecord();
    EXPECT_EQ(b.app.GetLoginName(), L"");
    account->SetLogin(L"Anna", L"pw", L"7");
    EXPECT_EQ(b.app.GetLoginName(), L"Anna");

    // The first name differs from the login Anna only in case, which makes it the local player's
    // own entry.
    for (const wchar_t* name : {L"anna", L"bob"}) {
        PlayerRecord p;
        p.SetName(name);
        p.SetTeam(0);
        b.app._roster.AddPlayer(p);
    }
    std::vector<PlayerRecord> others, team;
    b.app._roster.GetPlayers(others, true, false);
    // Both players were put in team 0, the one this call reads, so only the local-player rule can
    // remove anna.
    b.app._roster.GetRedPlayers(team, true, false);
    ASSERT_EQ(others.size(), 1u) << "the local player is left out whatever the case";
    EXPECT_EQ(others[0].name, L"bob");
    ASSERT_EQ(team.size(), 1u);
    EXPECT_EQ(team[0].name, L"bob");
    EXPECT_FALSE(b.app._roster.HasPlayer(L"Anna"));

    // The app's login name comes from the account record, so logging out empties it without a
    // further call.
    account->Logout();
    EXPECT_EQ(b.app.GetLoginName(), L"");
}
