// Main-menu and screen buttons against the page they open or the dialog they show, the
// login dialog's buttons, the in-game menu's items and the user menu.

#include "MainScriptTestApp.h"

#include "BootWindowTestScreen.h"

#include "comm/MatcherOrvoComm.h"
#include "framework/cast/CastMemberTextInput.h"
#include "framework/gfx/Canvas.h"
#include "framework/gfx/Image.h"
#include "framework/gfx/ImageResources.h"
#include "screens/ChatList.h"
#include "screens/GameScreen.h"
#include "screens/PlayerRecord.h"
#include "shell/BootWindow.h"
#include "shell/ProfileWindow.h"
#include "tests/comm/LobbyTestPeer.h"
#include "shell/ZarnMPConfigFile.h"
#include "shell/ZarnMatcher.h"

using mainscripttest::MainScriptFixture;

namespace {

// The web window as a double: records what would be shown.
class RecordingWebWindow : public WebWindow {
public:
    using WebWindow::WebWindow;
    // One recorded call, cut down to what the tests compare: the address, whether it was a post,
    // and the post body. The other three arguments are dropped.
    struct Shown {
        std::string url;
        bool post;
        std::string postData;
    };
    // Only appends, without calling the base class, so a press leaves a record in call order and
    // back() is the latest page.
    void ShowWebWindow(bool, std::string, bool, std::string url, bool post, std::string postData) override {
        shown.push_back({url, post, postData});
    }
    std::vector<Shown> shown;
};

// Starts at the settled main menu with the web window replaced by the double, so a press can be
// checked by the page it asked for.
class MenuButtons : public MainScriptFixture {
protected:
    // The base SetUp comes first because it installs the password store and the headless browser
    // before the app boots. The double comes last, since it is built with the booted app's script.
    void SetUp() override {
        MainScriptFixture::SetUp();
        Boot("web.test:8080");
        ASSERT_TRUE(RunToMenu());
        web = new RecordingWebWindow(nullptr, &Script());
        Script()._webWindow = web;
    }
    // Gives an empty string when no page was shown, so a missing page fails the comparison instead
    // of calling back() on an empty vector.
    std::string LastUrl() { return web->shown.empty() ? "" : web->shown.back().url; }

    RecordingWebWindow* web = nullptr;
};

// Each id must open one page with a plain request and leave the same address, host included, in
// _pendingPage.
TEST_F(MenuButtons, ServicePagesOpenInTheWebWindowAndBecomeThePendingPage) {
    struct Case {
        int id;
        const char* path;
    };
    const Case cases[] = {{101, "/dispatchEditProfile.do?method=myprofile&pg=account"},
                          {102, "/zarnival/help/help.jsp?faq=gettingstarted"},
                          {103, "/dispatchEditProfile.do?method=myprofile"},
                          {105, "/Buddy.do?method=form"},
                          {106, "/SubmitQuestion.do"},
                          {107, "/Avatar.do?method=builder"}};
    for (const Case& c : cases) {
        // Cleared for each case, so a size of 1 means this press opened exactly one page.
        web->shown.clear();
        Script().ButtonClicked(c.id, 0);
        const std::string url = std::string("http://web.test:8080") + c.path;
        ASSERT_EQ(web->shown.size(), 1u) << c.id;
        EXPECT_EQ(web->shown[0].url, url) << c.id;
        EXPECT_FALSE(web->shown[0].post) << c.id;
        EXPECT_TRUE(web->shown[0].postData.empty()) << c.id;
        EXPECT_EQ(Script()._pendingPage, Debug::S2WS(url)) << c.id;
    }
}

// Button 104 does one of two things: signed out it opens dialog 101, signed in it opens the
// sign-out page. Both ways it drops the pending page.
TEST_F(MenuButtons, SignInTextOpensTheDialogOrSignsOut) {
    // Filled beforehand, so that finding it empty afterwards shows the press cleared it.
    Script()._pendingPage = L"http://web.test:8080/Buddy.do?method=form";
    Script().ButtonClicked(104, 0);
    H().Step();
    EXPECT_EQ(OpenDialogId(), 101);
    EXPECT_TRUE(Script()._pendingPage.empty());
    EXPECT_TRUE(web->shown.empty());
    EXPECT_TRUE(H().LogContains(L"Cursor: "));

    // SetLogin makes the account count as signed in, and SaveLogin gives the sign-out something to
    // erase from the keyring and the players file.
    Account().SetLogin(L"tester", L"x", L"1001");
    Script().SaveLogin(L"tester", L"secret");
    Script()._pendingPage = L"http://web.test:8080/Buddy.do?method=form";
    Script().ButtonClicked(104, 0);
    EXPECT_EQ(LastUrl(), "http://web.test:8080/zarnival/login/logoutt.jsp");
    EXPECT_TRUE(Script()._pendingPage.empty());
    EXPECT_TRUE(keyring->kept.empty());
    // The line break is part of the search text, so it matches only a name with nothing after it;
    // "name = tester" would not be found.
    EXPECT_NE(mainscripttest::ReadPlayers().find("name = \n"), std::string::npos) << mainscripttest::ReadPlayers();
}

TEST_F(MenuButtons, OtherIdsOfTheTable) {
    Script().ButtonClicked(100, 0);
    H().Step();
    EXPECT_EQ(OpenDialogId(), 100);
    EXPECT_EQ(OpenDialogSection(), L"mainmenu");

    Script().ButtonClicked(999, 0);
    EXPECT_TRUE(H().LogContains(L"Unknown button id 999"));
    // Id 50 opens no page either, but unlike 999 it is a known id and must not be logged as
    // unknown.
    Script().ButtonClicked(50, 0);
    EXPECT_FALSE(H().LogContains(L"Unknown button id 50"));
    EXPECT_TRUE(web->shown.empty());

    // Replayed buttons: only the play buttons reach the framework.
    for (int id : {0, 11, 12, 99})
        Script().ReplayButton(id);
    // -1 means no state change is waiting, so none of the four ids above requested one.
    EXPECT_EQ(Script().GetNextState(), -1);
    // A play button does two things when replayed: it requests state 12 and stores its own number,
    // 2, as the game variant.
    Script().ReplayButton(2);
    EXPECT_EQ(Script().GetNextState(), 12);
    EXPECT_EQ(Script().GetGameVariant(), 2);
}

TEST_F(MenuButtons, SideWindowIdsCloseTheirWindowOrTurnItsPage) {
    sidewindow::TestScreen screen;
    Script().ChangeStateLock(true);
    screen.Install();
    // A part counts as shown only when it is in the screen's cast and visible, so a window may
    // close by removing its parts or by hiding them.
    auto shown = [&](CastMember& m) { return screen.OwnCast()->Contains(&m) && m.IsVisible(); };

    // The window is opened again for each id because the press before closed it; the assertion on
    // its background proves it was up before the press.
    for (int id : {113, 115, 116, 117, 126, 213, 215, 227}) {
        Script().ShowBootLockDialog(L"lockconfirm", L"", L"");
        ASSERT_NE(Script()._bootWindow, nullptr);
        ASSERT_TRUE(shown(Script()._bootWindow->_background)) << id;
        Script().ButtonClicked(id, 0);
        EXPECT_FALSE(shown(Script()._bootWindow->_background)) << id;
    }

    Script().ShowProfileWindow(L"bob");
    ProfileWindow* profile = Script()._profileWindow;
    ASSERT_NE(profile, nullptr);
    ASSERT_TRUE(shown(profile->_background));
    // The button id doubles as the page number: after pressing 434, _page is 434 and the
    // background is the canvas listed under the name beside it.
    const struct {
        int id;
        const wchar_t* background;
    } tabs[] = {{434, L"img_profpageawards"}, {334, L"img_profpagestats"}, {234, L"img_profpageinfo"}};
    for (const auto& tab : tabs) {
        Script().ButtonClicked(tab.id, 0);
        EXPECT_EQ(profile->_page, tab.id);
        const Image* image = profile->_pageBackground.GetImage();
        // The image is tested first, so a page without a background fails the expectation instead
        // of being dereferenced.
        EXPECT_TRUE(image && image->GetCanvas() == ImageResources::GetCanvas(tab.background)) << tab.id;
    }
    // Closing takes the parts off the screen but keeps the window object, which is still read
    // through profile below.
    Script().ButtonClicked(134, 0);
    EXPECT_FALSE(shown(profile->_background));
    EXPECT_FALSE(shown(profile->_closeButton));

    // Without the windows the same ids change nothing.
    Script().CloseDialogs();
    // Each pointer is set to null right after its delete, because the presses below make the
    // script look at both; null stands for no window.
    delete Script()._bootWindow;
    Script()._bootWindow = nullptr;
    delete Script()._profileWindow;
    Script()._profileWindow = nullptr;
    for (int id : {113, 227, 134, 234})
        Script().ButtonClicked(id, 0);
    // Still null: a press on a side window's button must not create the window.
    EXPECT_EQ(Script()._bootWindow, nullptr);
    EXPECT_EQ(Script()._profileWindow, nullptr);
    EXPECT_FALSE(H().LogContains(L"Unknown button id 134"));
}

// Runs the dialog's buttons from signed out to signed in: 3, 4 and 5 open help pages, 2 opens
// nothing, and 1 posts the sign-in.
TEST_F(MenuButtons, LoginDialogButtons) {
    // Leaves the friends page as the pending page, which the sign-in must later carry as returnTo.
    Script().ButtonClicked(105, 0);
    const std::wstring friends = L"http://web.test:8080/Buddy.do?method=form";
    Script().ShowLoginDialog(L"");
    LoginDialog* d = Script().GetLoginDialog();
    ASSERT_NE(d, nullptr);
    // Both inputs hold capitals, because the two are treated differently: the name is sent in
    // lower case, the password as typed.
    d->GetInput(20)->SetText(L"PlayerOne");
    d->GetInput(21)->SetText(L"MixedCase");
    web->shown.clear();

    struct Case {
        int button;
        const char* url;
    };
    const Case pages[] = {{3, "http://web.test:8080/GetUsername.do"},
                          {4, "http://web.test:8080/GetPassword.do"},
                          {5, "http://web.test:8080/Register.do"}};
    for (const Case& c : pages) {
        Script().DialogButtonClicked(101, c.button, 0);
        EXPECT_EQ(LastUrl(), c.url) << c.button;
    }
    EXPECT_EQ(Script()._pendingPage, friends) << "the help pages leave the pending page";
    // With the beta flag set, the register address gains a query; the plain form was checked in
    // the loop above.
    app->app.GetConfig()->_beta = true;
    Script().DialogButtonClicked(101, 5, 0);
    EXPECT_EQ(LastUrl(), "http://web.test:8080/Register.do?beta=true");

    web->shown.clear();
    Script().DialogButtonClicked(101, 2, 0);
    EXPECT_TRUE(web->shown.empty());
    Script().DialogButtonClicked(101, 1, 0);
    ASSERT_EQ(web->shown.size(), 1u);
    // The sign-in goes over https, while the help pages use http. The pending address holds its
    // own ? and =, so it is URL-encoded to stay a single returnTo value.
    EXPECT_EQ(web->shown[0].url, "https://web.test:8080/Login.do?returnTo=" +
                                     Debug::WS2S(StringUtils::URLEncode(friends)));
    EXPECT_TRUE(web->shown[0].post);
    // PlayerOne has become playerone and MixedCase is unchanged. Both travel in the post body and
    // not in the address.
    EXPECT_EQ(web->shown[0].postData, "name=playerone&pass=MixedCase");
    EXPECT_EQ(mainscripttest::ReadPlayers().find("playerone"), std::string::npos) << "saved only once accepted";
    EXPECT_TRUE(keyring->kept.empty());

    // Without a pending page there is no returnTo; signed in, nothing is sent.
    Script()._pendingPage.clear();
    Script().DialogButtonClicked(101, 1, 0);
    EXPECT_EQ(LastUrl(), "https://web.test:8080/Login.do");
    // Once the account is signed in, the same button with the same inputs must open no page.
    Account().SetLogin(L"playerone", L"x", L"1");
    web->shown.clear();
    Script().DialogButtonClicked(101, 1, 0);
    EXPECT_TRUE(web->shown.empty());
}

TEST_F(MenuButtons, SignInBodyIsFormEncodedUtf8) {
    // A space becomes a plus, and & and = are escaped; left as they are, x&y=z would read as a
    // second field named y.
    EXPECT_EQ(Script().BuildLoginBody(L"a b", L"x&y=z"), "name=a+b&pass=x%26y%3Dz");
    // Letters outside ASCII are escaped byte by byte in UTF-8: U+00F6 gives the two bytes C3 B6,
    // U+20AC the three bytes E2 82 AC. The percent sign itself becomes %25.
    EXPECT_EQ(Script().BuildLoginBody(L"j\u00f6rg", L"\u20ac%"), "name=j%C3%B6rg&pass=%E2%82%AC%25");
    // Empty inputs still send both field names.
    EXPECT_EQ(Script().BuildLoginBody(L"", L""), "name=&pass=");
}

// Each case opens the menu in a running game, clicks one item, then checks the closed menu, the
// dialog left open and the state requested.
TEST_F(MenuButtons, InGameMenuItems) {
    Account().SetLogin(L"tester", L"x", L"1001");
    Script().ButtonClicked(1, 0);
    ASSERT_TRUE(RunToState(103));

    struct Case {
        int item;
        int state;         // entered 50 ms later, -1 none
        std::wstring open; // dialog section shown after, "" none
    };
    // Item 1 has to stay last: it leaves the game for the main menu, state 11, while the others
    // end in state 103, where the next case starts.
    const Case cases[] = {{5, -1, L""}, {6, -1, L"quitconfirm"}, {4, 115, L""}, {7, 116, L""}, {1, 107, L""}};
    for (const Case& c : cases) {
        Script().ShowMenuDialog(L"mainmenu", 100);
        H().Step();
        ASSERT_EQ(OpenDialogId(), 100) << c.item;
        OpenDialog()->ClickItem(c.item);
        H().Step();
        EXPECT_EQ(Script()._menuDialog, nullptr) << c.item;
        EXPECT_EQ(OpenDialogSection(), c.open) << c.item;
        // Read one frame after the click, while the requested state is still waiting to be
        // entered.
        EXPECT_EQ(Script().GetNextState(), c.state) << c.item;
        // These two states drop the game logic at the click, before the state itself is entered.
        if (c.state == 115 || c.state == 116) {
            EXPECT_EQ(Script().GetLogic(), nullptr);
        }
        if (c.state > 0) {
            // The requested states are passed through: 115 and 116 lead back to 103, and 107 leads
            // on to 11.
            ASSERT_TRUE(RunToState(c.state == 107 ? 11 : 103)) << c.item;
        }
        H().Step(30);
        EXPECT_EQ(H().CurrentCast()->GetAnimationManager()->GetFadeLevel(), 255) << "faded back, " << c.item;
        // Takes away the quit confirmation that item 6 leaves open, so the next case starts
        // without a dialog.
        Script().CloseDialogs();
    }
}

TEST_F(MenuButtons, UserMenuItemsActOnTheRememberedPlayer) {
    Script().ShowUserMenu(L"ignore-stranger", 108, Point(700, 120), false);
    H().Step();
    ASSERT_EQ(OpenDialogId(), 108);
    // The menu was asked for at x 700 but stands at 620, 80 further left; y is kept at 120.
    EXPECT_EQ(OpenDialog()->GetX(), 620);
    EXPECT_EQ(OpenDialog()->GetY(), 120);
    // This section offers item 110, which adds a friend, but not 133, which removes one.
    EXPECT_NE(OpenDialog()->GetItemByID(110), nullptr);
    EXPECT_EQ(OpenDialog()->GetItemByID(133), nullptr);

    // Without a connection client, or without a remembered player, nothing happens.
    PlayerRecord bob;
    bob.SetName(L"bob");
    app->app._roster.AddPlayer(bob);
    // A reference to the list's own field, so assigning to it below changes the player the menu
    // acts on.
    std::wstring& remembered = Script().GetGameScreen()->GetWhosThereList()->_menuPlayerName;
    // Item 109 clears both flags when it asks for a profile, so they are set here to make a
    // request visible.
    Script()._statsReceived = Script()._awardsReceived = true;
    remembered = L"bob";
    for (int item : {109, 110, 111, 122, 133})
        Script().DialogButtonClicked(108, item, 0);
    EXPECT_TRUE(Script()._statsReceived);
    EXPECT_FALSE(app->app._roster.IsFriend(L"bob"));

    lobbytest::StartNetwork();
    lobbytest::LoopbackPeer peer;
    app->app._matcher = new ZarnMatcher();
    // The client connects to the test's own peer, so what an item sends can be read back with
    // frame().
    app->app._matcher->_comm =
        std::make_unique<MatcherOrvoComm>(peer.url(), &app->app._listener, "OrvoCommSingleSocket");
    ASSERT_TRUE(peer.accept());
    // The header is read off first; otherwise it would be taken for the first item's message.
    ASSERT_FALSE(peer.frame().empty()) << "the lobby header";
    remembered.clear();
    for (int item : {109, 110, 111, 122, 133})
        Script().DialogButtonClicked(108, item, 0);
    EXPECT_TRUE(Script()._statsReceived);
    EXPECT_EQ(Script()._profileWindow, nullptr);

    // Each item acts on the remembered player: what goes to the lobby, and what the player reads.
    remembered = L"bob";
    // Joins the chat lines, each followed by a space, so whatever lies beyond the old length is
    // what an item added.
    auto chat = [&] {
        std::wstring all;
        ChatHistory& history = Script().GetGameScreen()->GetChatPanel().History();
        for (int i = 0; i < history.Count(); ++i)
            all += static_cast<ChatLine*>(history.Get(i))->text + L" ";
        return all;
    };
    // Two friends, so that item 133 can be seen to remove bob and leave cara.
    Script()._friendsPresent = {L"bob", L"cara"};
    // The order counts. Item 111 is a switch: the first press ignores bob and the second stops it.
    // Item 133 follows 110, so there is a friend to remove.
    const struct {
        int item;
        std::string sent;
        const wchar_t* shown; // in the chat panel afterwards, "" nothing new
    } items[] = {
        {109, "<m2c><get-profile>bob</get-profile></m2c>", L""},
        {110, "<m2c><buddy><add><name>bob</name></add></buddy></m2c>", L""},
        {111, "<m2c><ignore><add>bob</add></ignore></m2c>", L"==Ignore on for player bob"},
        {111, "<m2c><ignore><remove>bob</remove></ignore></m2c>", L"==Ignore off for player bob"},
        {122, "<m2c><lobbygame>bp~bob</lobbygame></m2c>", L""},
        {133, "<m2c><buddy><remove>bob</remove></buddy></m2c>", L"==bob has been removed from your friends list."},
    };
    for (const auto& c : items) {
        const std::wstring before = chat();
        Script().DialogButtonClicked(108, c.item, 0);
        // Every frame ends with a zero byte, which is added here to the expected text.
        EXPECT_EQ(peer.frame(), c.sent + '\0') << c.item;
        const std::wstring added = chat().substr(before.size());
        // Cuts off the one space that chat() puts after a line before comparing.
        EXPECT_EQ(added.empty() ? std::wstring() : added.substr(0, added.size() - 1), c.shown) << c.item;
        // The profile window opens at once under bob's name, with both flags cleared; the peer has
        // sent no answer.
        if (c.item == 109) {
            EXPECT_FALSE(Script()._statsReceived);
            EXPECT_FALSE(Script()._awardsReceived);
            ASSERT_NE(Script()._profileWindow, nullptr);
            EXPECT_EQ(Script()._profileWindow->_name, L"bob");
        }
        if (c.item == 110) {
            EXPECT_TRUE(app->app._roster.IsFriend(L"bob"));
        }
    }
    EXPECT_FALSE(app->app._matcher->IsIgnored(L"bob"));
    EXPECT_FALSE(app->app._roster.IsFriend(L"bob"));
    EXPECT_EQ(Script()._friendsPresent, std::vector<std::wstring>{L"cara"});
    Script().DialogButtonClicked(108, 200, 0);
    // Silence is proved by sending something known: a message from item 200 would have been the
    // next frame, ahead of this one.
    app->app._matcher->SendStartGame();
    EXPECT_EQ(peer.frame(), std::string("<m2c><lobbygame>sg~</lobbygame></m2c>") + '\0') << "item 200 sends nothing";

    // A press outside closes the menu.
    Script().ShowUserMenu(L"profile", 108, Point(100, 100), false);
    H().Step();
    ASSERT_EQ(OpenDialogId(), 108);
    H().Click(5, 590);
    H().Step(2);
    EXPECT_EQ(Script()._userMenu, nullptr);
    app->app.DeleteMatcher();
}

TEST_F(MenuButtons, MessageDialogsReplaceEachOtherAndTheSecondSlotStandsHigher) {
    CastMemberDialog* first = Script().ShowMessageDialog(L"startgame", 119);
    ASSERT_NE(first, nullptr);
    // Kept now, because the second dialog takes the first off the screen.
    const int firstY = first->GetY();
    CastMemberDialog* second = Script().ShowMessageDialog2(L"startgame", 119);
    ASSERT_NE(second, nullptr);
    // The second slot stands 95 higher than the first for the same section; y grows downwards.
    EXPECT_EQ(second->GetY(), firstY - 95);
    EXPECT_FALSE(first->IsAttached()) << "only one on screen";
    Script().ShowMessageDialog(L"teamfull", 131);
    EXPECT_EQ(OpenDialogSection(), L"teamfull");
    EXPECT_FALSE(second->IsAttached());
}

} // namespace
