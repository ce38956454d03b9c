// The WebKitGTK window under X (an Xvfb of its own when there is no display): a page of
// the fake service that opens a link command, where that command came from, and the
// sign-in POST over HTTPS with the test CA.

#include "vistrel/Vistrel.h"

#include "tests/vistrel/RecordingReceiver.h"
#include "tests/vistrel/WebServiceProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// GTK, GLib and WebKit keep process-lifetime allocations that LeakSanitizer would report.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libgtk-3\nleak:libgdk-3\nleak:libwebkit2gtk\nleak:libjavascriptcoregtk\nleak:libglib-2.0\n"
           "leak:libgobject-2.0\nleak:libgio-2.0\nleak:libfontconfig\nleak:libpango\nleak:libcairo\n"
           "leak:libharfbuzz\nleak:libX11\nleak:libatk\nleak:libatk-bridge\nleak:libdbus\nleak:libEGL\n"
           "leak:libGLX\nleak:libgnutls\nleak:libsoup\nleak:libgdk_pixbuf\n";
}
#endif

using vistreltest::RecordingReceiver;
using vistreltest::WebServiceProcess;

namespace {

// Starts Xvfb once for the process when DISPLAY is unset; empty answer when there is a
// display, else why there is none.
std::string EnsureDisplay() {
    static std::string why = [] {
        const char* display = std::getenv("DISPLAY");
        if (display && *display)
            return std::string();
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return std::string("no pipe");
        std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-nolisten", "tcp", "-screen", "0", "1024x768x24"};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The write end must survive exec: dup it onto itself without O_CLOEXEC.
        posix_spawn_file_actions_adddup2(&actions, fds[1], 10);
        args[2] = "10";
        argv[2] = args[2].data();
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        const int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (rc != 0) {
            ::close(fds[0]);
            return std::string("no display and no Xvfb");
        }
        static pid_t xvfb = pid;
        std::atexit([] {
            ::kill(xvfb, SIGTERM);
            waitpid(xvfb, nullptr, 0);
        });
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
            if (poll(&p, 1, 200) <= 0)
                continue;
            char c[16];
            const ssize_t n = ::read(fds[0], c, sizeof c);
            if (n <= 0)
                break;
            number.append(c, static_cast<std::size_t>(n));
        }
        ::close(fds[0]);
        if (number.find('\n') == std::string::npos)
            return std::string("Xvfb did not start");
        setenv("DISPLAY", (":" + number.substr(0, number.find('\n'))).c_str(), 1);
        return std::string();
    }();
    return why;
}

class WebKitBrowser : public ::testing::Test {
protected:
    void SetUp() override {
#if !defined(VISTREL_HAVE_WEBKIT)
        GTEST_SKIP() << "built without WebKitGTK (libwebkit2gtk-4.1-dev)";
#else
        const std::string why = EnsureDisplay();
        if (!why.empty())
            GTEST_SKIP() << "no display for the WebKitGTK window: " << why;
        setenv("FW_BROWSER", "webkit", 1);
        service = std::make_unique<WebServiceProcess>();
        ASSERT_TRUE(service->Started());
        Vistrel::SetCAFile(service->CAFile());
        receiver = std::make_unique<RecordingReceiver>(service->Host());
        window = std::make_unique<Vistrel>(receiver.get(), 1, false);
        if (window->BackendName() != "webkit")
            GTEST_SKIP() << "the WebKitGTK window cannot be opened on this display";
        window->SetLoadingHTML("<head></head><body>NOW LOADING ... </body></html>");
        receiver->window = window.get();
#endif
    }
    void TearDown() override {
        window.reset();
        Vistrel::SetCAFile("");
        unsetenv("FW_BROWSER");
    }

    // Pumps until the receiver has seen count events or the window is hidden; 30 s at most.
    void Run(std::size_t count) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < until && receiver->events.size() < count && window &&
               window->IsShowing())
            if (!window->PumpEvents(50))
                break;
    }

    std::unique_ptr<WebServiceProcess> service;
    std::unique_ptr<RecordingReceiver> receiver;
    std::unique_ptr<Vistrel> window;
};

using Events = std::vector<std::string>;

TEST_F(WebKitBrowser, PageOpensALinkCommandThatReachesAppLink) {
    window->NewWindow("Zarnival", false, true, false, service->Http("/Join.do?auto=1&room=Two%20Words"), "");
    Run(3);
    EXPECT_EQ(receiver->events, (Events{"shown", "error:-5501", "link:join/"}));
    ASSERT_EQ(receiver->links.size(), 1u);
    EXPECT_EQ(receiver->links[0].params["room"], "Two+Words");
    EXPECT_EQ(receiver->links[0].params["serverlink"], "S1");
    EXPECT_TRUE(receiver->links[0].fromHost);
    EXPECT_FALSE(receiver->window->IsShowing());
}

TEST_F(WebKitBrowser, LinkFromAPageElsewhereIsNotFromTheHost) {
    window->NewWindow("Zarnival", false, true, false, service->Foreign("/offer?auto=1"), "");
    Run(3);
    ASSERT_EQ(receiver->links.size(), 1u);
    EXPECT_EQ(Vistrel::LinkCommand(receiver->links[0].link), "pass/");
    EXPECT_FALSE(receiver->links[0].fromHost);
    EXPECT_FALSE(receiver->links[0].fromClientPage);
}

TEST_F(WebKitBrowser, SignInPostOverHttpsWithTheTestCA) {
    if (service->CAFile().empty())
        GTEST_SKIP() << "the fake service runs without TLS (no openssl)";
    window->NewWindow("Zarnival", false, true, true, service->Https("/Login.do"), "name=tester&pass=secret");
    Run(3);
    ASSERT_EQ(receiver->events, (Events{"shown", "error:-5501", "link:pass/"}));
    EXPECT_EQ(receiver->links[0].params["uname"], "tester");
    EXPECT_TRUE(receiver->links[0].fromHost);
    const std::string record = service->WaitRecord({"\"path\":\"/Login.do\"", "\"method\":\"POST\""});
    EXPECT_NE(record.find("\"scheme\":\"https\""), std::string::npos) << record;
    EXPECT_NE(record.find("\"content_type\":\"application/x-www-form-urlencoded\""), std::string::npos) << record;
    EXPECT_NE(record.find("\"body_length\":23"), std::string::npos) << record;
}

TEST_F(WebKitBrowser, FailedPageAndUntrustedCertificateReportTheError) {
    window->NewWindow("Zarnival", false, true, false, service->Http("/fail"), "");
    Run(1);
    Vistrel::SetCAFile("");
    window->NewWindow("Zarnival", false, true, false, service->Https("/"), "");
    Run(2);
    EXPECT_EQ(receiver->events, (Events{"error:-726", "error:-726"}));
}

} // namespace
