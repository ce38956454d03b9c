// Every dialog and menu the client ships, opened in the booted client as a player meets it:
// each text stays within its item (wrapped, never cut), each label fits its button or box,
// and each item lies inside its dialog. ZARN_SCREENSHOT_DIR keeps a PNG of each.

#include "MainScriptTestApp.h"

#include "framework/cast/CastMemberTextInput.h"

#include <algorithm>
#include <cstdlib>

using mainscripttest::MainScriptFixture;

namespace {

// Pixels a button's label keeps clear of each side.
const int BUTTON_MARGIN = 4;
// Where a dialog's title line ends (it is drawn 10 pixels down).
const int TITLE_BOTTOM = 34;

class DialogLayout : public MainScriptFixture {
protected:
    void SetUp() override {
        MainScriptFixture::SetUp();
        Boot();
        ASSERT_TRUE(RunToMenu());
        H().Step(25);
    }

    // Shows the dialog for a moment and checks the one on top.
    void Check(const std::string& name) {
        H().Step(12);
        CastMemberDialog* d = OpenDialog();
        ASSERT_NE(d, nullptr) << name << ": no dialog open";
        const int w = d->GetNaturalW(), h = d->GetNaturalH();
        for (const auto& item : d->Items()) {
            const Rectangle& r = item->GetRect();
            const std::string where = name + " item" + std::to_string(item->GetID()) + " \"" +
                                      Debug::WS2S(item->GetText()) + "\"";
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= w && r.y + r.h <= h)
                << where << " lies outside the " << w << " x " << h << " dialog";
            fw::TextRenderer& text = item->Renderer();
            switch (item->GetKind()) {
            case DialogItem::TEXT:
                EXPECT_LE(text.GetTextW(), r.w) << where << " runs out of its item";
                EXPECT_LE(text.GetH(), r.h) << where << " is taller than its item";
                break;
            case DialogItem::BUTTON:
                EXPECT_LE(text.GetTextW() + 2 * BUTTON_MARGIN, r.w) << where << " does not fit its button";
                EXPECT_LE(text.GetH(), r.h) << where;
                break;
            case DialogItem::CHECKBOX:
                EXPECT_LE(text.GetTextW(), r.w - 30) << where;
                EXPECT_LE(text.GetH(), r.h) << where;
                break;
            case DialogItem::SLIDER: // its label stands above the track
                EXPECT_LE(text.GetTextW(), r.w) << where;
                EXPECT_GE(r.y - text.GetH() - 4, TITLE_BOTTOM) << where << " runs into the title";
                break;
            case DialogItem::INPUT:
                break;
            }
        }
        const char* dir = std::getenv("ZARN_SCREENSHOT_DIR");
        if (dir && *dir) {
            EXPECT_TRUE(H().Screenshot(std::string(dir) + "/dialog-" + name + ".png"));
        }
    }
};

TEST_F(DialogLayout, EveryMessageDialog) {
    ConfigFile dialogs(L"cfg/dialogs.cfg");
    const std::vector<std::wstring> sections = dialogs.Sections();
    ASSERT_GE(sections.size(), 8u);
    for (const std::wstring& section : sections) {
        ASSERT_NE(Script().ShowMessageDialog(section, 120), nullptr) << Debug::WS2S(section);
        Check(Debug::WS2S(section));
    }
    // The longest line a lost connection can show in "disconnected".
    CastMemberDialog* d = Script().ShowMessageDialog(L"disconnected", 120);
    d->GetItemByID(10)->SetText(L"Connection to game server lost: the server closed the connection while the "
                                L"game was running");
    Check("disconnected-reason");
}

TEST_F(DialogLayout, SignInWithAndWithoutItsMessages) {
    Script().ShowLoginDialog(L"");
    Check("signin");
    LoginDialog* d = Script().GetLoginDialog();
    ASSERT_NE(d, nullptr);
    for (const wchar_t* reason : {L"Wrong user name or password.", L"Please type your user name.",
                                  L"Please type your password.",
                                  L"This account is locked. Please write to support to have it opened again.",
                                  L"No keyring answers on this computer: your password will not be remembered."}) {
        d->ShowLoginError(reason);
        Check("signin-" + std::to_string(Debug::WS2S(reason).size()));
    }
}

TEST_F(DialogLayout, OptionsRulesAndMenus) {
    Script().ShowOptions();
    Check("options");
    Script().ShowRules();
    Check("rules");
    Script().GetCast()->ForceDialogsDispose();
    Script().ShowMenuDialog(L"mainmenu", 100);
    Check("mainmenu");
    ConfigFile userMenus(L"cfg/usermenu.cfg");
    for (const std::wstring& section : userMenus.Sections()) {
        Script().CloseMenuDialog();
        Script().ShowUserMenu(section, 108, Point(300, 200), false);
        Check("usermenu-" + Debug::WS2S(section));
    }
}

// Top to bottom as the files list them, whatever the entries' ids.
TEST_F(DialogLayout, MenusStackTheirEntriesInTheOrderTheirFilesListThem) {
    auto readsDown = [&](CastMemberDialog* d) {
        std::vector<std::pair<int, std::wstring>> shown;
        for (const auto& item : d->Items())
            shown.emplace_back(item->GetRect().y, item->GetText());
        std::sort(shown.begin(), shown.end());
        std::vector<std::wstring> texts;
        for (const auto& s : shown)
            texts.push_back(s.second);
        return texts;
    };
    Script().ShowMenuDialog(L"mainmenu", 100);
    H().Step(2);
    ASSERT_NE(OpenDialog(), nullptr);
    EXPECT_EQ(readsDown(OpenDialog()), (std::vector<std::wstring>{L"Back to the Game", L"Options", L"Rules",
                                                                  L"Solo Lobby", L"Team Lobby", L"Main Menu",
                                                                  L"Quit"}));
    Script().GetCast()->ForceDialogsDispose();
    Script().ShowUserMenu(L"ignore-friend", 108, Point(300, 200), false);
    H().Step(2);
    ASSERT_NE(OpenDialog(), nullptr);
    EXPECT_EQ(readsDown(OpenDialog()),
              (std::vector<std::wstring>{L"View Profile", L"Remove Friend", L"Ignore", L"Vote to Boot"}));
}

} // namespace
