// The saved sign-in's password against a real Secret Service: gnome-keyring-daemon in a
// private D-Bus session (dbus-run-session), headless, with its files in the test's home.
// The outer test starts that session and runs the inner one in it; skipped with a message
// when the tools are missing.

#include "tests/shell/MainScriptTestApp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

// Splits PATH at the colons and tries the tool in each piece. For "/usr/bin:/bin" (13 characters)
// the pieces start at 0 and 9; start then becomes 14, which ends the loop.
bool OnPath(const std::string& tool) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string candidate = dirs.substr(start, end - start) + "/" + tool;
        if (access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

TEST(SignInKeyring, PasswordIsKeptInTheSecretServiceAndFoundAtTheNextStart) {
    if (std::getenv("ZARN_KEYRING_CHILD"))
        GTEST_SKIP() << "inside the keyring session";
    if (!OnPath("dbus-run-session") || !OnPath("gnome-keyring-daemon"))
        GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon is not installed (Debian: dbus, gnome-keyring)";

    const std::string home = std::string(std::getenv("ZARNIVAL_HOME")) + "/keyring-home";
    const std::string runtime = home + "/run";
    // Parent first, because mkdir creates one level. The results aren't checked, so directories
    // left by an earlier run are accepted.
    mkdir(home.c_str(), 0700);
    mkdir(runtime.c_str(), 0700);
    const std::string self = "/proc/self/exe";
    char buffer[4096];
    // Resolved in this process, because in the spawned ones the same link would name env or the
    // shell. readlink adds no terminating zero, so the string is built from n.
    const ssize_t n = readlink(self.c_str(), buffer, sizeof buffer - 1);
    ASSERT_GT(n, 0);
    const std::string exe(buffer, static_cast<std::size_t>(n));
    // A throwaway password creates and unlocks the test's own login keyring without a prompt.
    const std::string script = "printf 'zarnival-test' | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; "
                               "exec \"$0\" --gtest_filter='SignInKeyringChild.*'";
    // env sets the variables for the child alone. exe follows the script, so sh passes it in as $0
    // and the path never has to be quoted into the script text.
    std::vector<std::string> args = {"/usr/bin/env", "HOME=" + home, "XDG_DATA_HOME=" + home + "/data",
                                     "XDG_RUNTIME_DIR=" + runtime, "ZARN_KEYRING_CHILD=1", "dbus-run-session",
                                     "--", "sh", "-c", script, exe};
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must stay unchanged until posix_spawn has
    // returned.
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    // O_CLOEXEC keeps the pipe's own descriptors out of the child; the dup2 copies on 1 and 2
    // don't carry the flag and stay open.
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While this process held the write end, the draining loop below would never see end of file.
    close(out[1]);
    ASSERT_EQ(spawned, 0);

    std::string output;
    int status = -1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (true) {
        pollfd p{out[0], POLLIN, 0};
        // Reading while the child runs keeps it from blocking on a full pipe; the 100 ms limit
        // lets the exit and deadline checks run even when it prints nothing.
        if (poll(&p, 1, 100) > 0) {
            char chunk[4096];
            const ssize_t got = read(out[0], chunk, sizeof chunk);
            if (got > 0)
                output.append(chunk, static_cast<std::size_t>(got));
        }
        if (waitpid(pid, &status, WNOHANG) == pid)
            break;
        if (std::chrono::steady_clock::now() > until) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "the keyring session did not end in time\n" << output;
            break;
        }
    }
    // The child may end with output still in the pipe. The script sends the daemon's output to
    // /dev/null, so the daemon holds no write end that would delay end of file.
    for (char chunk[4096];;) {
        const ssize_t got = read(out[0], chunk, sizeof chunk);
        if (got <= 0)
            break;
        output.append(chunk, static_cast<std::size_t>(got));
    }
    close(out[0]);
    // A child that skipped also exits with 0, so its text decides: skipped, and nothing passed.
    if (output.find("[  SKIPPED ]") != std::string::npos && output.find("[  PASSED  ] 0 tests") != std::string::npos)
        GTEST_SKIP() << "no Secret Service in the session:\n" << output;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    // Exit status 0 alone would also fit a filter that matched no test.
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

class SignInKeyringChild : public mainscripttest::MainScriptFixture {
protected:
    void SetUp() override {
        if (!std::getenv("ZARN_KEYRING_CHILD"))
            GTEST_SKIP() << "runs inside the keyring session of SignInKeyring";
        MainScriptFixture::SetUp();
        PasswordStore::Install(nullptr); // the real Secret Service store
    }
};

TEST_F(SignInKeyringChild, SaveAndFindAgain) {
    if (!PasswordStore::Current().Available())
        GTEST_SKIP() << "the Secret Service did not answer";
    // A password left by an earlier run must not satisfy the lookups below.
    PasswordStore::Current().Clear();

    Boot();
    ASSERT_TRUE(RunToMenu());
    Script().SaveLogin(L"keyringuser", L"kr-secret \u00e9");
    const std::string players = mainscripttest::ReadPlayers();
    EXPECT_NE(players.find("name = keyringuser"), std::string::npos) << players;
    EXPECT_EQ(players.find("kr-secret"), std::string::npos) << "not in players.cfg";
    app.reset();

    // The next start: a new store finds it, and the client posts it.
    EXPECT_EQ(PasswordStore::NewSecretService()->Lookup(L"keyringuser"), L"kr-secret \u00e9");
    Boot();
    H().Step();
    const auto history = vistrel::test::Browser::History();
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history[0].method, "POST");
    EXPECT_EQ(history[0].bodyLength, std::string("name=keyringuser&pass=kr-secret+%C3%A9").size());

    // Sign-out and refusals forget it.
    Script().SaveLogin(L"", L"");
    EXPECT_EQ(PasswordStore::NewSecretService()->Lookup(L"keyringuser"), L"");
}

} // namespace
