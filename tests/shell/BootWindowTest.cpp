// The boot and lock window: every shipped section and the id rules against the lines,
// buttons and images shown; the lock text of a locked room; sections without a usable id;
// the 45-second close on the fake clock, restarted by a second window; a screenshot.

#include "BootWindowTestScreen.h"
#include "ShellTestApp.h"

#include "framework/config/ConfigFile.h"
#include "framework/gfx/Canvas.h"
#include "framework/gfx/Image.h"
#include "framework/gfx/ImageResources.h"
#include "framework/testing/LogCapture.h"
#include "shell/BootWindow.h"
#include "shell/ZarnMatcher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

// The temporary stream is destroyed at the end of its statement, so the text is flushed and the
// file closed before the path is handed back for a ConfigFile to open. ZARNIVAL_HOME has to be
// set, as a std::string cannot be built from a null pointer.
std::wstring TempConfig(const std::string& name, const std::string& text) {
    const std::string path = std::string(std::getenv("ZARNIVAL_HOME")) + "/" + name;
    std::ofstream(path) << text;
    return Debug::S2WS(path);
}

// Compares the canvas the member holds with the one registered under the id, not their pixels. A
// member without an image gives false. The member must really be a CastMemberImage, because the
// cast result is used unchecked.
bool ShowsImage(const CastMember& member, const std::wstring& id) {
    auto* image = dynamic_cast<const CastMemberImage*>(&member)->GetImage();
    return image && image->GetCanvas() == ImageResources::GetCanvas(id);
}

// Fixture for a booted client held at the main menu, with a test screen whose cast receives the
// window. The window itself lives in the script's _bootWindow pointer, so tests reach it through
// Open and TearDown frees it.
class BootWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes gtest skip the test body, but TearDown still runs and so must
        // cope with no window having been opened.
        ASSERT_TRUE(b.booted);
        ASSERT_TRUE(sidewindow::HoldAtMainMenu(b.harness, b.Script()));
        screen.Install();
    }
    void TearDown() override {
        BootWindow* window = b.Script()._bootWindow;
        // The script's pointer is cleared before the delete, so the script never holds the address
        // of a window that is already gone. Deleting null is harmless when no window was opened.
        b.Script()._bootWindow = nullptr;
        delete window;
        // The lock test puts a matcher of its own into the app; this call is where it is given up.
        b.app.DeleteMatcher();
    }
    // As the main script does it: the old window goes, a new one shows.
    BootWindow& Open(ConfigFile* config, const std::wstring& section, const std::wstring& second = L"",
                     const std::wstring& third = L"") {
        ZarnMPScript& script = b.Script();
        // The previous window dies here, so a reference or pointer from an earlier Open must not
        // be used after the next one.
        delete script._bootWindow;
        script._bootWindow = new BootWindow(config);
        script._bootWindow->Show(section, second, third);
        return *script._bootWindow;
    }
    // Both halves are needed: a member can be flagged visible without being in the cast, or be in
    // the cast while hidden.
    bool Shown(CastMember& member) { return screen.OwnCast()->Contains(&member) && member.IsVisible(); }
    Cast* cast() { return screen.OwnCast(); }

    // Declared first, so the app is built before the screen and the config, and is destroyed after
    // them.
    shelltest::BootedApp b;
    sidewindow::TestScreen screen;
    ConfigFile shipped{L"cfg/dbootlock.cfg"};
};

// One row: the section and two texts passed to Show, then what the window must display. All four
// lines need a string, with L"" for a blank one. The two images are given together or left null
// together; null on a yes/no row means the buttons must carry no image.
struct Section {
    const wchar_t* section;
    const wchar_t* second;
    const wchar_t* third;
    const wchar_t* lines[4];
    int id;
    bool okOnly;
    const wchar_t* yesImage = nullptr;
    const wchar_t* noImage = nullptr;
};

// Checks one open window against its row. It reads the window's private members directly, and the
// trace names the section because the callers loop over many rows.
void CheckWindow(BootWindow& w, Cast* cast, const Section& c) {
    SCOPED_TRACE(testing::Message() << Debug::WS2S(c.section));
    EXPECT_EQ(w._dialogId, c.id);
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(w._labels[n].GetText(), c.lines[n]) << "line " << n + 1;
    ButtonListener* script = TheApp()->GetScript();
    EXPECT_TRUE(cast->Contains(&w._background));
    EXPECT_EQ(w._background.GetX(), 611);
    EXPECT_EQ(w._background.GetY(), 40);
    EXPECT_EQ(w._background.GetPriority(), 81);
    EXPECT_EQ(w._labels[0].GetPriority(), 80);
    if (c.okOnly) {
        EXPECT_TRUE(cast->Contains(&w._okButton));
        EXPECT_FALSE(cast->Contains(&w._yesButton));
        EXPECT_FALSE(cast->Contains(&w._noButton));
        EXPECT_EQ(w._okButton.GetID(), c.id);
        EXPECT_EQ(w._okButton.GetX(), 678);
        EXPECT_EQ(w._okButton.GetY(), 193);
        EXPECT_TRUE(ShowsImage(w._okButton, L"img_dok"));
        EXPECT_EQ(w._okButton.GetButtonListener(), script);
        EXPECT_EQ(w._okButton.GetPriority(), 80);
    } else {
        EXPECT_FALSE(cast->Contains(&w._okButton));
        // Yes and No report to the same listener, so their ids tell the answers apart: Yes has the
        // dialog id and No has it plus 100. For lockconfirm that is 113 and 213.
        EXPECT_EQ(w._yesButton.GetID(), c.id);
        EXPECT_EQ(w._noButton.GetID(), c.id + 100);
        EXPECT_EQ(w._yesButton.GetButtonListener(), script);
        EXPECT_EQ(w._noButton.GetButtonListener(), script);
        EXPECT_TRUE(w._yesButton.UsesPerPixelAccuracy());
        if (c.yesImage) {
            EXPECT_TRUE(ShowsImage(w._yesButton, c.yesImage));
            EXPECT_TRUE(ShowsImage(w._noButton, c.noImage));
        } else {
            EXPECT_EQ(w._yesButton.GetImage(), nullptr);
            EXPECT_EQ(w._noButton.GetImage(), nullptr);
        }
        // Centred on x = 95 of the window.
        EXPECT_EQ(w._yesButton.GetX(), 604 + 95 - w._yesButton.GetW() / 2);
        EXPECT_EQ(w._yesButton.GetY(), 193);
        EXPECT_EQ(w._noButton.GetX(), 604 + 95 - w._noButton.GetW() / 2);
        EXPECT_EQ(w._noButton.GetY(), 148);
    }
}

} // namespace

TEST_F(BootWindowTest, EveryShippedSectionShowsItsLinesAndButtons) {
    const Section cases[] = {
        {L"lockconfirm",
         L"",
         L"",
         {L"Do you want to", L"lock", L"this room?", L""},
         113,
         false,
         L"img_dlock",
         L"img_ddont_lock"},
        {L"isbooted", L"", L"bob@mail.org", {L"The room voted", L"bob", L"out of the room.", L""}, 117, true},
        {L"onlyteam",
         L"",
         L"",
         {L"You can only", L"vote to boot", L"players on", L"your own team."},
         116,
         true},
        {L"threemore",
         L"",
         L"",
         {L"A boot vote", L"needs three", L"more players", L"in the room."},
         116,
         true},
        {L"threemoreteam",
         L"",
         L"",
         {L"A boot vote", L"needs three", L"more players", L"on your team."},
         116,
         true},
        {L"oneboot", L"", L"", {L"You can only", L"boot one", L"player", L"per game."}, 116, true},
        {L"lockresult",
         L"The room is now ",
         L"locked!",
         {L"", L"The room is now ", L"locked!", L""},
         126,
         true},
    };
    for (const Section& c : cases) {
        BootWindow& w = Open(&shipped, c.section, c.second, c.third);
        CheckWindow(w, cast(), c);
    }
    BootWindow& booted = Open(&shipped, L"isbooted", L"", L"bob");
    EXPECT_EQ(booted._labels[1].GetColor(), ZarnMP::GetPaletteColor(0));
    EXPECT_EQ(booted._labels[0].GetColor(), Color(0, 0, 0, 255));
    int boxes = 0;
    for (const auto& sound : b.harness.Sounds())
        boxes += sound.id == L"AU_RUSH_POT_SCORE_BOX";
    // One sound per window opened: the seven rows above plus the extra isbooted window.
    EXPECT_EQ(boxes, 8);
}

TEST_F(BootWindowTest, TheIdRulesForNamesAndImages) {
    ConfigFile rules(TempConfig("bootrules.cfg",
                                "[friend]\ndialogid = 114\nlbl1 = x\nlbl2 = b\nlbl3 = c\nlbl4 = d\n"
                                "[kick]\ndialogid = 115\nlbl1 = Boot\nlbl2 = b\nlbl3 = c\nlbl4 = d\n"
                                "[unlockask]\ndialogid = 128\nlbl1 = x\nlbl2 = b\nlbl3 = c\nlbl4 = d\n"
                                "[unlockme]\ndialogid = 127\nlbl1 = a\nlbl2 = b\nlbl3 = c\nlbl4 = d\n"
                                "[odd]\ndialogid = 116\nlbl1 = a\nlbl2 = b\nlbl3 = c\nlbl4 = d\n"
                                "[short]\ndialogid = 116\nokonly = 1\nlbl1 = a\nlbl2 = b\nlbl4 = d\n"));
    const Section cases[] = {
        {L"friend",
         L"ann@x",
         L"zed@y",
         {L"ann", L"b", L"c", L"d"},
         114,
         false,
         L"img_dlock",
         L"img_ddont_lock"},
        {L"kick",
         L"ann@x",
         L"carl@y",
         {L"Boot", L"b", L"c", L"carl ?"},
         115,
         false,
         L"img_dboot",
         L"img_ddont_boot"},
        {L"unlockask",
         L"ann",
         L"",
         {L"ann", L"b", L"c", L"d"},
         128,
         false,
         L"img_dunlock",
         L"img_ddont_unlock"},
        {L"unlockme", L"ann", L"", {L"a", L"b", L"c", L"d"}, 127, false, L"img_dunlock", L"img_ddont_unlock"},
        {L"odd", L"", L"", {L"a", L"b", L"c", L"d"}, 116, false, nullptr, nullptr},
        {L"short", L"", L"", {L"a", L"b", L"NoDefault", L"d"}, 116, true},
    };
    for (const Section& c : cases) {
        // A fresh capture for each row keeps one section's messages from satisfying the check of
        // the next.
        fw::test::LogCapture log;
        BootWindow& w = Open(&rules, c.section, c.second, c.third);
        CheckWindow(w, cast(), c);
        // The message is expected exactly when a yes/no window has no images for its id, which is
        // the odd row. The short row shares id 116 but has just an OK button, so it must stay
        // silent.
        EXPECT_EQ(log.Contains(L"Unexpected dialog id = 116"), !c.okOnly && !c.yesImage)
            << Debug::WS2S(c.section);
        if (c.id == 114 || c.id == 128) {
            EXPECT_EQ(w._labels[0].GetColor(), ZarnMP::GetPaletteColor(6));
        }
        if (c.id == 115) {
            EXPECT_EQ(w._labels[3].GetColor(), ZarnMP::GetPaletteColor(6));
        }
    }
}

TEST_F(BootWindowTest, SectionsWithoutAUsableIdShowNothing) {
    // Ids 112 and 129 lie just outside the range 113 to 128 that the other tests show working. The
    // rest cover a missing id, one that is not a number, and a section that is not in the file at
    // all.
    ConfigFile bad(TempConfig("bootbad.cfg", "[noid]\nlbl1 = a\nokonly = 1\n"
                                             "[low]\ndialogid = 112\nlbl1 = a\nokonly = 1\n"
                                             "[high]\ndialogid = 129\nlbl1 = a\n"
                                             "[words]\ndialogid = lots\nlbl1 = a\n"));
    for (const wchar_t* section : {L"noid", L"low", L"high", L"words", L"absent"}) {
        fw::test::LogCapture log;
        // The harness keeps adding to its list of sounds, so silence is shown by an unchanged
        // count, not by an empty list.
        const size_t sounds = b.harness.Sounds().size();
        Open(&bad, section);
        EXPECT_TRUE(log.Contains(std::wstring(L"section \"") + section + L"\"")) << Debug::WS2S(section);
        EXPECT_TRUE(cast()->Members().empty()) << Debug::WS2S(section);
        EXPECT_EQ(b.harness.Sounds().size(), sounds);
    }
}

TEST_F(BootWindowTest, TheLockQuestionSaysUnlockWhileTheRoomIsLocked) {
    EXPECT_EQ(Open(&shipped, L"lockconfirm")._labels[1].GetText(), L"lock") << "no connection: not locked";
    // The same section is opened again after each change because the wording is checked on a newly
    // shown window: first with a matcher whose room is not locked, then with the flag set.
    b.app._matcher = new ZarnMatcher();
    EXPECT_EQ(Open(&shipped, L"lockconfirm")._labels[1].GetText(), L"lock");
    b.app._matcher->_roomLocked = true;
    EXPECT_EQ(Open(&shipped, L"lockconfirm")._labels[1].GetText(), L"unlock");
}

TEST_F(BootWindowTest, ClosesItselfAfter45SecondsAndASecondWindowStartsItsOwnWait) {
    BootWindow* first = &Open(&shipped, L"lockconfirm");
    ASSERT_TRUE(Shown(first->_background));
    b.harness.Advance(30000);
    b.harness.Step();
    EXPECT_TRUE(Shown(first->_background));

    BootWindow* second = &Open(&shipped, L"lockresult", L"The room is now ", L"unlocked!");
    // On the fake clock the first window would now be 30 + 16 = 46 s old, while the second is 16 s
    // old. A timer left over from the first would hide the second here.
    b.harness.Advance(16000); // the first window's 45 s are over
    b.harness.Step(2);
    EXPECT_TRUE(Shown(second->_background));
    EXPECT_TRUE(second->_labels[2].IsVisible());

    // The advances since the second window opened add up to 16 + 28.8 = 44.8 s; the 200 ms that
    // follow bring them to the full 45 s.
    b.harness.Advance(28800);
    b.harness.Step();
    EXPECT_TRUE(Shown(second->_background)) << "44.9 s after it opened";
    b.harness.Advance(200);
    b.harness.Step(2);
    // Closing by time hides the members but leaves the window object in place, so it can still be
    // read here and is freed in TearDown.
    EXPECT_FALSE(second->_background.IsVisible());
    EXPECT_FALSE(second->_labels[2].IsVisible());
    EXPECT_FALSE(second->_okButton.IsVisible());
}

TEST_F(BootWindowTest, Screenshot) {
    ZarnMPScript& script = b.Script();
    GameScreen* game = script.GetGameScreen();
    // The game screen's cast is the backdrop when it exists; otherwise the test's own cast gets
    // the game background image.
    if (game->GetCast()) {
        game->Activate(true);
        if (AnimationManager* m = AnimationManager::Instance())
            m->SetCast(game->GetCast());
    } else {
        screen.OwnCast()->SetBackground(L"img_gamebackground");
    }
    Open(&shipped, L"lockconfirm");
    b.harness.Step(3);
    const std::string lock = sidewindow::ShotPath("bootwindow-lockconfirm.png");
    // This asserts that the picture was saved; its content is left for a person to look at.
    ASSERT_TRUE(b.harness.Screenshot(lock));
    Open(&shipped, L"lockresult", L"The room is now ", L"locked!");
    b.harness.Step(3);
    ASSERT_TRUE(b.harness.Screenshot(sidewindow::ShotPath("bootwindow-lockresult.png")));
    std::printf("screenshots: %s\n", lock.c_str());
}
