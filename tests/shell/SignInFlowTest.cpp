// Sign-in end to end, headless, against the fake service's web side: the POST and its
// encoding, "pass/" signing in and replaying the waiting play button, refusals clearing the
// saved sign-in, sign-out, two failed loads opening "downtime", links from a foreign page,
// redirects, join, the test page and a quit while the web window shows.

#include "MainScriptTestApp.h"

#include "tests/support/SilentPeer.h"
#include "tests/vistrel/WebServiceProcess.h"

#include "framework/cast/CastMemberTextInput.h"
#include "screens/RoomInfo.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using mainscripttest::MainScriptFixture;
using vistrel::test::Action;
using vistrel::test::Browser;
using vistreltest::WebServiceProcess;

namespace {

const char* ANSWER_KEY = "w4kz90517QT)!%@^"; // [crypto] answerkey of the shipped ZarnMP.cfg
// The umlaut, the space, the ampersand and the equals sign each need a different treatment in a
// form body, so one password covers them all.
const std::wstring ANNA_PASS = L"p\u00e4 ss&=";

// One service process serves the whole suite, while the application is booted anew in each test. A
// test usually scripts the Browser first and then calls OpenPage, which returns when the web
// window's session is over; the checks on history, log and account follow.
class SignInFlow : public MainScriptFixture {
protected:
    static void SetUpTestSuite() {
        // The player ids 1001 and 1002 are the ones the tests expect back after signing in. The
        // second password is the UTF-8 form of ANNA_PASS.
        service = new WebServiceProcess({"--web-pc1-key", ANSWER_KEY, "--web-account", "tester", "secret", "1001",
                                         "--web-account", "anna b", "p\xc3\xa4 ss&=", "1002"});
    }
    static void TearDownTestSuite() {
        delete service;
        service = nullptr;
    }
    void SetUp() override {
        MainScriptFixture::SetUp();
        ASSERT_TRUE(service->Started()) << "the fake service's web side did not start";
        // An empty path is passed on when the service runs without TLS. TearDown sets it back to
        // empty, because the setting is static and would reach later tests.
        Vistrel::SetCAFile(service->CAFile());
    }
    void TearDown() override {
        const auto failures = Browser::Failures();
        // The streamed text is evaluated only when the expectation fails, which means the list has
        // an entry, so front() is not called on an empty list.
        EXPECT_TRUE(failures.empty()) << failures.front();
        MainScriptFixture::TearDown();
        Vistrel::SetCAFile("");
    }
    // A service that has no certificate file to offer is taken to be running without TLS; tests
    // that need an https sign-in skip themselves on this.
    bool Tls() const { return !service->CAFile().empty(); }

    void BootToMenu() {
        Boot(service->Host());
        ASSERT_TRUE(RunToMenu());
    }
    // Fills input 20 (the user name) and input 21 (the password) and sends nothing; the caller
    // submits by clicking item 1. Null means that the dialog or one of its fields is not there, so
    // callers assert on the result before going on.
    LoginDialog* TypeIntoLoginDialog(const std::wstring& name, const std::wstring& password) {
        LoginDialog* d = Script().GetLoginDialog();
        if (!d || !d->GetInput(20) || !d->GetInput(21))
            return nullptr;
        d->GetInput(20)->SetText(name);
        d->GetInput(21)->SetText(password);
        return d;
    }
    int PostsTo(const std::string& path) {
        int n = 0;
        // Each comparison adds 0 or 1. The path is matched as a substring, so an address with a
        // query such as "/Login.do?returnTo=" counts as well.
        for (const auto& r : Browser::History())
            n += r.method == "POST" && r.address.find(path) != std::string::npos;
        return n;
    }
    int LogCount(const std::wstring& part) {
        int n = 0;
        for (const std::wstring& line : H().Log())
            n += line.find(part) != std::wstring::npos;
        return n;
    }
    // Looks for pieces of the passwords rather than whole ones: "ss&=" is the plain ASCII tail of
    // ANNA_PASS, so it is found even if the umlaut before it was written in another encoding.
    void ExpectNoSecretsLogged() {
        for (const std::wstring& line : H().Log()) {
            EXPECT_EQ(line.find(L"secret"), std::wstring::npos) << Debug::WS2S(line);
            EXPECT_EQ(line.find(L"ss&="), std::wstring::npos) << Debug::WS2S(line);
            EXPECT_EQ(line.find(L"uname="), std::wstring::npos) << Debug::WS2S(line);
        }
    }

    static WebServiceProcess* service;
};

WebServiceProcess* SignInFlow::service = nullptr;

TEST_F(SignInFlow, DialogSignInPostsFormEncodedUtf8AndReplaysTheWaitingPlayButton) {
    if (!Tls())
        GTEST_SKIP() << "the fake service runs without TLS (no openssl)";
    BootToMenu();
    // Nobody is signed in yet, so the play button brings up the sign-in dialog. The click is kept,
    // and the checks on the variant and on state 103 below show it being carried out after the
    // sign-in.
    Script().ButtonClicked(1, 0);
    H().Step();
    // The name is typed in mixed case on purpose: the expected body and the account name further
    // down are both in lower case.
    ASSERT_NE(TypeIntoLoginDialog(L"Anna B", ANNA_PASS), nullptr);
    EXPECT_TRUE(mainscripttest::ReadPlayers().find("anna") == std::string::npos) << "nothing saved before";
    Script().GetLoginDialog()->ClickItem(1);
    H().Step();

    // The umlaut becomes its two UTF-8 bytes %C3%A4, the space a plus, & becomes %26 and = becomes
    // %3D. That makes 33 bytes, and the service's record is matched on this length.
    const std::string body = "name=anna+b&pass=p%C3%A4+ss%26%3D";
    // WaitRecord gives an empty result when no record holds all of these pieces, hence the check
    // that it is not empty.
    EXPECT_FALSE(service
                     ->WaitRecord({"\"method\":\"POST\"", "\"path\":\"/Login.do\"", "\"scheme\":\"https\"",
                                   "\"body_length\":" + std::to_string(body.size()),
                                   "\"content_type\":\"application/x-www-form-urlencoded\"", "\"status\":200"})
                     .empty());
    EXPECT_TRUE(Account().IsLoggedIn());
    EXPECT_EQ(Account().GetName(), L"anna b");
    EXPECT_EQ(Account().GetPlayerId(), L"1002");
    EXPECT_FALSE(Script().IsLoginDialogShowing()) << "the site's answer closes the dialog";
    EXPECT_FALSE(Script().GetWebWindow()->IsShowing());
    // Saved now: the name in players.cfg, the password (from the site's enciphered copy) in the keyring.
    EXPECT_NE(mainscripttest::ReadPlayers().find("name = anna b"), std::string::npos);
    EXPECT_EQ(mainscripttest::ReadPlayers().find("ss&"), std::string::npos);
    EXPECT_EQ(keyring->Lookup(L"anna b"), ANNA_PASS);
    // The play button waited and now goes on into the solo lobby.
    EXPECT_EQ(Script().GetGameVariant(), 1);
    EXPECT_TRUE(RunToState(103));
    EXPECT_TRUE(H().LogContains(L"Logged in as: anna b"));
    ExpectNoSecretsLogged();
}

TEST_F(SignInFlow, SavedSignInIsReplayedAtStartUpAndSignsIn) {
    if (!Tls())
        GTEST_SKIP() << "the fake service runs without TLS (no openssl)";
    // The password is left empty in the file and put into the keyring instead, so a successful
    // sign-in proves that the two halves are joined at start-up.
    mainscripttest::WritePlayers("[login]\nname = tester\npass = \n");
    keyring->kept[L"tester"] = L"secret";
    BootToMenu();
    EXPECT_TRUE(Account().IsLoggedIn());
    EXPECT_EQ(Account().GetName(), L"tester");
    EXPECT_EQ(Script()._welcomeText->GetText(), L"Welcome, tester");
    // Exactly one post: the replay at start-up must not be repeated on the way to the menu.
    EXPECT_EQ(PostsTo("/Login.do"), 1);
    ExpectNoSecretsLogged();
}

TEST_F(SignInFlow, RefusalClearsTheSavedSignInAndShowsTheReasonInTheOpenDialog) {
    if (!Tls())
        GTEST_SKIP() << "the fake service runs without TLS (no openssl)";
    // A saved sign-in the site no longer accepts: refused at start-up, forgotten.
    mainscripttest::WritePlayers("[login]\nname = tester\npass = \n");
    // This differs from the password the service was started with, so the replayed sign-in is
    // refused.
    keyring->kept[L"tester"] = L"changed-since";
    BootToMenu();
    EXPECT_FALSE(Account().IsLoggedIn());
    // A refusal has to clear both places, the password in the keyring and the name in players.cfg.
    // If either stayed, part of the refused sign-in would still be there at the next start.
    EXPECT_TRUE(keyring->kept.empty());
    EXPECT_EQ(mainscripttest::ReadPlayers().find("tester"), std::string::npos);
    // The refusal came before the main menu was up; its dialog shows there, once.
    EXPECT_TRUE(Script().IsLoginDialogShowing());
    EXPECT_EQ(OpenDialogId(), 101);
    // The log line is written when a new dialog is opened, so counting it tells one dialog from a
    // second one opened over it.
    EXPECT_EQ(LogCount(L"ShowLoginDialog New"), 1);
    // State 11 is the main menu; entering it again would show the dialog a second time if the
    // refusal were still remembered.
    Script().ChangeState(11);
    H().Step(2);
    EXPECT_EQ(LogCount(L"ShowLoginDialog New"), 1) << "a later visit opens no second dialog";

    // Typed wrong in the open dialog: it stays and shows the site's reason.
    Script().ButtonClicked(104, 0);
    H().Step();
    ASSERT_TRUE(Script().IsLoginDialogShowing());
    ASSERT_NE(TypeIntoLoginDialog(L"tester", L"wrong"), nullptr);
    Script().GetLoginDialog()->ClickItem(1);
    H().Step();
    ASSERT_TRUE(Script().IsLoginDialogShowing());
    // Item 30 is the dialog's message line, hidden until there is something to say.
    DialogItem* error = Script().GetLoginDialog()->GetItemByID(30);
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->IsVisible());
    EXPECT_EQ(error->GetText(), L"Wrong user name or password.");
    EXPECT_FALSE(Account().IsLoggedIn());
    EXPECT_TRUE(keyring->kept.empty());
}

// No TLS check is needed here: the peer accepts the connection and answers nothing, so the load
// never gets as far as a certificate.
TEST_F(SignInFlow, SilentSiteKeepsTheGameWindowDrawnAndTheDialogSaysItCouldNotBeReached) {
    BootToMenu();
    // Saved beforehand so that the end of the test can tell an unreachable site from a refusal: a
    // refusal would clear this entry, a failed load must leave it.
    Script().SaveLogin(L"tester", L"secret"); // an earlier sign-in
    testsupport::SilentPeer silent;
    // The host is switched after the boot, so that start-up still talks to the fake service and
    // the sign-in alone meets the silent peer.
    app->app._webHost = Debug::S2WS(silent.Host());
    Script().ButtonClicked(104, 0);
    H().Step();
    ASSERT_NE(TypeIntoLoginDialog(L"tester", L"secret"), nullptr);

    // While the sign-in page is on its way the window system asks for a repaint and the
    // player clicks Cancel; once both are taken (or after a while) the host hangs up.
    std::atomic<bool> answered{false};
    // The click on item 1 holds the test's own thread while the page loads, so the window events
    // and the hang-up have to come from a second thread. Between here and the join there must be
    // no ASSERT: leaving the test with the thread still joinable would end the whole program.
    std::thread host([&] {
        // If no connection arrives the thread ends at once and answered stays false, which the
        // expectation after the join reports.
        if (!silent.WaitAccepted(1))
            return;
        SDL_Event expose{};
        expose.type = SDL_VIDEOEXPOSE;
        SDL_PushEvent(&expose);
        // A click is two events, the press and then the release, both at the same point.
        for (Uint8 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event click{};
            click.type = type;
            click.button.button = SDL_BUTTON_LEFT;
            click.button.x = 480;
            click.button.y = 344;
            SDL_PushEvent(&click);
        }
        const Uint32 asked = SDL_VIDEOEXPOSEMASK | SDL_MOUSEBUTTONDOWNMASK | SDL_MOUSEBUTTONUPMASK;
        // Measured on the real clock, since this thread runs beside the harness. The limit makes
        // sure that the host hangs up even if the events are never taken, and the load can then
        // end.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!answered && std::chrono::steady_clock::now() < until) {
            SDL_Event e;
            // Peeking leaves the queue as it is. A result of 0 means that no event of the three
            // kinds is waiting any more, so the main thread has taken them all; an error gives -1
            // and does not count as answered.
            answered = SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, asked) == 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        silent.HangUp();
    });
    // Taken before the click. The Step() after it can account for one frame, so the check below
    // asks for more than one.
    const unsigned long drawn = AnimationManager::Instance()->FrameCount();
    Script().GetLoginDialog()->ClickItem(1);
    H().Step();
    // Joined before answered and the peer's count are read, so both have their final values.
    host.join();

    EXPECT_EQ(silent.Accepted(), 1);
    EXPECT_TRUE(answered) << "the game window answered the window system while the page loaded";
    EXPECT_GT(AnimationManager::Instance()->FrameCount() - drawn, 1u) << "drawn while the page loaded";
    EXPECT_FALSE(Script().GetWebWindow()->IsShowing());
    H().Step(2);
    ASSERT_TRUE(Script().IsLoginDialogShowing()) << "the click made while the web window had the player is gone";
    EXPECT_EQ(OpenDialogId(), 101) << "no downtime dialog";
    DialogItem* error = Script().GetLoginDialog()->GetItemByID(30);
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->IsVisible());
    EXPECT_EQ(error->GetText(), L"The sign-in site could not be reached. Please try again.");
    EXPECT_FALSE(Account().IsLoggedIn());
    EXPECT_FALSE(H().LogContains(L"Logged in as")) << "nothing signed in";
    // No refusal: the earlier sign-in is kept.
    EXPECT_NE(mainscripttest::ReadPlayers().find("name = tester"), std::string::npos);
    EXPECT_EQ(keyring->Lookup(L"tester"), L"secret");
    ExpectNoSecretsLogged();
}

TEST_F(SignInFlow, KeyboardOnlyTheFocusStartsInTheNameTabMovesAndEmptyFieldsAreSaidNotSent) {
    if (!Tls())
        GTEST_SKIP() << "the fake service runs without TLS (no openssl)";
    BootToMenu();
    Script().ButtonClicked(104, 0);
    H().Step(3);
    LoginDialog* d = Script().GetLoginDialog();
    ASSERT_TRUE(d && d->GetInput(20) && d->GetInput(21));
    CastMemberTextInput* name = d->GetInput(20);
    CastMemberTextInput* pass = d->GetInput(21);
    DialogItem* error = d->GetItemByID(30);
    EXPECT_TRUE(name->HasFocus()) << "typing goes to the user name at once";

    // One row of the table: the keys to press, the message expected afterwards and the field that
    // must then hold the focus.
    struct Step {
        const char* what;
        std::function<void()> keys;
        const wchar_t* said; // null: no message shown
        CastMemberTextInput* focus;
    };
    // The rows build on each other, each starting with the texts and the focus the one before it
    // left. Row two types the name and is sent on to the empty password; the next three move the
    // focus without a message; the last empties the name, fills the password and is sent back to
    // the name.
    const Step steps[] = {
        {"Enter on empty fields", [&] { H().Key(SDLK_RETURN); }, L"Please type your user name.", name},
        {"a name, then Enter", [&] { H().Type(L"Tester"); H().Key(SDLK_RETURN); }, L"Please type your password.",
         pass},
        {"Shift+Tab back to the name", [&] { H().Key(SDLK_TAB, KMOD_LSHIFT); }, nullptr, name},
        {"Tab to the password", [&] { H().Key(SDLK_TAB); }, nullptr, pass},
        {"Tab wraps to the name", [&] { H().Key(SDLK_TAB); }, nullptr, name},
        {"name cleared, password typed", [&] {
             name->Clear();
             H().Key(SDLK_TAB);
             H().Type(L"secret");
             H().Key(SDLK_KP_ENTER);
         },
         L"Please type your user name.", name},
    };
    for (const Step& step : steps) {
        // Hidden before each row, so a message that is visible afterwards was raised by this row
        // and is not left over from an earlier one.
        error->SetVisible(false);
        step.keys();
        H().Step(2);
        EXPECT_TRUE(step.focus->HasFocus()) << step.what;
        EXPECT_EQ(error->IsVisible(), step.said != nullptr) << step.what;
        if (step.said) {
            EXPECT_EQ(error->GetText(), step.said) << step.what;
        }
        EXPECT_TRUE(Script().IsLoginDialogShowing()) << step.what;
        EXPECT_EQ(PostsTo("/Login.do"), 0) << step.what << ": nothing goes to the site";
    }
    EXPECT_EQ(pass->GetText(), L"secret");
    // The last row left the focus in the empty name field and "secret" in the password. Typing the
    // name completes the pair, and the newline acts as Enter and submits it.
    H().Type(L"Tester\n");
    H().Step(2);
    EXPECT_EQ(PostsTo("/Login.do"), 1);
    EXPECT_TRUE(Account().IsLoggedIn());
    EXPECT_EQ(Account().GetName(), L"tester");
}

TEST_F(SignInFlow, RefusalWhileSignedInPostsTheSavedSignInAgainOnlyOnce) {
    if (!Tls())
        GTEST_SKIP() << "the fake service runs without TLS (no openssl)";
    BootToMenu();
    // Signs in locally without asking the site, so the count of posts below starts at zero.
    Account().SetLogin(L"tester", L"secret", L"1001");
    // The saved password is a wrong one, so the automatic second post is refused too. With a right
    // one the test would not reach the point where the player is asked.
    Script().SaveLogin(L"tester", L"stale");
    // The site refuses (a page of its own sends loginfail/): the saved sign-in is posted
    // again, refused again, and then the player is asked.
    Script().OpenPage(Debug::S2WS(service->Https("/Login.do")), true, "name=nobody&pass=x");
    // The first post is nobody's and the second is the saved sign-in. A third would mean that each
    // refusal starts another attempt.
    EXPECT_EQ(PostsTo("/Login.do"), 2) << "one automatic re-post";
    EXPECT_TRUE(keyring->kept.empty());
    EXPECT_TRUE(Script().IsLoginDialogShowing());
    EXPECT_FALSE(Script().GetWebWindow()->IsShowing());
}

TEST_F(SignInFlow, SignOutFromTheMainMenu) {
    BootToMenu();
    Account().SetLogin(L"tester", L"secret", L"1001");
    Script().SaveLogin(L"tester", L"secret");
    // The same button 104 that opens the sign-in dialog for a signed-out player signs out here,
    // because an account is set.
    Script().ButtonClicked(104, 0);
    EXPECT_FALSE(
        service->WaitRecord({"\"method\":\"GET\"", "\"path\":\"/zarnival/login/logoutt.jsp\"", "\"scheme\":\"http\""})
            .empty());
    EXPECT_FALSE(Account().IsLoggedIn()) << "the site's logout/ signs out";
    EXPECT_TRUE(keyring->kept.empty());
    EXPECT_EQ(mainscripttest::ReadPlayers().find("tester"), std::string::npos);
    EXPECT_EQ(Script()._welcomeText->GetText(), L"Welcome to the Party!");
    // The sign-out page must not be remembered as the page to return to, or the next sign-in would
    // lead straight back to it.
    EXPECT_TRUE(Script()._pendingPage.empty());
    EXPECT_TRUE(H().LogContains(L"WebWindow::AppLink( logout ) - "));
}

TEST_F(SignInFlow, TwoFailedLoadsInARowOpenDowntimeWhoseButtonEndsTheProgram) {
    BootToMenu();
    // A page that loads in between clears the first failure.
    Browser::Script({Action::Navigate(service->Http("/Buddy.do?method=form")), Action::Navigate(service->Http("/fail")),
                     Action::Close()});
    // The loads run failure, friends page, failure: two failures, but not in a row, so the
    // downtime dialog must stay away.
    Script().OpenPage(Debug::S2WS(service->Http("/fail")));
    EXPECT_NE(OpenDialogSection(), L"downtime");

    Browser::Script({Action::Navigate(service->Http("/fail"))});
    // Here the opening load fails and the scripted one fails straight after it, with no good page
    // between them.
    Script().OpenPage(Debug::S2WS(service->Http("/fail")));
    EXPECT_FALSE(Script().GetWebWindow()->IsShowing());
    ASSERT_EQ(OpenDialogSection(), L"downtime");
    EXPECT_EQ(OpenDialogId(), 135);
    EXPECT_TRUE(H().LogContains(L"Error loading the page... -726"));
    OpenDialog()->ClickItem(1);
    EXPECT_TRUE(H().RunUntil([&] { return app->app.IsQuitting(); }, 20));
}

TEST_F(SignInFlow, LinkFromAForeignPageGetsTheBackToGamePage) {
    BootToMenu();
    std::string shown;
    Browser::Script({Action::Call([&] { shown = Browser::CurrentPage(); }), Action::Follow("Back To Game")});
    // The lambda fills shown while the web window is up; it can be read once OpenPage has
    // returned.
    Script().OpenPage(Debug::S2WS(service->Foreign("/?auto=1")));
    EXPECT_FALSE(Account().IsLoggedIn());
    // Head followed directly by foot: the client's own page has nothing between the two but is
    // still complete enough to hold the "Back To Game" link.
    EXPECT_EQ(shown, std::string(WebWindow::PAGE_HEAD) + WebWindow::PAGE_FOOT);
    EXPECT_TRUE(H().LogContains(L"from a page off the web host"));
    EXPECT_FALSE(H().LogContains(L"intruder"));
    EXPECT_FALSE(Script().GetWebWindow()->IsShowing()) << "the client's own page may go back";
}

TEST_F(SignInFlow, RedirectOffTheWebHostIsNotOpenedAndALogoutInItDoesNotSignOut) {
    if (!Tls())
        GTEST_SKIP() << "the fake service runs without TLS (no openssl)";
    // The redirect is a start option of the service, so this test runs an instance of its own
    // beside the shared one.
    WebServiceProcess redirecting({"--web-login-redirect", "{foreign}/zarnival/logout/"});
    ASSERT_TRUE(redirecting.Started());
    // Replaces the file SetUp chose, since the sign-in below goes to the other instance.
    Vistrel::SetCAFile(redirecting.CAFile());
    Boot(redirecting.Host());
    ASSERT_TRUE(RunToMenu());
    Script().Login(L"tester", L"secret", L"");
    EXPECT_TRUE(Account().IsLoggedIn()) << "pass/ signs in whatever its redirect holds";
    EXPECT_FALSE(Script().GetWebWindow()->IsShowing());
    EXPECT_TRUE(H().LogContains(L"a redirect off the web host"));
    // Foreign("") is the bare address of the foreign host, so this rejects any visit to it,
    // whatever the path.
    for (const auto& r : Browser::History())
        EXPECT_EQ(r.address.find(redirecting.Foreign("")), std::string::npos) << r.address;
}

TEST_F(SignInFlow, ReturnToOnTheWebHostIsOpenedAfterSignIn) {
    if (!Tls())
        GTEST_SKIP() << "the fake service runs without TLS (no openssl)";
    BootToMenu();
    // The friends page asks for a sign-in first; the sign-in then returns there.
    Browser::Script({Action::Follow("Back To Game")});
    Script().ButtonClicked(105, 0);
    const std::wstring friends = L"http://" + Debug::S2WS(service->Host()) + L"/Buddy.do?method=form";
    // Opening a service page records its full address; the sign-in below picks it up from here.
    EXPECT_EQ(Script()._pendingPage, friends);
    // Drops the history of the first visit, so that entry 0 below is the sign-in's own request.
    Browser::Reset();
    Browser::Script({Action::Expect("/Buddy.do"), Action::Follow("Back To Game")});
    Script().ShowLoginDialog(L"");
    ASSERT_NE(TypeIntoLoginDialog(L"tester", L"secret"), nullptr);
    Script().LoginButtonClicked(1);
    const auto history = Browser::History();
    ASSERT_FALSE(history.empty());
    // The whole address of the friends page, its own query included, travels URL-encoded as the
    // value of a single parameter.
    EXPECT_EQ(history[0].address, "https://" + service->Host() + "/Login.do?returnTo=" +
                                      Debug::WS2S(StringUtils::URLEncode(friends)));
    EXPECT_TRUE(Account().IsLoggedIn());
    EXPECT_FALSE(service->WaitRecord({"\"path\":\"/Buddy.do\""}).empty());
}

TEST_F(SignInFlow, MainMenuTextsOpenTheirServicePagesAndComeBack) {
    BootToMenu();
    H().Step(30); // the menu's fade-in
    struct Case {
        int id;
        const char* path;
        const char* heading;
    } cases[] = {{101, "/dispatchEditProfile.do?method=myprofile&pg=account", "Account"},
                 {102, "/zarnival/help/help.jsp?faq=gettingstarted", "Help"},
                 {103, "/dispatchEditProfile.do?method=myprofile", "Profile"},
                 {105, "/Buddy.do?method=form", "Friends"},
                 {106, "/SubmitQuestion.do", "Submit a Question"},
                 {107, "/Avatar.do?method=builder", "Avatar Builder"}};
    // Each text is found by its member name, "menu button 101" for the first case, and opened by a
    // mouse click. Unlike a call to ButtonClicked, that also covers the text's position and its
    // response to the mouse.
    for (const Case& c : cases) {
        CastMember* text = H().Member(L"menu button " + std::to_wstring(c.id));
        ASSERT_NE(text, nullptr) << c.id;
        EXPECT_TRUE(text->IsVisible()) << c.id;
        // Clears what the previous case left, so history[0] belongs to this one.
        Browser::Reset();
        std::string shown;
        Browser::Script({Action::Call([&] { shown = Browser::CurrentPage(); }), Action::Follow("Back To Game")});
        // Aims at the middle of the text, worked out from its current position and size.
        H().Click(text->GetX() + text->GetW() / 2, text->GetY() + text->GetH() / 2);
        H().Step();
        const std::string address = service->Http(c.path);
        const auto history = Browser::History();
        ASSERT_FALSE(history.empty()) << c.id;
        EXPECT_EQ(history[0].address, address) << c.id;
        EXPECT_NE(shown.find(std::string("<h1>") + c.heading + "</h1>"), std::string::npos) << c.id << shown;
        EXPECT_EQ(Script()._pendingPage, Debug::S2WS(address)) << "a later sign-in returns there";
        EXPECT_FALSE(Script().GetWebWindow()->IsShowing()) << "Back To Game closes the page";
        EXPECT_EQ(Script().GetState(), 11) << "still on the main menu";
    }
}

TEST_F(SignInFlow, JoinLinkPicksTheRoomAndStartsTheVariant) {
    BootToMenu();
    Script().OpenPage(Debug::S2WS(service->Http("/Join.do?room=Two+Words&serverlink=S&solo=true&auto=1")));
    // The plus in the link is decoded to a space, and the room and serverlink values are joined by
    // an underscore: "Two Words" and "S" give "Two Words_S".
    EXPECT_EQ(LastRoomChoice, L"Two Words_S");
    EXPECT_EQ(Script().GetGameVariant(), 1);
    // No frame is stepped after the page closes, so the change is still waiting as the next state.
    EXPECT_EQ(Script().GetNextState(), 12);
    EXPECT_FALSE(Script().GetWebWindow()->IsShowing());
}

TEST_F(SignInFlow, TestPageIsServedOnlyWhenTurnedOnWithAnAccount) {
    BootToMenu();
    std::string shown;
    Browser::Script({Action::Navigate("link://start_link"), Action::Call([&] { shown = Browser::CurrentPage(); }),
                     Action::Follow("Back To Game")});
    Script().OpenPage(Debug::S2WS(service->Http("/Buddy.do")));
    EXPECT_EQ(shown.find("Fake a Log-In"), std::string::npos) << "off by default";

    // A reference to the window's live settings, so the values set here apply to the next page
    // without a reboot.
    WebWindow::Settings& settings = Script().GetWebWindow()->_settings;
    settings.testPages = true;
    settings.testName = "devtester";
    settings.testPassword = "pw";
    settings.testPlayerId = "42";
    Browser::Script({Action::Navigate("link://start_link"), Action::Follow("Fake a Log-In")});
    Script().OpenPage(Debug::S2WS(service->Http("/Buddy.do")));
    EXPECT_TRUE(Account().IsLoggedIn());
    EXPECT_EQ(Account().GetName(), L"devtester");
    EXPECT_EQ(Account().GetPlayerId(), L"42");
    EXPECT_TRUE(keyring->kept.empty()) << "nothing was typed, nothing is saved";
}

TEST_F(SignInFlow, QuitWhileTheWebWindowShowsClosesItAndTheProgramEnds) {
    BootToMenu();
    // The quit is pushed from inside the web window's session, so the window's own event handling
    // is what meets it. It has to close the window and also pass the quit on, or the last check
    // would never see the program ending.
    Browser::Script({Action::Call([] {
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
    })});
    Script().OpenPage(Debug::S2WS(service->Http("/Buddy.do")));
    EXPECT_FALSE(Script().GetWebWindow()->IsShowing());
    EXPECT_TRUE(H().LogContains(L"ShowWebWindow: quit requested"));
    EXPECT_TRUE(H().RunUntil([&] { return app->app.IsQuitting(); }, 20));
}

} // namespace
