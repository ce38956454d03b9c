// The headless browser against the fake service's web side: pages, the sign-in POST,
// link commands and where they came from, TLS, and the answers of AppLink.

#include "vistrel/HtmlScan.h"
#include "vistrel/Vistrel.h"
#include "vistrel/VistrelTest.h"

#include "tests/support/SilentPeer.h"
#include "tests/vistrel/RecordingReceiver.h"
#include "tests/vistrel/WebServiceProcess.h"

#include "framework/testing/LogCapture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using vistrel::test::Action;
using vistrel::test::Browser;
using vistreltest::RecordingReceiver;
using vistreltest::WebServiceProcess;

namespace {

// Compared as a whole string with Browser::CurrentPage() in several tests, to tell a window still
// on, or back at, its loading page from one that shows a page.
const char* LOADING = "<head><title>Zarnival</title></head><body>NOW LOADING ... </body></html>";

// One service process serves the whole suite, while each test gets a new receiver and window that
// point at each other. A test queues the steps of the visit with Browser::Script, runs the visit
// with receiver->Show, and then compares the recorded events and links, the browser's history and
// the service's own records. TearDown fails a test that leaves a script failure behind.
class HeadlessBrowser : public ::testing::Test {
protected:
    static void SetUpTestSuite() { service = new WebServiceProcess({"--web-pc1-key", "w4kz90517QT)!%@^"}); }
    static void TearDownTestSuite() {
        delete service;
        service = nullptr;
    }

    // FW_BROWSER is set before the window is made, as the backend test further down does too. If
    // the first assertion fails, gtest skips the test body but still runs TearDown, which
    // therefore has to cope with a window that was not made.
    void SetUp() override {
        ASSERT_TRUE(service->Started()) << "the fake service's web side did not start";
        setenv("FW_BROWSER", "headless", 1);
        Browser::Reset();
        Vistrel::SetCAFile(service->CAFile());
        receiver = std::make_unique<RecordingReceiver>(service->Host());
        window = std::make_unique<Vistrel>(receiver.get(), 1, false);
        window->SetLoadingHTML(LOADING);
        // The back pointer is a plain one, so a test that destroys the window must clear or
        // replace it as well.
        receiver->window = window.get();
    }
    void TearDown() override {
        // The window goes first, because it was given a plain pointer to the receiver.
        window.reset();
        Vistrel::SetCAFile("");
        // front() is evaluated only when the expectation fails, so it is not reached with an empty
        // list.
        EXPECT_TRUE(Browser::Failures().empty()) << Browser::Failures().front();
    }

    // An empty CA path stands for a service running without TLS. The skip itself stays in the
    // tests, since GTEST_SKIP returns just from the function it is written in.
    bool NeedTls() {
        if (service->CAFile().empty())
            return false;
        return true;
    }

    static WebServiceProcess* service;
    // Declared before the window, so that it is destroyed after it.
    std::unique_ptr<RecordingReceiver> receiver;
    std::unique_ptr<Vistrel> window;
};

WebServiceProcess* HeadlessBrowser::service = nullptr;

using Events = std::vector<std::string>;

TEST_F(HeadlessBrowser, ServicePageLoadsAndThePlayerGoesBack) {
    ASSERT_EQ(window->BackendName(), "headless");
    // The steps run in order: the address is checked first, then the link with that text is
    // followed.
    Browser::Script({Action::Expect("/Buddy.do"), Action::Follow("Back To Game")});
    receiver->Show(service->Http("/Buddy.do?method=form"));

    // In this file -5501 comes with pages that loaded and -726 with pages that failed. There is no
    // "close" here, although the window is hidden at the end: the visit ended through the link.
    EXPECT_EQ(receiver->events, (Events{"shown", "error:-5501", "link:back/"}));
    ASSERT_EQ(receiver->links.size(), 1u);
    EXPECT_FALSE(receiver->links[0].fromClientPage);
    EXPECT_EQ(receiver->links[0].pageAddress, service->Http("/Buddy.do?method=form"));
    EXPECT_TRUE(receiver->links[0].fromHost);
    // WaitRecord gives an empty string when no request matched, so "not empty" means that the
    // service saw this one.
    EXPECT_FALSE(service->WaitRecord({"\"method\":\"GET\"", "\"path\":\"/Buddy.do\"", "\"query\":\"method=form\"",
                                      "\"status\":200"})
                     .empty());
    EXPECT_FALSE(window->IsShowing());
}

TEST_F(HeadlessBrowser, NothingLeftToDoClosesTheWindow) {
    std::string shown;
    // The page has to be read inside the callback, because ResetWindow puts the loading page back
    // and the text would be gone once Show returns.
    receiver->onClose = [&] {
        shown = Browser::CurrentPage();
        window->ResetWindow(false);
    };
    receiver->Show(service->Http("/zarnival/help/help.jsp?faq=gettingstarted"));
    EXPECT_EQ(receiver->events, (Events{"shown", "error:-5501", "close"}));
    EXPECT_NE(shown.find("<h1>Help</h1>"), std::string::npos) << shown;
    EXPECT_EQ(Browser::CurrentPage(), LOADING); // hidden: the next show starts from the loading page
}

TEST_F(HeadlessBrowser, SignInPostsTheFormOverHttpsAndThePageAnswersPass) {
    if (!NeedTls())
        GTEST_SKIP() << "the fake service runs without TLS (no openssl)";
    // Made before the visit, so that it holds the lines logged from the first request on.
    fw::test::LogCapture log;
    const std::string body = "name=tester&pass=secret";
    // The inner address is percent-encoded, which keeps its own "?method=form" from being read as
    // part of the outer query. It is expected back decoded in the link's returnTo.
    receiver->Show(service->Https("/Login.do?returnTo=http%3A%2F%2F" + service->Host() + "%2FBuddy.do%3Fmethod%3Dform"),
                   true, body);

    // Fatal, because links[0] is read right after it.
    ASSERT_EQ(receiver->events, (Events{"shown", "error:-5501", "link:pass/"}));
    const vistreltest::SeenLink& pass = receiver->links[0];
    EXPECT_EQ(pass.params.at("uname"), "tester");
    EXPECT_EQ(pass.params.at("pass"), "secret");
    EXPECT_EQ(pass.params.at("pid"), "1001");
    EXPECT_EQ(pass.params.at("password"), "73.72.-104.87.19.-74."); // PC1 text form of "secret"
    EXPECT_EQ(pass.params.at("returnTo"), service->Http("/Buddy.do?method=form"));
    EXPECT_EQ(pass.params.count("redirect"), 0u);
    EXPECT_FALSE(pass.fromClientPage);
    EXPECT_TRUE(pass.fromHost);

    const std::string record = service->WaitRecord({"\"path\":\"/Login.do\""});
    EXPECT_NE(record.find("\"scheme\":\"https\""), std::string::npos) << record;
    EXPECT_NE(record.find("\"method\":\"POST\""), std::string::npos) << record;
    EXPECT_NE(record.find("\"content_type\":\"application/x-www-form-urlencoded\""), std::string::npos) << record;
    // The record carries the size of the body, here 23 bytes: 11 for the name field, 1 for "&" and
    // 11 for the pass field.
    EXPECT_NE(record.find("\"body_length\":" + std::to_string(body.size())), std::string::npos) << record;
    // Neither the body nor the link's parameters reach the log.
    for (const std::wstring& line : log.Lines()) {
        // This word is in both the posted body and the link's pass parameter, so one search covers
        // the two.
        EXPECT_EQ(line.find(L"secret"), std::wstring::npos) << std::string(line.begin(), line.end());
        // The body says "name", and "uname" is a parameter of the link, so a hit here points at
        // the link.
        EXPECT_EQ(line.find(L"uname"), std::wstring::npos) << std::string(line.begin(), line.end());
    }
    const auto history = Browser::History();
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history[0].method, "POST");
    EXPECT_EQ(history[0].bodyLength, body.size());
}

TEST_F(HeadlessBrowser, WrongPasswordAnswersLoginFailWithTheReason) {
    // Plain http, so the refusal is tested even where the service has no TLS.
    receiver->Show(service->Http("/Login.do"), true, "name=tester&pass=wrong");
    ASSERT_EQ(receiver->events, (Events{"shown", "error:-5501", "link:loginfail/"}));
    EXPECT_EQ(receiver->links[0].params.at("reason"), "Wrong user name or password.");
}

// The body goes out byte for byte as given, with the form content type; the echo page shows
// what the service decoded from it.
TEST_F(HeadlessBrowser, PostBodyIsSentAsFormEncodedBytes) {
    std::string page;
    // The echo page is copied by a script step, while the window still shows it.
    Browser::Script({Action::Call([&] { page = Browser::CurrentPage(); })});
    receiver->Show(service->Http("/test/echo"), true, "name=J%C3%BCrgen+x&pass=a%26b%3Dc%2B%25");
    EXPECT_NE(page.find("<p class='field'>name=J\xC3\xBCrgen x</p>"), std::string::npos) << page;
    // "%26", "%3D", "%2B" and "%25" decode to "&", "=", "+" and "%". The page then writes the "&"
    // as an HTML entity.
    EXPECT_NE(page.find("<p class='field'>pass=a&amp;b=c+%</p>"), std::string::npos) << page;
}

TEST_F(HeadlessBrowser, ScriptedFormsAreEncodedAndGetFormsToLinksCarryTheirFields) {
    std::string echo;
    // Form indexes count from 0. Submitting the second form leads to the echo page, so the script
    // has to go back to the links page before it can submit the first one.
    Browser::Script({Action::Submit(1, {{"name", "Zoë & Co"}, {"pass", "p=1+2"}}),
                     Action::Call([&] { echo = Browser::CurrentPage(); }), Action::Navigate("/test/links"),
                     Action::Submit(0, {{"serverlink", "S 2"}})});
    receiver->Show(service->Http("/test/links"));

    EXPECT_NE(echo.find("name=Zo\xC3\xAB &amp; Co"), std::string::npos) << echo;
    // A "+" sent unescaped would be decoded as a space and show up as "p=1 2".
    EXPECT_NE(echo.find("pass=p=1+2"), std::string::npos) << echo;
    ASSERT_EQ(receiver->links.size(), 1u);
    // The script sets just serverlink; the room value comes from the form on the page. Both go
    // into the query with their spaces written as "+".
    EXPECT_EQ(receiver->links[0].link, "join/?room=Two+Words&serverlink=S+2");
    EXPECT_EQ(receiver->links[0].params.at("room"), "Two+Words"); // "+" is left to the game
    EXPECT_TRUE(receiver->links[0].fromHost);
}

TEST_F(HeadlessBrowser, LinkFromAPageElsewhereIsReportedAsNotFromTheHost) {
    // No script is set, so the link comes from the page itself.
    receiver->Show(service->Foreign("/offer?auto=1"));
    ASSERT_EQ(receiver->links.size(), 1u);
    EXPECT_EQ(Vistrel::LinkCommand(receiver->links[0].link), "pass/");
    EXPECT_FALSE(receiver->links[0].fromClientPage);
    EXPECT_EQ(receiver->links[0].pageAddress, service->Foreign("/offer?auto=1"));
    EXPECT_FALSE(receiver->links[0].fromHost);
}

TEST_F(HeadlessBrowser, AppLinkAnswers) {
    // A page given as reply is the client's: its links come from the client.
    int calls = 0;
    // The three calls get three kinds of answer: a page as text, an address with post data, and a
    // last reply given while the window is being hidden.
    receiver->onLink = [&](const std::string&, std::string& reply, std::string& postData) {
        switch (calls++) {
        case 0:
            reply = "<html><head><title>Zarnival</title></head><body><hr><BR><BR>"
                    "<a href='link://back/?x=1'>Back To Game</a></body></html>";
            break;
        case 1: // an address: opened, as a POST because post data is given
            reply = service->Http("/test/echo");
            postData = "name=a+b";
            break;
        default:
            reply = "delete";
            window->ResetWindow(false);
        }
    };
    std::string echo;
    // The first step raises call 0, whose reply becomes the page. Its "Back To Game" raises call
    // 1, which opens the echo page, and the link of the same text there raises call 2.
    Browser::Script({Action::Navigate("link://first/"), Action::Follow("Back To Game"),
                     Action::Call([&] { echo = Browser::CurrentPage(); }), Action::Follow("Back To Game")});
    receiver->Show(service->Http("/"));

    ASSERT_EQ(receiver->links.size(), 3u);
    EXPECT_EQ(receiver->links[0].link, "first/");
    EXPECT_TRUE(receiver->links[0].fromHost);
    EXPECT_FALSE(receiver->links[0].fromClientPage);
    EXPECT_EQ(receiver->links[1].link, "back/?x=1");
    EXPECT_TRUE(receiver->links[1].fromClientPage);
    // A page handed over as text has no address, so fromClientPage is what tells its links apart.
    EXPECT_TRUE(receiver->links[1].pageAddress.empty());
    EXPECT_NE(echo.find("name=a b"), std::string::npos) << echo;
    // "name=a+b" is 8 bytes long.
    EXPECT_FALSE(service->WaitRecord({"\"path\":\"/test/echo\"", "\"method\":\"POST\"", "\"body_length\":8"}).empty());
}

TEST_F(HeadlessBrowser, ReplyAfterTheWindowWasHiddenIsNotActedOn) {
    receiver->onLink = [&](const std::string&, std::string& reply, std::string&) {
        // Hidden before the reply is filled in, so the address is returned for a window that is
        // already closed. The history below must not contain it.
        window->ResetWindow(false);
        reply = service->Http("/Avatar.do?method=builder");
    };
    receiver->Show(service->Http("/downtime.jsp"));
    EXPECT_EQ(receiver->events, (Events{"shown", "error:-5501", "link:downtime/"}));
    for (const auto& r : Browser::History())
        EXPECT_EQ(r.address.find("/Avatar.do"), std::string::npos);
}

TEST_F(HeadlessBrowser, FailedPagesReportTheErrorAndKeepTheLoadingPage) {
    Browser::Script({Action::Call([&] { EXPECT_EQ(Browser::CurrentPage(), LOADING); })});
    receiver->Show(service->Http("/fail"));
    receiver->Show("http://127.0.0.1:1/"); // nothing listens there
    receiver->Show("ftp://127.0.0.1/file");
    // A failing page of the service, a refused connection and a scheme other than http or https
    // all give the same pair, with no "shown" before it.
    EXPECT_EQ(receiver->events, (Events{"error:-726", "close", "error:-726", "close", "error:-726", "close"}));
}

TEST_F(HeadlessBrowser, SilentHostHoldsNoPumpAndItsHangUpFailsThePage) {
    // https: no answer to the handshake; http: the request sent, no reply.
    for (const char* scheme : {"https", "http"}) {
        SCOPED_TRACE(scheme);
        // A new peer for each scheme, so its count of connections starts at 0 again.
        testsupport::SilentPeer peer;
        receiver->events.clear();
        const std::string url = std::string(scheme) + "://" + peer.Host() + "/Login.do";
        // Opened with NewWindow instead of Show, so that the test drives the pump itself and can
        // look at the window between two calls.
        window->NewWindow("Zarnival", false, true, true, url, "name=a&pass=b");
        // Bounded to 400 pumps, so a connection that does not come fails the assertion below
        // instead of hanging the test.
        for (int i = 0; i < 400 && peer.Accepted() == 0; ++i)
            window->PumpEvents(20);
        ASSERT_EQ(peer.Accepted(), 1);
        window->PumpEvents(20);
        EXPECT_TRUE(window->IsLoading()) << "the pump came back while the host is silent";
        EXPECT_TRUE(receiver->events.empty());
        EXPECT_EQ(Browser::CurrentPage(), LOADING);

        // Closes the connection under the waiting request, and that is what must end the load.
        peer.HangUp();
        for (int i = 0; i < 400 && window->IsLoading(); ++i)
            window->PumpEvents(20);
        EXPECT_FALSE(window->IsLoading());
        ASSERT_FALSE(receiver->events.empty());
        // Just the first event is compared; what may follow the error is left open.
        EXPECT_EQ(receiver->events.front(), "error:-726");
        window->ResetWindow(false);
    }
}

TEST_F(HeadlessBrowser, CertificatesAreVerified) {
    if (!NeedTls())
        GTEST_SKIP() << "the fake service runs without TLS (no openssl)";
    Vistrel::SetCAFile(""); // the system's store does not know the test CA
    unsetenv("FW_BROWSER_CAFILE");
    receiver->Show(service->Https("/"));
    // A CA file that cannot be read must fail the page as well, not switch the check off.
    Vistrel::SetCAFile("/nonexistent/ca.pem");
    receiver->Show(service->Https("/"));
    EXPECT_EQ(receiver->events, (Events{"error:-726", "close", "error:-726", "close"}));
    // The service's side of the same refusal: it noted a handshake that was broken off.
    EXPECT_FALSE(service->WaitRecord({"\"event\":\"tls-refused\""}).empty());

    setenv("FW_BROWSER_CAFILE", service->CAFile().c_str(), 1); // the setting by environment
    // Cleared, so that the certificate can come from the environment variable alone.
    Vistrel::SetCAFile("");
    receiver->events.clear();
    receiver->Show(service->Https("/"));
    // The environment belongs to the whole process, so the variable is removed before later tests
    // run.
    unsetenv("FW_BROWSER_CAFILE");
    EXPECT_EQ(receiver->events, (Events{"shown", "error:-5501", "close"}));
}

TEST_F(HeadlessBrowser, ReceiverMayDeleteTheWindowFromAnyCall) {
    for (const std::string when : {"link", "loaded", "close"}) {
        SCOPED_TRACE(when);
        // Destroys the window while one of its own calls to the receiver is still on the stack.
        // After that the window code may not touch its members again.
        auto gone = [&] {
            window.reset();
            receiver->window = nullptr;
        };
        receiver->onLink = [&](const std::string&, std::string& reply, std::string&) {
            // Filled in before the window goes, so in the "link" round an address comes back for a
            // window that no longer exists.
            reply = service->Http("/");
            if (when == "link")
                gone();
        };
        receiver->onError = [&](int) {
            if (when == "loaded")
                gone();
        };
        receiver->onClose = [&] { gone(); };
        // The logout page is used for the "link" round because it raises a link without a script.
        // The other rounds need a page that just loads.
        receiver->Show(service->Http(when == "link" ? "/zarnival/login/logoutt.jsp" : "/"));
        EXPECT_EQ(window, nullptr);
        // Each round has destroyed its window, so the next one, and TearDown after the last, gets
        // a new one.
        window = std::make_unique<Vistrel>(receiver.get(), 1, false);
        receiver->window = window.get();
    }
}

TEST_F(HeadlessBrowser, QuitWaitingEndsThePumpAndStaysForTheGame) {
    // SDL's video subsystem brings the event queue with it, which the test needs.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    SDL_Event quit;
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 0);
    window->NewWindow("Zarnival", false, true, false, service->Http("/"), "");
    EXPECT_FALSE(window->PumpEvents(50));
    EXPECT_TRUE(receiver->events.empty());
    SDL_Event taken;
    // SDL_GETEVENT takes the event out while counting it, so a count of 1 means that the pump had
    // left the quit in the queue for the game.
    EXPECT_EQ(SDL_PeepEvents(&taken, 1, SDL_GETEVENT, SDL_QUITMASK), 1);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(HeadlessBrowser, ScriptStepsThatCannotBeDoneAreReported) {
    Browser::Script({Action::Expect("/elsewhere"), Action::Follow("No Such Link"), Action::Submit(3)});
    receiver->Show(service->Http("/"));
    // One failure per step: a failed step does not stop the ones after it.
    EXPECT_EQ(Browser::Failures().size(), 3u);
    // Without this, TearDown would fail the test for the very failures it asked for.
    Browser::Reset();
}

// A choice that is not known falls back to "none". The single "close" lets a game that waits for
// the window to end carry on, with no page shown and no error reported.
TEST(VistrelBackends, NoneAndUnknownOpenNothingAndReportTheWindowClosed) {
    for (const char* choice : {"none", "bogus"}) {
        SCOPED_TRACE(choice);
        setenv("FW_BROWSER", choice, 1);
        RecordingReceiver receiver;
        Vistrel window(&receiver, 1, false);
        receiver.window = &window;
        EXPECT_EQ(window.BackendName(), "none");
        receiver.Show("http://127.0.0.1:1/");
        EXPECT_EQ(receiver.events, (Events{"close"}));
    }
    unsetenv("FW_BROWSER");
}

// The table compares the host part whatever its letter case, for http and https alone. A default
// port equals no port, so ":80" matches and ":8080" does not; a host given with port 4000 needs
// that port. Text before an "@", in the query or after a backslash does not count as the host, and
// an empty host matches nothing.
TEST(VistrelAddresses, IsOnWebHost) {
    struct Case {
        const char* address;
        const char* host;
        bool on;
    } cases[] = {
        {"http://www.example.com/index.jsp", "www.example.com", true},
        {"HTTPS://WWW.Example.com/Login.do?x=1", "www.example.com", true},
        {"http://www.example.com:80/", "www.example.com", true},
        {"https://www.example.com:443/", "www.example.com", true},
        {"http://www.example.com:8080/", "www.example.com", false},
        {"http://127.0.0.1:4000/a", "127.0.0.1:4000", true},
        {"https://127.0.0.1:4000/a", "127.0.0.1:4000", true},
        {"http://127.0.0.1:4001/a", "127.0.0.1:4000", false},
        {"http://127.0.0.1/a", "127.0.0.1:4000", false},
        {"http://www.example.com.evil.org/", "www.example.com", false},
        {"http://www.example.com@evil.org/", "www.example.com", false},
        {"http://evil.org/?www.example.com", "www.example.com", false},
        {"http://evil.org\\@www.example.com/", "www.example.com", false},
        {"ftp://www.example.com/", "www.example.com", false},
        {"javascript:alert(1)//www.example.com", "www.example.com", false},
        {"", "www.example.com", false},
        {"http://www.example.com/", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Vistrel::IsOnWebHost(c.address, c.host), c.on) << c.address << " on " << c.host;
}

// The command ends at the first "?" or "#" and keeps its trailing slash, so "join/#x" gives
// "join/" while "account" stays without one.
TEST(VistrelAddresses, LinkCommandIsThePathBeforeTheQuery) {
    EXPECT_EQ(Vistrel::LinkCommand("pass/?uname=a&redirect=link%3A%2F%2Flogout%2F"), "pass/");
    EXPECT_EQ(Vistrel::LinkCommand("account"), "account");
    EXPECT_EQ(Vistrel::LinkCommand("join/#x"), "join/");
}

TEST(VistrelPages, ScanFindsLinksFormsAndRefresh) {
    // The links inside the script and the HTML comment are bait: the scan must step over both,
    // which leaves two links. Attribute values come in double quotes, single quotes and with none.
    const vistrel::PageScan scan = vistrel::ScanPage(
        "<html><head><META HTTP-EQUIV='Refresh' CONTENT=\"0; URL=link://pass/?a=1&amp;b=2\">"
        "<script>var s = '<a href=\"link://evil/\">x</a>';</script></head><body>"
        "<!-- <a href='link://hidden/'>no</a> -->"
        "<a href=\"/Buddy.do?method=form&amp;x=&#49;\">  Your\n <b>Friends</b> </a>"
        "<A HREF=link://back/>Back To Game</A>"
        "<form action='/Login.do' method='POST'><input type=text name=name value='bob'>"
        "<input type=password name=pass><input type=submit name=go value=Go>"
        "<input type=checkbox name=keep value=1><input type=checkbox name=beta checked>"
        "<textarea name=note>a &lt; b</textarea></form><form><input name=q></form></body></html>");
    EXPECT_EQ(scan.refresh, "link://pass/?a=1&b=2");
    ASSERT_EQ(scan.links.size(), 2u);
    // Entities in an address are decoded: "&amp;" to "&" and "&#49;" to "1".
    EXPECT_EQ(scan.links[0].href, "/Buddy.do?method=form&x=1");
    // Nested tags are dropped, and runs of spaces and line breaks shrink to one space, with none
    // left at the ends.
    EXPECT_EQ(scan.links[0].text, "Your Friends");
    EXPECT_EQ(scan.links[1].href, "link://back/");
    EXPECT_EQ(scan.links[1].text, "Back To Game");
    ASSERT_EQ(scan.forms.size(), 2u);
    EXPECT_EQ(scan.forms[0].action, "/Login.do");
    EXPECT_EQ(scan.forms[0].method, "post");
    using Fields = std::vector<std::pair<std::string, std::string>>;
    // These are the fields a browser would send: the submit button and the unchecked "keep" are
    // left out, "beta" is checked without a value and gets "on", and the password without a value
    // stays as an empty string.
    EXPECT_EQ(scan.forms[0].fields, (Fields{{"name", "bob"}, {"pass", ""}, {"beta", "on"}, {"note", "a < b"}}));
    // A form that names no method counts as "get"; the "POST" above is given in lower case.
    EXPECT_EQ(scan.forms[1].method, "get");
}

} // namespace
