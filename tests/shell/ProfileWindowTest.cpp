// The profile window: its three pages drawn from the replies stored in the main script,
// the award texts, the rank frame against the thresholds, the statistics and awards
// requests (one while a reply is awaited) over a loopback lobby peer, and a screenshot.

#include "BootWindowTestScreen.h"
#include "ShellTestApp.h"

#include "comm/MatcherOrvoComm.h"
#include "comm/OrvoCommMatcherListener.h"
#include "framework/gfx/Canvas.h"
#include "framework/gfx/Image.h"
#include "framework/gfx/ImageResources.h"
#include "framework/gfx/TextLayout.h"
#include "framework/testing/LogCapture.h"
#include "screens/PlayerRecord.h"
#include "shell/ProfileWindow.h"
#include "shell/ZarnMatcher.h"
#include "tests/comm/LobbyTestPeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

// The fixture boots the client and works on a single profile window, owned by the main script
// through _profileWindow. Test data goes straight into the script's _profile, _stats and _awards
// and the two received flags. The window draws from those fields when Show, SelectPage or
// RefreshPage runs, so data has to be stored before the call that should show it. The tests then
// read texts, visibility and image frames back from the window's members. The award texts are also
// checked on their own through a static function, without a booted client.
bool ShowsImage(const CastMemberImage& member, const std::wstring& id) {
    return member.GetImage() && member.GetImage()->GetCanvas() == ImageResources::GetCanvas(id);
}

// With no image the result is -1, which can't be mistaken for frame 0, so a missing icon fails the
// comparison instead of being dereferenced.
int FrameOf(const CastMemberImage& member) {
    return member.GetImage() ? member.GetImage()->GetFrameColumn() : -1;
}

MatcherAward Award(int type, int num, int value) {
    MatcherAward a;
    a.type = type;
    a.num = num;
    a.value = value;
    return a;
}

// The booted app is declared before the test screen, so on destruction the screen goes first and
// the app is still there while it does.
class ProfileWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(b.booted);
        ASSERT_TRUE(sidewindow::HoldAtMainMenu(b.harness, b.Script()));
        screen.Install();
        // The thresholds are a global array that the statistics test overwrites. The copy taken
        // here lets TearDown put them back for the tests that follow.
        std::copy(RatingThresholds, RatingThresholds + 7, savedThresholds);
    }
    void TearDown() override {
        ProfileWindow* window = b.Script()._profileWindow;
        // The script's pointer is cleared before the delete, so nothing can reach the window
        // through the script while its destructor runs.
        b.Script()._profileWindow = nullptr;
        delete window;
        b.app.DeleteMatcher();
        std::copy(savedThresholds, savedThresholds + 7, RatingThresholds);
    }
    // As the user menu does it: the replies are not in yet, a new window shows.
    ProfileWindow& Open(const std::wstring& name) {
        ZarnMPScript& s = b.Script();
        // Any window from an earlier Open is destroyed here, so a reference returned by that call
        // must not be used afterwards.
        delete s._profileWindow;
        s._profileWindow = new ProfileWindow();
        s._profileWindow->Show(name);
        return *s._profileWindow;
    }
    ZarnMPScript& script() { return b.Script(); }
    // Both conditions are needed: a member can be flagged visible without having been put into the
    // cast of the test's screen.
    bool Shown(CastMember& m) { return screen.OwnCast()->Contains(&m) && m.IsVisible(); }

    shelltest::BootedApp b;
    sidewindow::TestScreen screen;
    int savedThresholds[7] = {};
};

} // namespace

TEST_F(ProfileWindowTest, TheProfilePageShowsTheStoredTextsAndWrapsTheLastTwo) {
    const std::wstring about = L"I like long walks along the beach and answering every survey question "
                               L"faster than anyone else in the room";
    const std::wstring more = L"one two three four five six seven eight nine ten eleven twelve thirteen "
                              L"fourteen fifteen sixteen seventeen eighteen nineteen twenty twentyone "
                              L"twentytwo twentythree twentyfour twentyfive";
    std::vector<std::wstring> aboutLines, moreLines;
    // The expected lines come from the same wrapping function at width 170 and font 4, so the test
    // does not hard-code where the font happens to break a line.
    StringUtils::WordWrap(about, 170, b.app.GetFont(4), aboutLines);
    StringUtils::WordWrap(more, 170, b.app.GetFont(4), moreLines);
    // The page has two slots for the first text and four for the second. At least three and five
    // wrapped lines are needed to prove that the surplus is cut off.
    ASSERT_GE(aboutLines.size(), 3u) << "the test needs a text of more lines than shown";
    ASSERT_GE(moreLines.size(), 5u);
    const std::wstring texts[8] = {L"Female", L"Berlin", L"Germany", L"Rock", L"Pizza", L"Blue", about, more};
    // The texts must be stored before Open, because the checks below follow Show directly with no
    // RefreshPage in between.
    std::copy(texts, texts + 8, script()._profile);

    ProfileWindow& w = Open(L"anna@zarn.org");
    // Page numbers are the IDs of the tab buttons: 234 for the profile, 334 for statistics, 434
    // for awards.
    EXPECT_EQ(w._page, 234);
    EXPECT_EQ(w._title.GetText(), L"Player Profile");
    EXPECT_EQ(w._nameLabel.GetText(), L"anna");
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(w._infoLines[i].GetText(), texts[i]) << i;
    // The twelve info lines are shared out by position: 0 to 5 take one text each, 6 and 7 the
    // start of text 6, and 8 to 11 the start of text 7.
    EXPECT_EQ(w._infoLines[6].GetText(), aboutLines[0]);
    EXPECT_EQ(w._infoLines[7].GetText(), aboutLines[1]);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w._infoLines[8 + i].GetText(), moreLines[static_cast<size_t>(i)]) << "wrapped line " << i;
    for (Label& line : w._infoLines)
        EXPECT_TRUE(Shown(line));
    for (Label& line : w._statLines)
        EXPECT_FALSE(line.IsVisible());
    EXPECT_FALSE(w._rankIcon.IsVisible());
    for (int i = 0; i < 9; ++i)
        EXPECT_FALSE(w._awardTexts[i].IsVisible() || w._awardIcons[i].IsVisible() ||
                     w._awardCounts[i].IsVisible());
    EXPECT_TRUE(ShowsImage(w._pageBackground, L"img_profpageinfo"));

    // Layout: the window at (603, 0), members 80 over the panel's 81.
    EXPECT_EQ(w._background.GetX(), 610);
    EXPECT_EQ(w._background.GetPriority(), 81);
    EXPECT_EQ(w._closeButton.GetID(), 134);
    EXPECT_EQ(w._closeButton.GetX(), 683);
    EXPECT_EQ(w._closeButton.GetY(), 572);
    EXPECT_EQ(w._infoTab.GetID(), 234);
    EXPECT_EQ(w._statsTab.GetID(), 334);
    EXPECT_EQ(w._awardsTab.GetID(), 434);
    EXPECT_EQ(w._awardsTab.GetButtonListener(), static_cast<ButtonListener*>(&script()));
    EXPECT_EQ(w._infoLines[11].GetPriority(), 80);
    EXPECT_EQ(w._avatar.GetW(), 48) << "the empty avatar canvas";

    // A reply with fewer texts empties the wrapped lines.
    script()._profile[6].clear();
    script()._profile[7] = L"short";
    w.RefreshPage();
    EXPECT_EQ(w._infoLines[6].GetText(), L"");
    EXPECT_EQ(w._infoLines[7].GetText(), L"");
    EXPECT_EQ(w._infoLines[8].GetText(), L"short");
    EXPECT_EQ(w._infoLines[9].GetText(), L"");
}

TEST_F(ProfileWindowTest, TheStatisticsPageShowsTheNumbersTheTextAndTheRank) {
    const int thresholds[7] = {0, 1000, 1200, 1400, 1600, 1800, 2000};
    // Entry i is the lowest rating that earns frame i. The test sets its own values so that the
    // expected frames do not depend on the configured ones.
    std::copy(thresholds, thresholds + 7, RatingThresholds);
    ProfileWindow& w = Open(L"bob");
    script()._stats = ProfileStats{1650, 1400, 321, 9876, 1234567, L"12:30"};
    script()._statsReceived = true;
    w.SelectPage(334);
    const wchar_t* expected[6] = {L"1,650", L"1,400", L"321", L"9,876", L"1,234,567", L"12:30"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(w._statLines[i].GetText(), expected[i]) << i;
        EXPECT_TRUE(Shown(w._statLines[i]));
    }
    EXPECT_TRUE(Shown(w._rankIcon));
    // 1650 is at least 1600 (entry 4) but below 1800 (entry 5), hence frame 4.
    EXPECT_EQ(FrameOf(w._rankIcon), 4);
    EXPECT_FALSE(w._infoLines[0].IsVisible());
    EXPECT_TRUE(ShowsImage(w._pageBackground, L"img_profpagestats"));

    // The pairs sit on both sides of the limits. A threshold itself already counts, so 1999 gives
    // 5 and 2000 gives 6. Ratings past either end stay within the frames: 2500 remains 6 and -5
    // remains 0.
    const struct {
        int rating, frame;
    } ranks[] = {{2000, 6}, {2500, 6}, {1999, 5}, {1800, 5}, {1200, 2}, {1000, 1}, {999, 0}, {-5, 0}};
    for (const auto& r : ranks) {
        script()._stats.cr = r.rating;
        w.RefreshPage();
        EXPECT_EQ(FrameOf(w._rankIcon), r.frame) << r.rating;
    }
}

TEST_F(ProfileWindowTest, TheAwardsPageShowsOneRowPerAwardAndHidesTheRest) {
    ProfileWindow& w = Open(L"carl");
    w.SelectPage(434);
    for (int i = 0; i < 9; ++i)
        EXPECT_FALSE(w._awardTexts[i].IsVisible()) << "no rows while the reply is awaited";

    // The second argument is the number for the count label and the third feeds the text. The
    // first award therefore shows a 3 beside a text without any number, and 250000 points are cut
    // down to 200K.
    script()._awards = {Award(0, 3, 0), Award(2, 1, 5), Award(5, 2, 250000)};
    script()._awardsReceived = true;
    w.RefreshPage();
    const wchar_t* texts[3] = {L"Top Game Answers", L"5 Wins in a Row", L"Reached 200K Points"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Shown(w._awardTexts[i]) && Shown(w._awardIcons[i]) && Shown(w._awardCounts[i])) << i;
        EXPECT_EQ(w._awardTexts[i].GetText(), texts[i]);
        // The award type doubles as the column of the icon image.
        EXPECT_EQ(FrameOf(w._awardIcons[i]), script()._awards[static_cast<size_t>(i)].type);
    }
    EXPECT_EQ(w._awardCounts[0].GetText(), L"3");
    for (int i = 3; i < 9; ++i)
        EXPECT_FALSE(w._awardTexts[i].IsVisible() || w._awardIcons[i].IsVisible() ||
                     w._awardCounts[i].IsVisible())
            << i;
    EXPECT_FALSE(w._statLines[0].IsVisible());
    EXPECT_TRUE(ShowsImage(w._pageBackground, L"img_profpageawards"));

    // A type outside the tables is never looked up: its row stays hidden.
    fw::test::LogCapture log;
    // Rows are not closed up around the unknown type: award 12 would take row 0, which stays
    // hidden, while award 8 still appears in row 1.
    script()._awards = {Award(12, 1, 1), Award(8, 1, 0)};
    w.RefreshPage();
    EXPECT_FALSE(w._awardTexts[0].IsVisible());
    EXPECT_TRUE(w._awardTexts[1].IsVisible());
    EXPECT_EQ(w._awardTexts[1].GetText(), L"Perfect Game");
    EXPECT_TRUE(log.Contains(L"award type 12"));
    // Choosing the tab again with the reply in hand keeps that row hidden too.
    w.SelectPage(234);
    w.SelectPage(434);
    EXPECT_FALSE(w._awardTexts[0].IsVisible() || w._awardIcons[0].IsVisible() || w._awardCounts[0].IsVisible());
    EXPECT_TRUE(w._awardTexts[1].IsVisible());
    w.SelectPage(234);
    EXPECT_FALSE(w._awardTexts[1].IsVisible());
}

// Points below a million are cut down to full hundred thousands, so 250000 gives 200K and 50000
// gives 0K. From a million on they are cut, not rounded, to tenths: 19999999 gives 19.9M rather
// than 20.0M. Types with a fixed text ignore the value, as 77 for a new member shows, and types
// outside 0 to 8 yield an empty text.
TEST(ProfileAwardText, EveryTypeAndThePointsRule) {
    const struct {
        int type, value;
        const wchar_t* text;
    } cases[] = {
        {0, 9, L"Top Game Answers"},
        {1, 9, L"Top Rushpot Answers"},
        {2, 5, L"5 Wins in a Row"},
        {3, 120, L"Played 120 Games"},
        {4, 0, L"Top Score in Game"},
        {5, 250000, L"Reached 200K Points"},
        {5, 999999, L"Reached 900K Points"},
        {5, 50000, L"Reached 0K Points"},
        {5, 1000000, L"Reached 1.0M Points"},
        {5, 1234567, L"Reached 1.2M Points"},
        {5, 19999999, L"Reached 19.9M Points"},
        {6, 77, L"New Member"},
        {7, 6, L"6 Month Member"},
        {8, 0, L"Perfect Game"},
        {9, 1, L""},
        {-1, 1, L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProfileWindow::AwardText(Award(c.type, 1, c.value)), c.text) << c.type << " " << c.value;
}

TEST_F(ProfileWindowTest, StatisticsAndAwardsAreAskedForOnceWhileAwaited) {
    lobbytest::StartNetwork();
    lobbytest::LoopbackPeer peer;
    auto* comm = new MatcherOrvoComm(peer.url(), &b.app._listener, "OrvoCommSingleSocket");
    ASSERT_TRUE(peer.accept());
    // Reading the handshake takes it off the connection, so later reads start with what the window
    // and the test send.
    ASSERT_FALSE(peer.frame().empty()) << "the handshake header";
    b.app._matcher = new ZarnMatcher();
    // The matcher takes ownership of the connection object here, and TearDown removes both by
    // deleting the matcher.
    b.app._matcher->_comm.reset(comm);

    ProfileWindow& w = Open(L"dora");
    // The first visit to 334 and the first to 434 each send a request. The repeated visits find
    // one still awaited and send nothing, even after another page was shown in between.
    w.SelectPage(334);
    w.SelectPage(334);
    w.SelectPage(434);
    w.SelectPage(234);
    w.SelectPage(434);
    // The statistics reply comes; the tab again only redraws.
    script()._statsReceived = true;
    w.RefreshPage();
    w.SelectPage(334);
    // This request is a marker sent after all the others. Once its frame arrives, the requests
    // sent before it have been read and the counts are complete.
    b.app._matcher->GetProfile(L"end");

    int stats = 0, awards = 0, frames = 0;
    // An empty frame or the limit of 20 also ends the loop, so a lost marker cannot keep the test
    // running forever.
    for (std::string frame = peer.frame(); !frame.empty() && frames < 20; frame = peer.frame(), ++frames) {
        stats += frame.find("<get-stats>dora</get-stats>") != std::string::npos;
        awards += frame.find("<get-awards>dora</get-awards>") != std::string::npos;
        if (frame.find("<get-profile>end<") != std::string::npos)
            break;
    }
    EXPECT_EQ(stats, 1);
    EXPECT_EQ(awards, 1);

    // A new profile asks again.
    ProfileWindow& next = Open(L"emil");
    // The received flag belongs to the script and not to the window, so it is lowered by hand;
    // left true, it would mean a reply is already in hand.
    script()._statsReceived = false;
    next.SelectPage(334);
    EXPECT_NE(peer.frame().find("<get-stats>emil</get-stats>"), std::string::npos);
}

TEST_F(ProfileWindowTest, Screenshot) {
    GameScreen* game = b.Script().GetGameScreen();
    // If the game screen has a cast, it becomes the backdrop and the animations are pointed at it.
    // Without one, the test screen's own cast gets the game background instead.
    if (game->GetCast()) {
        game->Activate(true);
        if (AnimationManager* m = AnimationManager::Instance())
            m->SetCast(game->GetCast());
    } else {
        screen.OwnCast()->SetBackground(L"img_gamebackground");
    }
    const std::wstring texts[8] = {L"Female",
                                   L"Hamburg",
                                   L"Germany",
                                   L"Jazz",
                                   L"Quiz nights",
                                   L"Green",
                                   L"Plays every evening after work.",
                                   L"Favourite question: name something people forget at the beach."};
    std::copy(texts, texts + 8, script()._profile);
    script()._stats = ProfileStats{1650, 1400, 321, 9876, 1234567, L"12:30"};
    script()._statsReceived = true;
    script()._awards = {Award(0, 3, 0), Award(2, 1, 5), Award(5, 2, 1234567), Award(7, 1, 6)};
    script()._awardsReceived = true;
    ProfileWindow& w = Open(L"anna@zarn.org");
    b.Script()._profileWindow->SetPriority(5);
    b.harness.Step(3);
    // The harness runs on for a few steps before each capture so that the page just chosen is
    // drawn. The test asks only that the capture succeeds and compares no picture.
    ASSERT_TRUE(b.harness.Screenshot(sidewindow::ShotPath("profile-info.png")));
    w.SelectPage(334);
    b.harness.Step(3);
    ASSERT_TRUE(b.harness.Screenshot(sidewindow::ShotPath("profile-stats.png")));
    w.SelectPage(434);
    b.harness.Step(3);
    ASSERT_TRUE(b.harness.Screenshot(sidewindow::ShotPath("profile-awards.png")));
}
