// The harness and the framework's own states, on the sample application.
#include "framework/app/SampleMenu.h"
#include "framework/cast/AnimationManager.h"
#include "framework/cast/Cast.h"
#include "framework/cast/CastMember.h"
#include "framework/cast/CastMemberImage.h"
#include "framework/core/Clock.h"
#include "framework/core/StringUtils.h"
#include "framework/testing/LogCapture.h"
#include "framework/testing/Harness.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Boots the sample menu application in the test harness and checks it through script states, cast
// members, log lines and frame times. Where a test boots the app, it declares the Harness first,
// so the app is destroyed before it. Time moves as the test steps frames, which makes states and
// timings repeatable. The instance lock test works on the lock file directly, without a Harness.
// Screenshots go to ZARNIVAL_HOME, or to /tmp when that is unset.
std::string OutDir() {
    const char* home = std::getenv("ZARNIVAL_HOME");
    return home ? home : "/tmp";
}

TEST(SampleMenu, BootsIntoTheMainMenuAndPlaysAndQuits) {
    fw::test::Harness h;
    fw::SampleMenuApp app;
    ASSERT_TRUE(h.Boot(app));
    // Asserted rather than expected, because the lookups below need the menu's cast to be current.
    ASSERT_TRUE(h.RunUntil([&] { return app.GetScript()->GetState() == 11; }, 10));
    EXPECT_EQ(h.CurrentCast()->GetName(), L"Menu cast");
    h.Step(30); // the fade-in
    CastMember* solo = h.Member(L"menu button 1");
    ASSERT_NE(solo, nullptr);
    EXPECT_TRUE(h.Screenshot(OutDir() + "/menu.png"));
    h.Click(solo->GetX() + 10, solo->GetY() + 10);
    ASSERT_TRUE(h.RunUntil([&] { return app.GetScript()->GetState() == 100; }, 5));
    EXPECT_EQ(app.GetScript()->GetGameVariant(), 1);
    EXPECT_NE(h.Member(L"play text"), nullptr);
    // 17 after 2 s, then back through 9 to the menu.
    ASSERT_TRUE(h.RunUntil([&] { return app.GetScript()->GetState() == 11; }, 100));
    EXPECT_EQ(h.Member(L"play text"), nullptr);
    CastMember* quit = h.Member(L"menu button 11");
    ASSERT_NE(quit, nullptr);
    h.Click(quit->GetX() + 5, quit->GetY() + 5);
    // The click is only input; quitting is polled for, and Shutdown must still return 0
    // afterwards.
    ASSERT_TRUE(h.RunUntil([&] { return app.IsQuitting(); }, 5));
    EXPECT_EQ(h.Shutdown(), 0);
    EXPECT_TRUE(h.LogContains(L"update check skipped"));
}

TEST(SampleMenu, StartStateAgainKeepsTheMenuCastAndWhatTheGameAddedToIt) {
    fw::test::Harness h;
    fw::SampleMenuApp app;
    ASSERT_TRUE(h.Boot(app));
    ASSERT_TRUE(h.RunUntil([&] { return app.GetScript()->GetState() == 11; }, 10));
    Cast* menu = h.CurrentCast();
    auto* note = new CastMemberImage(menu, L"img_cursor", 10, 10, 50);
    // Marked as owned by the cast, so the test keeps only a borrowed pointer and never deletes the
    // note.
    note->SetCastOwned(true);
    note->SetName(L"game note");
    app.GetScript()->DoState(8); // a game restarting its menu
    // Pointers are compared, not contents: a fresh cast that merely looked like the menu would not
    // do, and the note must be the same object.
    EXPECT_EQ(app.GetScript()->GetMenuCast(), menu);
    EXPECT_EQ(h.CurrentCast(), menu);
    EXPECT_EQ(h.Member(L"game note"), note);
    h.Step(2);
    h.Shutdown();
}

TEST(SampleMenu, WindowIconIsReadInAnyImageFormat) {
    fw::test::Harness h;
    fw::SampleMenuApp app;
    ASSERT_TRUE(h.Boot(app));
    h.Step();
    const std::string png = OutDir() + "/icon.png";
    ASSERT_TRUE(h.Screenshot(png));
    app.SetTitle(L"Sample", Debug::S2WS(png));
    // Has to be checked before the missing icon is tried, since that call logs the very text
    // denied here.
    EXPECT_FALSE(h.LogContains(L"no window icon"));
    app.SetTitle(L"Sample", L"images/no-such-icon.gif");
    EXPECT_TRUE(h.LogContains(L"no window icon images/no-such-icon.gif"));
    h.Shutdown();
}

TEST(SingleInstance, AnotherHolderOfTheLockStopsTheStartUntilItLetsGo) {
    const std::string path = fw::UserStateDir() + "/zarnival.lock";
    // A flock lock belongs to the open file description, so a second open within this one process
    // conflicts just as another process would.
    int other = ::open(path.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    fw::test::LogCapture log;
    EXPECT_FALSE(Framework::OkToRun());
    EXPECT_TRUE(log.Contains(L"the game is running already"));
    ::close(other);
    EXPECT_TRUE(Framework::OkToRun());
    EXPECT_TRUE(Framework::OkToRun()); // this process holds it now
}

TEST(FrameCap, FramesAreExactly28msApartOnTheFakeClock) {
    // Whether the harness steps slower or faster than the cap, the frames keep 28 ms.
    for (unsigned step : {28u, 10u, 1u}) {
        SCOPED_TRACE(step);
        fw::test::Options o;
        // 28 is no multiple of 10, so a frame start rounded up to whole harness steps would come
        // at 30 ms and fail.
        o.frameMs = step;
        fw::test::Harness h(o);
        fw::SampleMenuApp app;
        ASSERT_TRUE(h.Boot(app));
        std::vector<unsigned> starts;
        // Set after Boot, so exactly the 12 stepped frames are recorded, giving 11 gaps to
        // compare.
        h.SetAfterFrame([&] { starts.push_back(GameTime::Time()); });
        h.Step(12);
        ASSERT_EQ(starts.size(), 12u);
        for (size_t i = 1; i < starts.size(); ++i)
            EXPECT_EQ(starts[i] - starts[i - 1], 28u);
    }
}

TEST(Harness, TwoRunsWithOneSeedGiveTheSameLog) {
    auto run = [](unsigned seed) {
        fw::test::Options o;
        o.seed = seed;
        fw::test::Harness h(o);
        fw::SampleMenuApp app;
        EXPECT_TRUE(h.Boot(app));
        h.Step(20);
        // Writes a random number and the tick count into the log, so a difference in either one
        // makes the two logs unequal.
        Debug::DebugVar(0, L"random %d at %u", fw::Rand() % 1000, fw::Ticks());
        if (CastMember* b = h.Member(L"menu button 2"))
            h.Click(b->GetX() + 3, b->GetY() + 3);
        h.Step(100);
        h.Shutdown();
        return h.Log();
    };
    auto a = run(7);
    auto b = run(7);
    EXPECT_EQ(a, b);
    // Two empty logs would be equal too and prove nothing.
    EXPECT_FALSE(a.empty());
}

TEST(Harness, TheLogKeepsOnlyTheNewestLines) {
    fw::test::Options o;
    o.logLines = 3;
    fw::test::Harness h(o);
    for (int i = 0; i < 10; ++i)
        Debug::DebugVar(0, L"line %d", i);
    // Ten lines, 0 to 9, go into a log of three: 7, 8 and 9 stay, in the order written, and 6 is
    // the newest one dropped.
    EXPECT_EQ(h.Log(), (std::vector<std::wstring>{L"line 7", L"line 8", L"line 9"}));
    EXPECT_FALSE(h.LogContains(L"line 6"));
}

} // namespace
