#pragma once
// The booted client for the main script's tests: an in-memory password store, the headless
// browser, players.cfg in the test's home, and helpers to reach the main menu and to read
// what the player sees.

#include "ShellTestApp.h"

#include "framework/cast/AnimationManager.h"
#include "framework/cast/Cast.h"
#include "framework/cast/CastMemberDialog.h"
#include "framework/cast/CastMemberText.h"
#include "framework/config/ConfigFile.h"
#include "framework/core/StringUtils.h"
#include "shell/LoginRecord.h"
#include "shell/PasswordStore.h"
#include "shell/WebWindow.h"
#include "tests/support/ClosedPort.h"
#include "vistrel/VistrelTest.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace mainscripttest {

inline std::string PlayersPath() { return fw::UserConfigDir() + "/players.cfg"; }

inline void WritePlayers(const std::string& text) { std::ofstream(PlayersPath()) << text; }

inline std::string ReadPlayers() {
    std::ifstream in(PlayersPath());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}


// Everything a test of the main script starts from; the app boots but has not run a frame.
class MainScriptFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::remove(PlayersPath().c_str());
        auto store = std::make_unique<MemoryPasswordStore>();
        keyring = store.get();
        PasswordStore::Install(std::move(store));
        setenv("FW_BROWSER", "headless", 1);
        vistrel::test::Browser::Reset();
    }
    void TearDown() override {
        app.reset();
        PasswordStore::Install(nullptr);
        vistrel::test::Browser::Reset();
        std::remove(PlayersPath().c_str());
    }

    // Boots; the web host is the given one (default: a port nothing listens on).
    void Boot(const std::string& webHost = std::string()) {
        app = std::make_unique<shelltest::BootedApp>();
        ASSERT_TRUE(app->booted);
        app->app._webHost =
            Debug::S2WS(webHost.empty() ? closed.Host() : webHost);
        app->Script()._musicOn = true;
    }

    bool RunToState(int state, int maxFrames = 400) {
        return app->harness.RunUntil([&] { return Script().GetState() == state; }, maxFrames);
    }
    // The main menu, shown and settled.
    bool RunToMenu() {
        if (!RunToState(11)) {
            ADD_FAILURE() << "main menu not reached; state " << Script().GetState() << " next "
                          << Script().GetNextState();
            return false;
        }
        app->harness.Step(3);
        return Script().GetState() == 11;
    }

    ZarnMPScript& Script() { return app->Script(); }
    fw::test::Harness& H() { return app->harness; }
    LoginRecord& Account() { return *Script().GetLoginRecord(); }

    // The framework dialog on top of the script's cast, or null.
    CastMemberDialog* OpenDialog() {
        Cast* cast = Script().GetCast();
        return cast ? cast->GetDialog() : nullptr;
    }
    int OpenDialogId() {
        CastMemberDialog* d = OpenDialog();
        return d ? d->GetID() : -1;
    }
    std::wstring OpenDialogSection() {
        CastMemberDialog* d = OpenDialog();
        return d ? d->GetSection() : L"";
    }
    std::wstring ItemText(CastMemberDialog* d, int item) {
        DialogItem* i = d ? d->GetItemByID(item) : nullptr;
        return i ? i->GetText() : L"<no item>";
    }

    MemoryPasswordStore* keyring = nullptr;
    // The default web host: refuses every connect while the app lives.
    testsupport::ClosedPort closed;
    std::unique_ptr<shelltest::BootedApp> app;
};

} // namespace mainscripttest
