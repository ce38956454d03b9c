// The WebKitGTK window under X (an Xvfb of its own when there is no display): a page of
// the fake service that opens a link command, where that command came from, the sign-in
// POST over HTTPS with the test CA, and a player's clicks and keys sent as real input
// events (XTEST, as xdotool sends them) on a link and a form.

#include "vistrel/Vistrel.h"

#include "tests/support/SilentPeer.h"
#include "tests/vistrel/RecordingReceiver.h"
#include "tests/vistrel/WebServiceProcess.h"

#include <gtest/gtest.h>

#if defined(VISTREL_HAVE_WEBKIT) && defined(ZARN_HAVE_XTEST)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#endif

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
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
        Vistrel::SetPageTimeout(0);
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

TEST_F(WebKitBrowser, SignInPostToASilentHostWaitsThenFails) {
    testsupport::SilentPeer silent;
    Vistrel::SetPageTimeout(1500);
    const std::string url = "https://" + silent.Host() + "/Login.do";
    window->NewWindow("Zarnival", false, true, true, url, "name=a&pass=b");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (silent.Accepted() == 0 && std::chrono::steady_clock::now() < until)
        window->PumpEvents(20);
    ASSERT_GE(silent.Accepted(), 1);
    window->PumpEvents(20);
    EXPECT_TRUE(window->IsLoading());
    EXPECT_TRUE(receiver->events.empty());
    Run(1);
    EXPECT_EQ(receiver->events, (Events{"error:-726"}));
}

#if defined(VISTREL_HAVE_WEBKIT) && defined(ZARN_HAVE_XTEST)

// The player's hand: pointer and keys through XTEST, on a connection of its own.
class Player {
public:
    Player() : _dpy(XOpenDisplay(nullptr)) {
        int event = 0, error = 0, major = 0, minor = 0;
        _xtest = _dpy && XTestQueryExtension(_dpy, &event, &error, &major, &minor);
    }
    ~Player() {
        if (_dpy)
            XCloseDisplay(_dpy);
    }
    bool Ready() const { return _xtest; }

    // The top-level window with that title (a window manager may have framed it), or 0.
    Window Find(const std::string& title) { return Find(DefaultRootWindow(_dpy), title, 3); }
    bool Viewable(Window w) {
        XWindowAttributes a{};
        return w && XGetWindowAttributes(_dpy, w, &a) && a.map_state == IsViewable;
    }
    // Moves there (window coordinates) and clicks the first button.
    void Click(Window w, int x, int y) {
        int rx = 0, ry = 0;
        Window child = 0;
        XTranslateCoordinates(_dpy, w, DefaultRootWindow(_dpy), x, y, &rx, &ry, &child);
        XTestFakeMotionEvent(_dpy, -1, rx, ry, 0);
        XTestFakeButtonEvent(_dpy, 1, True, 0);
        XTestFakeButtonEvent(_dpy, 1, False, 0);
        XSync(_dpy, False);
    }
    void Key(KeySym key) {
        const KeyCode code = XKeysymToKeycode(_dpy, key);
        XTestFakeKeyEvent(_dpy, code, True, 0);
        XTestFakeKeyEvent(_dpy, code, False, 0);
        XSync(_dpy, False);
    }
    void Type(const std::string& text) {
        for (char c : text)
            Key(XStringToKeysym(std::string(1, c).c_str()));
    }

private:
    Window Find(Window under, const std::string& title, int depth) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(_dpy, under, &root, &parent, &children, &n))
            return 0;
        Window found = 0;
        for (unsigned i = n; i-- > 0 && !found;) { // the top of the stack first
            char* name = nullptr;
            if (XFetchName(_dpy, children[i], &name) && name) {
                if (title == name)
                    found = children[i];
                XFree(name);
            }
            if (!found && depth > 1)
                found = Find(children[i], title, depth - 1);
        }
        if (children)
            XFree(children);
        return found;
    }

    Display* _dpy;
    bool _xtest = false;
};

class WebKitInput : public WebKitBrowser {
protected:
    void SetUp() override {
        WebKitBrowser::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Made once the display is known (the base may have started an Xvfb).
        player = std::make_unique<Player>();
        if (!player->Ready())
            GTEST_SKIP() << "the display has no XTEST extension";
    }

    // Opens the input page and pumps until it is shown on the screen; the window, or 0.
    Window OpenInputPage() {
        const std::size_t seen = receiver->events.size();
        window->NewWindow(TITLE, false, true, false, service->Http("/test/input"), "");
        Window w = 0;
        Pump([&] { return receiver->events.size() > seen && (w = player->Find(TITLE)) && player->Viewable(w); });
        EXPECT_NE(w, 0u) << "the page's window is not on the screen";
        Pause(); // the first paint
        return w;
    }
    // Pumps until done or the time is up.
    bool Pump(const std::function<bool()>& done, int ms = 20000) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= until)
                return false;
            window->PumpEvents(20);
        }
        return true;
    }
    // A player's pause between two actions, with the window running.
    void Pause(int ms = 300) { Pump([] { return false; }, ms); }
    bool Saw(const std::string& event) {
        return std::find(receiver->events.begin(), receiver->events.end(), event) != receiver->events.end();
    }

    static constexpr const char* TITLE = "Zarnival input";
    std::unique_ptr<Player> player;
};

TEST_F(WebKitInput, AClickOnALinkFollowsItAndTheGameIsShownAgain) {
    const Window w = OpenInputPage();
    ASSERT_NE(w, 0u);
    player->Click(w, 150, 50);
    EXPECT_TRUE(Pump([&] { return Saw("link:back/"); })) << "the click reached no link";
    EXPECT_FALSE(window->IsShowing());
    // The window leaves the screen at once, though nothing runs GTK's loop afterwards.
    EXPECT_FALSE(player->Viewable(w)) << "the page still covers the game";
}

TEST_F(WebKitInput, KeysFillAFormAndTabAndEnterFollowALink) {
    Window w = OpenInputPage();
    ASSERT_NE(w, 0u);
    player->Click(w, 100, 165); // into the text field
    Pause();
    player->Type("s7");
    player->Key(XK_Return);
    ASSERT_TRUE(Pump([&] { return Saw("link:join/"); })) << "the form was not sent";
    EXPECT_EQ(receiver->links.back().params["serverlink"], "s7");
    EXPECT_FALSE(player->Viewable(w));

    // Shown again: Tab to the link (first in the Tab order) and Enter.
    w = OpenInputPage();
    ASSERT_NE(w, 0u);
    player->Click(w, 500, 400); // the page, away from the link and the form
    Pause();
    player->Key(XK_Tab);
    Pause();
    player->Key(XK_Return);
    EXPECT_TRUE(Pump([&] { return Saw("link:back/"); })) << "Tab and Enter did not follow the link";
}

#endif

} // namespace
