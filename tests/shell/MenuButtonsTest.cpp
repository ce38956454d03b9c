// Main-menu and screen buttons against the page they open or the dialog they show, the
// login dialog's buttons, the in-game menu's items and the user menu.

#include "MainScriptTestApp.h"

#include "framework/cast/CastMemberTextInput.h"
#include "shell/ZarnMPConfigFile.h"
#include "shell/ZarnMatcher.h"

using mainscripttest::MainScriptFixture;

namespace {

// The web window as a double: records what would be shown.
class RecordingWebWindow : public WebWindow {
public:
    using WebWindow::WebWindow;
    struct Shown {
        std::string url;
        bool post;
        std::string postData;
    };
    void ShowWebWindow(bool, std::string, bool, std::string url, bool post, std::string postData) override {
        shown.push_back({url, post, postData});
    }
    std::vector<Shown> shown;
};

class MenuButtons : public MainScriptFixture {
protected:
    void SetUp() override {
        MainScriptFixture::SetUp();
        Boot("web.test:8080");
        ASSERT_TRUE(RunToMenu());
        web = new RecordingWebWindow(nullptr, &Script());
        Script()._webWindow = web;
    }
    std::string LastUrl() { return web->shown.empty() ? "" : web->shown.back().url; }

    RecordingWebWindow* web = nullptr;
};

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

TEST_F(MenuButtons, SignInTextOpensTheDialogOrSignsOut) {
    Script()._pendingPage = L"http://web.test:8080/Buddy.do?method=form";
    Script().ButtonClicked(104, 0);
    H().Step();
    EXPECT_EQ(OpenDialogId(), 101);
    EXPECT_TRUE(Script()._pendingPage.empty());
    EXPECT_TRUE(web->shown.empty());
    EXPECT_TRUE(H().LogContains(L"Cursor: "));

    Account().SetLogin(L"tester", L"x", L"1001");
    Script().SaveLogin(L"tester", L"secret");
    Script()._pendingPage = L"http://web.test:8080/Buddy.do?method=form";
    Script().ButtonClicked(104, 0);
    EXPECT_EQ(LastUrl(), "http://web.test:8080/zarnival/login/logoutt.jsp");
    EXPECT_TRUE(Script()._pendingPage.empty());
    EXPECT_TRUE(keyring->kept.empty());
    EXPECT_NE(mainscripttest::ReadPlayers().find("name = \n"), std::string::npos) << mainscripttest::ReadPlayers();
}

TEST_F(MenuButtons, OtherIdsOfTheTable) {
    Script().ButtonClicked(100, 0);
    H().Step();
    EXPECT_EQ(OpenDialogId(), 100);
    EXPECT_EQ(OpenDialogSection(), L"mainmenu");

    Script().ButtonClicked(999, 0);
    EXPECT_TRUE(H().LogContains(L"Unknown button id 999"));
    for (int id : {113, 134, 234, 227})
        Script().ButtonClicked(id, 0); // windows that are not open: nothing happens
    Script().ButtonClicked(50, 0);
    EXPECT_FALSE(H().LogContains(L"Unknown button id 50"));
    EXPECT_TRUE(web->shown.empty());

    // Replayed buttons: only the play buttons reach the framework.
    for (int id : {0, 11, 12, 99})
        Script().ReplayButton(id);
    EXPECT_EQ(Script().GetNextState(), -1);
    Script().ReplayButton(2);
    EXPECT_EQ(Script().GetNextState(), 12);
    EXPECT_EQ(Script().GetGameVariant(), 2);
}

TEST_F(MenuButtons, LoginDialogButtons) {
    Script().ButtonClicked(105, 0);
    const std::wstring friends = L"http://web.test:8080/Buddy.do?method=form";
    Script().ShowLoginDialog(L"");
    LoginDialog* d = Script().GetLoginDialog();
    ASSERT_NE(d, nullptr);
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
    app->app.GetConfig()->_beta = true;
    Script().DialogButtonClicked(101, 5, 0);
    EXPECT_EQ(LastUrl(), "http://web.test:8080/Register.do?beta=true");

    web->shown.clear();
    Script().DialogButtonClicked(101, 2, 0);
    EXPECT_TRUE(web->shown.empty());
    Script().DialogButtonClicked(101, 1, 0);
    ASSERT_EQ(web->shown.size(), 1u);
    EXPECT_EQ(web->shown[0].url, "https://web.test:8080/Login.do?returnTo=" +
                                     Debug::WS2S(StringUtils::URLEncode(friends)));
    EXPECT_TRUE(web->shown[0].post);
    EXPECT_EQ(web->shown[0].postData, "name=playerone&pass=MixedCase");
    EXPECT_EQ(mainscripttest::ReadPlayers().find("playerone"), std::string::npos) << "saved only once accepted";
    EXPECT_TRUE(keyring->kept.empty());

    // Without a pending page there is no returnTo; signed in, nothing is sent.
    Script()._pendingPage.clear();
    Script().DialogButtonClicked(101, 1, 0);
    EXPECT_EQ(LastUrl(), "https://web.test:8080/Login.do");
    Account().SetLogin(L"playerone", L"x", L"1");
    web->shown.clear();
    Script().DialogButtonClicked(101, 1, 0);
    EXPECT_TRUE(web->shown.empty());
}

TEST_F(MenuButtons, SignInBodyIsFormEncodedUtf8) {
    EXPECT_EQ(Script().BuildLoginBody(L"a b", L"x&y=z"), "name=a+b&pass=x%26y%3Dz");
    EXPECT_EQ(Script().BuildLoginBody(L"j\u00f6rg", L"\u20ac%"), "name=j%C3%B6rg&pass=%E2%82%AC%25");
    EXPECT_EQ(Script().BuildLoginBody(L"", L""), "name=&pass=");
}

TEST_F(MenuButtons, InGameMenuItems) {
    Account().SetLogin(L"tester", L"x", L"1001");
    Script().ButtonClicked(1, 0);
    ASSERT_TRUE(RunToState(103));

    struct Case {
        int item;
        int state;         // entered 50 ms later, -1 none
        std::wstring open; // dialog section shown after, "" none
    };
    const Case cases[] = {{5, -1, L""}, {6, -1, L"quitconfirm"}, {4, 115, L""}, {7, 116, L""}, {1, 107, L""}};
    for (const Case& c : cases) {
        Script().ShowMenuDialog(L"mainmenu", 100);
        H().Step();
        ASSERT_EQ(OpenDialogId(), 100) << c.item;
        OpenDialog()->ClickItem(c.item);
        H().Step();
        EXPECT_EQ(Script()._menuDialog, nullptr) << c.item;
        EXPECT_EQ(OpenDialogSection(), c.open) << c.item;
        EXPECT_EQ(Script().GetNextState(), c.state) << c.item;
        if (c.state == 115 || c.state == 116) {
            EXPECT_EQ(Script().GetLogic(), nullptr);
        }
        if (c.state > 0) {
            ASSERT_TRUE(RunToState(c.state == 107 ? 11 : 103)) << c.item;
        }
        H().Step(30);
        EXPECT_EQ(H().CurrentCast()->GetAnimationManager()->GetFadeLevel(), 255) << "faded back, " << c.item;
        Script().CloseDialogs();
    }
}

TEST_F(MenuButtons, UserMenuItemsActOnTheRememberedPlayer) {
    Script().ShowUserMenu(L"ignore-stranger", 108, Point(700, 120), false);
    H().Step();
    ASSERT_EQ(OpenDialogId(), 108);
    EXPECT_EQ(OpenDialog()->GetX(), 620);
    EXPECT_EQ(OpenDialog()->GetY(), 120);
    EXPECT_NE(OpenDialog()->GetItemByID(110), nullptr);
    EXPECT_EQ(OpenDialog()->GetItemByID(133), nullptr);

    // Without a connection client, or without a remembered player, nothing happens.
    Script()._statsReceived = Script()._awardsReceived = true;
    Script().GetGameScreen()->GetWhosThereList()->_menuPlayerName = L"bob";
    Script().DialogButtonClicked(108, 109, 0);
    EXPECT_TRUE(Script()._statsReceived);
    app->app._matcher = new ZarnMatcher();
    Script().GetGameScreen()->GetWhosThereList()->_menuPlayerName.clear();
    Script().DialogButtonClicked(108, 109, 0);
    EXPECT_TRUE(Script()._statsReceived);
    EXPECT_EQ(Script()._profileWindow, nullptr);

    // The profile item asks for the profile and opens the window for the player.
    Script().GetGameScreen()->GetWhosThereList()->_menuPlayerName = L"bob";
    Script().DialogButtonClicked(108, 109, 0);
    EXPECT_FALSE(Script()._statsReceived);
    EXPECT_FALSE(Script()._awardsReceived);
    EXPECT_NE(Script()._profileWindow, nullptr);
    for (int item : {110, 111, 122, 133, 200})
        Script().DialogButtonClicked(108, item, 0); // a client without a connection only logs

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
    const int firstY = first->GetY();
    CastMemberDialog* second = Script().ShowMessageDialog2(L"startgame", 119);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetY(), firstY - 95);
    EXPECT_FALSE(first->IsAttached()) << "only one on screen";
    Script().ShowMessageDialog(L"teamfull", 131);
    EXPECT_EQ(OpenDialogSection(), L"teamfull");
    EXPECT_FALSE(second->IsAttached());
}

} // namespace
