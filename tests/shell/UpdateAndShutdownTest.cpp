// The update check's path, the shut-down wait for the avatar loader (one that stops and
// one that does not), and the Tab key outside the game screen.

#include "BootWindowTestScreen.h"
#include "ShellTestApp.h"

#include "framework/testing/LogCapture.h"
#include "comm/HttpGet.h"
#include "screens/AvatarLoader.h"
#include "screens/ServletReader.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A loader whose thread keeps reporting that it runs, however it is asked to stop.
class StuckLoader : public AvatarLoader {
public:
    explicit StuckLoader(ZarnMP* app) : AvatarLoader(app, Debug::WS2S(app->GetAvatarHost()), false) {
        Start();
    }
    ~StuckLoader() override {
        // Cleared first so that IsRunning() reports the thread's real state. The thread is stopped
        // here, while the object is still a StuckLoader, and not left to the base destructor.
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
    // Without checking, the call returns false and the log shows that no update path was built.
    EXPECT_FALSE(script.HandleUpdate(false, L"", L""));
    EXPECT_FALSE(log.Contains(L"zv/updater"));

    EXPECT_TRUE(script.HandleUpdate(true, L"", L"")) << "true whatever the update kit answers";
    EXPECT_TRUE(log.Contains(L"(zv/updater209.ini)"));
    EXPECT_FALSE(b.app.IsQuitting()) << "no update kit took over";

    const struct {
        // The file name takes the product version with its first dot removed: "2.09" gives 209,
        // "310" has none to lose, and "3.1.2" gives 31.2 because the second dot stays.
        const wchar_t* version;
        const wchar_t* path;
    } versions[] = {{L"310", L"(zv/updater310.ini)"}, {L"3.1.2", L"(zv/updater31.2.ini)"}};
    for (const auto& v : versions) {
        Debug::SetProductVersion(v.version);
        script.HandleUpdate(true, L"", L"");
        EXPECT_TRUE(log.Contains(v.path)) << Debug::WS2S(v.version);
    }
    // The version is a static setting, so it is put back for the tests that run afterwards in the
    // same process.
    Debug::SetProductVersion(L"2.09");
}

TEST(ShutdownWait, AStoppedLoaderIsDeletedAndTheConnectionGoes) {
    shelltest::BootedApp b;
    ASSERT_TRUE(b.booted);
    ZarnMPScript& script = b.Script();
    // The script holds a plain pointer, so the loader it already has is deleted before the new one
    // takes its place.
    delete script._avatarLoader;
    script._avatarLoader = new AvatarLoader(&b.app);
    fw::test::LogCapture log;
    script.WaitOnThreads();
    EXPECT_EQ(script._avatarLoader, nullptr);
    EXPECT_FALSE(log.Contains(L"Avatar Loader Did not Quit Properly!"));
    EXPECT_EQ(b.app._matcher, nullptr);
    // The loader pointer and the connection are both null by now, so this checks that a second
    // wait copes with that.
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
    // Read from the harness's clock, on which the wait runs, so the test does not take five real
    // seconds.
    const unsigned start = b.harness.Now();
    script.WaitOnThreads();
    const unsigned waited = b.harness.Now() - start;
    EXPECT_GT(waited, 5000u);
    // The limit leaves room for two 20 ms steps beyond the 5000 ms.
    EXPECT_LE(waited, 5040u) << "in 20 ms steps";
    EXPECT_EQ(log.Count(L"Avatar Loader Did not Quit Properly!"), 1);
    EXPECT_EQ(script._avatarLoader, loader) << "kept for the application to wait for";
    // Lets the loader report its real state again before b is destroyed, so that the application's
    // own wait for it can end.
    loader->stuck = false;
}

namespace {

// A web server on 127.0.0.1 that takes one connection and answers nothing until it goes.
class StallingPeer {
public:
    // The port is left at zero, so the system picks a free one; getsockname then reads it back for
    // Host().
    StallingPeer() {
        _listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(_listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(_listener, 2);
        socklen_t length = sizeof a;
        ::getsockname(_listener, reinterpret_cast<sockaddr*>(&a), &length);
        _port = ntohs(a.sin_port);
    }
    ~StallingPeer() {
        if (_client >= 0)
            ::close(_client);
        ::close(_listener);
    }
    std::string Host() const { return "127.0.0.1:" + std::to_string(_port); }
    // Waits up to waitMs for a connection and returns false when none came, so it can be called
    // again frame after frame.
    bool Accept(int waitMs) {
        pollfd fd{_listener, POLLIN, 0};
        if (::poll(&fd, 1, waitMs) <= 0)
            return false;
        _client = ::accept(_listener, nullptr, nullptr);
        return _client >= 0;
    }
    // The client has closed its end (the request is over).
    bool ClientGone() {
        // The request's own bytes may still be unread, so they are drained first. A recv of 0 is
        // the client closing and a negative one a broken connection; both count as gone. With
        // nothing to read the connection is still open, and the result is false.
        pollfd fd{_client, POLLIN, 0};
        char chunk[512];
        while (::poll(&fd, 1, 0) > 0) {
            if (::recv(_client, chunk, sizeof chunk, 0) <= 0)
                return true;
        }
        return false;
    }

private:
    int _listener = -1;
    int _client = -1;
    uint16_t _port = 0;
};

} // namespace

TEST(ShutdownWait, TheApplicationOutlivesARequestThatOutlastsTheWait) {
    // Declared before the application, so the peer and its sockets are still there when the
    // application is taken down.
    StallingPeer peer;
    // Held by pointer so that the shut-down can be started in the middle of the test and its
    // effects checked afterwards.
    auto b = std::make_unique<shelltest::BootedApp>();
    ASSERT_TRUE(b->booted);
    // Longer than the shut-down's five seconds of (fake) waiting, short for the test.
    HttpGet::SetLimits(2000, 2000);
    ZarnMPScript& script = b->Script();
    delete script._avatarLoader;
    script._avatarLoader = new AvatarLoader(&b->app);
    PlayerListReader.SetHost(peer.Host());
    PlayerListReader.SetPath("PlayerListServlet?room=Stall");
    PlayerListReader.SetRefreshFlag(true);
    // The worker's pause runs on the test clock: frames move it.
    bool accepted = false;
    // At most 300 frames, each followed by up to 10 ms of real waiting, which gives the worker's
    // thread a chance to connect.
    for (int i = 0; i < 300 && !accepted; ++i) {
        b->harness.Step();
        accepted = peer.Accept(10);
    }
    ASSERT_TRUE(accepted) << "the worker did not start its request";

    fw::test::LogCapture log;
    // Runs the whole shut-down. It has to outwait the request, because the worker still uses the
    // application; when it returns, the worker's connection must be closed.
    b.reset();
    EXPECT_TRUE(peer.ClientGone()) << "the application went while its worker was still in the request";
    EXPECT_TRUE(log.Contains(L"Waiting for the avatar loader's last request to end"));
    // The limits and the reader's path and host outlive the application, so they are reset for
    // later tests.
    HttpGet::SetLimits(0, 0);
    PlayerListReader.SetPath("");
    PlayerListReader.SetHost("");
}

namespace {
// Reaches the reader's mutex through a derived type and returns the handle itself, without locking
// it.
struct ReaderLock : ServletReader {
    static SDL_mutex* Of(ServletReader& reader) { return reader.*(&ReaderLock::_mutex); }
};
} // namespace

TEST(ShutdownWait, TheServletReadersKeepTheirLocksForTheNextApplication) {
    ServletReader* const readers[] = {&TeamRoomReader, &SoloRoomReader, &PlayerListReader, &PopulationReader};
    std::vector<SDL_mutex*> locks;
    for (ServletReader* r : readers)
        locks.push_back(ReaderLock::Of(*r));
    // Two applications in turn: the second would run into trouble if the first one's shut-down had
    // destroyed the locks of the global readers.
    for (int app = 0; app < 2; ++app) {
        shelltest::BootedApp b;
        ASSERT_TRUE(b.booted);
        b.harness.Step();
    }
    for (std::size_t i = 0; i < locks.size(); ++i) {
        SDL_mutex* lock = ReaderLock::Of(*readers[i]);
        ASSERT_NE(lock, nullptr) << "reader " << i << " no longer locks";
        // The same handle as before both runs, so the lock was neither destroyed nor made anew;
        // taking and releasing it then shows that it still works and that no one left it held.
        EXPECT_EQ(lock, locks[i]);
        EXPECT_EQ(SDL_mutexP(lock), 0);
        EXPECT_EQ(SDL_mutexV(lock), 0);
        EXPECT_FALSE(readers[i]->GetRefreshFlag()) << "nothing asked by a gone application stays";
    }
}

TEST(TabKey, OnlyTheGameScreenTakesIt) {
    shelltest::BootedApp b;
    ASSERT_TRUE(b.booted);
    sidewindow::TestScreen lobby;
    lobby.Install();
    // False means that the key was not taken; the current screen here is the test screen.
    EXPECT_FALSE(b.Script().KeyDown(SDLK_TAB, KMOD_NONE, L'\t', true));
    CurrentScreen = b.Script().GetGameScreen();
    // On the game screen an ordinary letter is not taken at this level either.
    EXPECT_FALSE(b.Script().KeyDown(SDLK_a, KMOD_NONE, L'a', true));
    // The global must not go on pointing at a screen of this application once b is destroyed.
    CurrentScreen = nullptr;
}
