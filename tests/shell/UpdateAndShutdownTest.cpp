// The update check's path, the shut-down wait for the avatar loader (one that stops and
// one that does not), and the Tab key outside the game screen.

#include "BootWindowTestScreen.h"
#include "ShellTestApp.h"

#include "framework/testing/LogCapture.h"
#include "screens/AvatarLoader.h"

#include <gtest/gtest.h>

namespace {

// A loader whose thread keeps reporting that it runs, however it is asked to stop.
class StuckLoader : public AvatarLoader {
public:
    explicit StuckLoader(ZarnMP* app) : AvatarLoader(app, Debug::WS2S(app->GetAvatarHost()), false) {
        Start();
    }
    ~StuckLoader() override {
        stuck = false;
        PleaseDie();
        Stop();
    }
    bool IsRunning() const override { return stuck || AvatarLoader::IsRunning(); }
    bool stuck = true;
};

} // namespace

TEST(UpdateCheck, AsksForTheVersionsIniOnlyWhenChecking) {
    shelltest::BootedApp b;
    ASSERT_TRUE(b.booted);
    ZarnMPScript& script = b.Script();
    fw::test::LogCapture log;
    EXPECT_FALSE(script.HandleUpdate(false, L"", L""));
    EXPECT_FALSE(log.Contains(L"zv/updater"));

    EXPECT_TRUE(script.HandleUpdate(true, L"", L"")) << "true whatever the update kit answers";
    EXPECT_TRUE(log.Contains(L"(zv/updater209.ini)"));
    EXPECT_FALSE(b.app.IsQuitting()) << "no update kit took over";

    const struct {
        const wchar_t* version;
        const wchar_t* path;
    } versions[] = {{L"310", L"(zv/updater310.ini)"}, {L"3.1.2", L"(zv/updater31.2.ini)"}};
    for (const auto& v : versions) {
        Debug::SetProductVersion(v.version);
        script.HandleUpdate(true, L"", L"");
        EXPECT_TRUE(log.Contains(v.path)) << Debug::WS2S(v.version);
    }
    Debug::SetProductVersion(L"2.09");
}

TEST(ShutdownWait, AStoppedLoaderIsDeletedAndTheConnectionGoes) {
    shelltest::BootedApp b;
    ASSERT_TRUE(b.booted);
    ZarnMPScript& script = b.Script();
    delete script._avatarLoader;
    script._avatarLoader = new AvatarLoader(&b.app);
    fw::test::LogCapture log;
    script.WaitOnThreads();
    EXPECT_EQ(script._avatarLoader, nullptr);
    EXPECT_FALSE(log.Contains(L"Avatar Loader Did not Quit Properly!"));
    EXPECT_EQ(b.app._matcher, nullptr);
    script.WaitOnThreads(); // nothing left to stop
}

TEST(ShutdownWait, ALoaderThatKeepsRunningIsGivenFiveSecondsAndNotDeleted) {
    shelltest::BootedApp b;
    ASSERT_TRUE(b.booted);
    ZarnMPScript& script = b.Script();
    delete script._avatarLoader;
    auto* loader = new StuckLoader(&b.app);
    script._avatarLoader = loader;
    fw::test::LogCapture log;
    const unsigned start = b.harness.Now();
    script.WaitOnThreads();
    const unsigned waited = b.harness.Now() - start;
    EXPECT_GT(waited, 5000u);
    EXPECT_LE(waited, 5040u) << "in 20 ms steps";
    EXPECT_EQ(log.Count(L"Avatar Loader Did not Quit Properly!"), 1);
    EXPECT_EQ(script._avatarLoader, nullptr);
    loader->stuck = false;
    delete loader; // left alive by the wait: still ours to free
}

TEST(TabKey, OnlyTheGameScreenTakesIt) {
    shelltest::BootedApp b;
    ASSERT_TRUE(b.booted);
    sidewindow::TestScreen lobby;
    lobby.Install();
    EXPECT_FALSE(b.Script().KeyDown(SDLK_TAB, KMOD_NONE, L'\t', true));
    CurrentScreen = b.Script().GetGameScreen();
    EXPECT_FALSE(b.Script().KeyDown(SDLK_a, KMOD_NONE, L'a', true));
    CurrentScreen = nullptr;
}
