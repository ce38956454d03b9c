// The room-select screens against the fake service: the lists arrive sorted from its
// servlets, a click shows the room's players, a double click, play now and the play
// buttons sign in to the room with their team, a slow reply for an earlier room never
// shows under the room selected since; and screenshots of both screens.

#include "FakeServiceProcess.h"
#include "tests/shell/MainScriptTestApp.h"

#include "screens/RoomSelectScreen.h"
#include "screens/Screen.h"
#include "screens/ServletReader.h"
#include "screens/SoloRoomSelectScreen.h"
#include "screens/TeamRoomSelectScreen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using fakeservice::FakeServiceProcess;

namespace {

constexpr int LIST_X = 34;
// Top of the first row; ClickRoom aims at the middle of a row, so row 2 is clicked at y = 266 + 2
// * 24 + 12 = 326.
constexpr int LIST_Y = 266;
constexpr int ROW_H = 24;

// Each test gets its own fixture and so its own service process: a player added by one test is not
// there for the next, and the service's records hold only the sign-ins of the running test.
class RoomSelectE2E : public mainscripttest::MainScriptFixture {
protected:
    void SetUp() override {
        MainScriptFixture::SetUp();
        ASSERT_GT(service.Port(), 0) << "the fake service did not start";
        webPort = service.WebPort();
        ASSERT_GT(webPort, 0) << "the fake web side did not start";
    }

    // Signed in at the main menu, then into the lobby of the variant (1 solo, 2 team).
    void EnterLobby(int variant) {
        Boot("127.0.0.1:" + std::to_string(webPort));
        ASSERT_TRUE(RunToMenu());
        Account().SetLogin(L"tester", L"secret", L"1001");
        Script().ButtonClicked(variant, 0);
        // The casts give both branches the same pointer type, which the conditional operator needs
        // for two sibling screen classes.
        RoomSelectScreen* screen = variant == 1 ? static_cast<RoomSelectScreen*>(&Script()._soloScreen)
                                                : static_cast<RoomSelectScreen*>(&Script()._teamScreen);
        // The screen can be current before its room list has arrived, so both are awaited; the
        // tests look rooms up by name straight afterwards.
        ASSERT_TRUE(StepUntil([&] { return CurrentScreen.load() == screen && screen->RoomList().Rooms().Count() >= 6; }))
            << "no rooms listed";
        H().Step(20); // the fade-in
    }

    // Frames until done; the real-time pause lets the worker thread and the network move.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 600) {
        // The limit counts frames, not time: 600 frames wait at least 3 s, and slow frames stretch
        // the wait instead of cutting it short. A condition that never holds turns this into a
        // plain run of maxFrames frames.
        for (int i = 0; i < maxFrames; ++i) {
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            H().Step();
        }
        // One more look, so that what the last frame brought still counts.
        return done();
    }

    static std::vector<std::wstring> RoomNames(RoomSelectScreen& screen) {
        std::vector<std::wstring> names;
        for (const RoomInfo& room : screen.RoomList().Rooms().rooms)
            names.push_back(room.name);
        return names;
    }
    // Gives the index in the list's current order, or -1. It equals the visible row only while the
    // list is scrolled to the top.
    static int RowOf(RoomSelectScreen& screen, const std::wstring& name) {
        const auto& rooms = screen.RoomList().Rooms().rooms;
        for (size_t i = 0; i < rooms.size(); ++i)
            if (rooms[i].name == name)
                return static_cast<int>(i);
        return -1;
    }
    // Works only for a room on the first page of an unscrolled list. The row is looked up on each
    // call because sorting or a refresh can move the room.
    void ClickRoom(RoomSelectScreen& screen, const std::wstring& name) {
        const int row = RowOf(screen, name);
        ASSERT_GE(row, 0) << "not listed";
        ASSERT_LT(row, 8) << "not on the first page";
        H().Click(screen.RoomList().GetAbsolutePosition().x + 60, LIST_Y + row * ROW_H + ROW_H / 2);
        H().Step(2);
    }
    // Reads the labels of the filled rows, so the tests compare what the player sees, and size()
    // is the number of players on display.
    static std::vector<std::wstring> Shown(RoomPlayersView& view) {
        std::vector<std::wstring> names;
        for (int i = 0; i < RoomPlayerRows::ROWS; ++i)
            if (view.Rows()->At(i).filled)
                names.push_back(view.Rows()->At(i).label._text);
        return names;
    }
    // A variable that is set but empty counts as not set.
    std::string ShotPath(const std::string& name) {
        const char* dir = std::getenv("ZARN_SCREENSHOT_DIR");
        return std::string(dir && *dir ? dir : std::getenv("ZARNIVAL_HOME")) + "/" + name;
    }
    // A fragment of the sign-in frame. The matcher and team tags follow the lobby tag directly, so
    // a test can append them to pin down room and team together.
    std::string LoginFor(const std::string& room) { return "<lobby>" + room + "</lobby>"; }

    // Port 0 lets the system pick a free port; SetUp reads the actual one back through WebPort().
    FakeServiceProcess service{"lobby.scn", {"--web-port", "0", "--web-no-tls"}};
    int webPort = 0;
};

} // namespace

TEST_F(RoomSelectE2E, SoloRoomsSortedAClickShowsThePlayersADoubleClickJoins) {
    EnterLobby(1);
    SoloRoomSelectScreen& solo = Script()._soloScreen;
    const std::vector<std::wstring> names = RoomNames(solo);
    ASSERT_GE(names.size(), 10u);
    EXPECT_EQ(names[0], L"Busy Bees_3") << "open rooms, busiest first";
    EXPECT_EQ(names[1], L"Trivia Den_8");
    EXPECT_EQ(names[names.size() - 2], L"Closed Door_7") << "locked rooms last";
    EXPECT_EQ(names.back(), L"Quiet_2");
    // More rooms than rows: the bar scrolls to the last of them.
    const int rooms = solo.RoomList().Rooms().Count();
    ASSERT_GT(rooms, RoomRowSet::ROWS);
    // One position for each possible top row: with 8 rows, 12 rooms would give 12 - 8 + 1 = 5
    // positions.
    EXPECT_EQ(solo.RoomList().Bar().GetPositionCount(), rooms - RoomRowSet::ROWS + 1);
    // The row label leaves out the "_3" that the room's name carries in the list and in the
    // sign-in.
    EXPECT_EQ(solo.RoomList().Rows().At(0)._name._text, L"Busy Bees");
    const int full = RowOf(solo, L"Full Circle_10");
    ASSERT_GE(full, 0);
    EXPECT_TRUE(solo.RoomList().Rooms().rooms[static_cast<size_t>(full)].full);

    ClickRoom(solo, L"Busy Bees_3");
    EXPECT_EQ(solo._selectedRoom.name, L"Busy Bees_3");
    ASSERT_TRUE(StepUntil([&] { return Shown(solo.PlayersView()).size() == 9; }));
    EXPECT_EQ(Shown(solo.PlayersView())[0], L"bee1");
    EXPECT_TRUE(solo.PlayersView().PlayButton().IsEnabled()) << "9 players: room for one more";
    H().Step(2);
    EXPECT_TRUE(H().Screenshot(ShotPath("roomselect-solo.png")));

    // The clock is moved on first so that the earlier click does not pair with the next one; the
    // two clicks 100 apart then form the double click.
    H().Advance(600);
    ClickRoom(solo, L"Busy Bees_3");
    H().Advance(100);
    ClickRoom(solo, L"Busy Bees_3");
    // A double click signs in with team -2, as play now does; the solo play button sends no team
    // tag.
    ASSERT_TRUE(service.WaitRecord(LoginFor("Busy Bees_3") + "<matcher>lite</matcher><team>-2</team>"));
    EXPECT_NE(CurrentScreen.load(), static_cast<ZVScreen*>(&solo)) << "the game screen is shown";
}

TEST_F(RoomSelectE2E, PlayNowJoinsTheBusiestOpenChatRoomBelowItsLimit) {
    EnterLobby(1);
    SoloRoomSelectScreen& solo = Script()._soloScreen;
    ASSERT_TRUE(solo.PlayNowButton().IsEnabled());
    solo.ButtonClicked(RoomSelectScreen::ID_PLAY_NOW, 0);
    // Busy Bees has 9 of 10: play now leaves the last seat to a chosen join.
    ASSERT_TRUE(service.WaitRecord(LoginFor("Game Night_11")));
    EXPECT_TRUE(solo._selectedRoom.name.empty());
    EXPECT_TRUE(service.WaitRecord("<team>-2</team>"));
}

TEST_F(RoomSelectE2E, TheSoloPlayButtonJoinsWithoutATeamAndIsOffForAFullRoom) {
    EnterLobby(1);
    SoloRoomSelectScreen& solo = Script()._soloScreen;
    EXPECT_FALSE(solo.PlayersView().PlayButton().IsEnabled()) << "no room selected";
    // The Rooms button sorts by name, which brings the full rooms onto the first page.
    H().Click(31 + 20, 226 + 10);
    H().Step(3);
    ASSERT_EQ(RoomNames(solo)[0], L"Busy Bees_3");
    ClickRoom(solo, L"Packed House_4");
    ASSERT_TRUE(StepUntil([&] { return Shown(solo.PlayersView()).size() == 10; }));
    EXPECT_FALSE(solo.PlayersView().PlayButton().IsEnabled()) << "ten players";
    // The index from RowOf serves as the row number here because the list has not been scrolled.
    EXPECT_EQ(solo.RoomList().Rows().At(RowOf(solo, L"Packed House_4"))._count._text, L"FULL");
    EXPECT_EQ(Shown(solo.PlayersView())[0], L"guest1") << "names are shown before their '@'";
    H().Advance(600);
    ClickRoom(solo, L"Night Owls_5");
    ASSERT_TRUE(StepUntil([&] { return Shown(solo.PlayersView()).size() == 5; }));
    Button& play = solo.PlayersView().PlayButton();
    ASSERT_TRUE(play.IsEnabled());
    H().Click(play.GetX() + 10, play.GetY() + 10);
    H().Step(3);
    ASSERT_TRUE(service.WaitRecord(LoginFor("Night Owls_5")));
    // Only the sign-in to this room is examined; it must carry no team tag at all, not even -2.
    for (const std::string& line : service.Records())
        if (line.find(LoginFor("Night Owls_5")) != std::string::npos) {
            EXPECT_EQ(line.find("<team>"), std::string::npos) << line;
        }
    EXPECT_TRUE(solo._selectedRoom.name.empty());
}

TEST_F(RoomSelectE2E, ASlowReplyForTheRoomBeforeNeverShowsUnderTheRoomSelectedNow) {
    EnterLobby(1);
    SoloRoomSelectScreen& solo = Script()._soloScreen;
    ClickRoom(solo, L"Slowpoke_12");
    H().Advance(600);
    // Twenty frames, at least 100 ms, give the request for the slow room time to go out before the
    // selection changes.
    StepUntil([] { return false; }, 20);
    ClickRoom(solo, L"Fun Room_1");
    EXPECT_EQ(solo._selectedRoom.name, L"Fun Room_1");
    bool sawSlow = false;
    // The condition is used as an observer: it returns false to run all 500 frames, at least 2.5
    // s, and looks before each one. A check at the end alone would miss names that showed briefly
    // and were then replaced.
    StepUntil([&] {
        for (const std::wstring& name : Shown(solo.PlayersView()))
            sawSlow |= name == L"snail" || name == L"turtle";
        return false;
    }, 500);
    EXPECT_FALSE(sawSlow) << "the earlier room's players showed under the one selected";
    EXPECT_EQ(Shown(solo.PlayersView()), (std::vector<std::wstring>{L"anna", L"bob & co"}));
    // The count in the room list has to agree with the players shown: 2 here, 3 once carla has
    // joined.
    const int row = RowOf(solo, L"Fun Room_1");
    ASSERT_GE(row, 0);
    EXPECT_EQ(solo.RoomList().Rooms().rooms[static_cast<size_t>(row)].numPlayers, 2);

    // The player's own sign-in shows in the room's list after the next refresh.
    service.Command("player \"Fun Room\" carla -1 10");
    // The refresh is requested only after the service confirms the new player; an earlier one
    // could fetch the old list and leave carla out.
    ASSERT_TRUE(service.WaitStatus("web player"));
    PlayerListReader.SetRefreshFlag(true);
    ASSERT_TRUE(StepUntil([&] { return Shown(solo.PlayersView()).size() == 3; }));
    // The row is looked up afresh, since the new count may have moved the room in the order.
    EXPECT_EQ(solo.RoomList().Rooms().rooms[static_cast<size_t>(RowOf(solo, L"Fun Room_1"))].numPlayers, 3);
}

TEST_F(RoomSelectE2E, TheTeamScreensRedAndBluePlayButtonsJoinWithTheirTeam) {
    EnterLobby(2);
    TeamRoomSelectScreen& team = Script()._teamScreen;
    EXPECT_EQ(RoomNames(team)[0], L"Almost There_3");
    EXPECT_EQ(RoomNames(team)[1], L"Team Spirit_2");
    ClickRoom(team, L"Team Spirit_2");
    // One click fills both views, so both are awaited before either is compared.
    ASSERT_TRUE(StepUntil([&] { return Shown(team._redView).size() == 2 && Shown(team._blueView).size() == 2; }));
    EXPECT_EQ(Shown(team._redView), (std::vector<std::wstring>{L"rosa", L"ruby"}));
    EXPECT_EQ(Shown(team._blueView), (std::vector<std::wstring>{L"bleu", L"navy"}));
    H().Step(2);
    EXPECT_TRUE(H().Screenshot(ShotPath("roomselect-team.png")));

    // Calls the view's handler directly and expects team 0 for red; the blue test goes through a
    // real mouse click and expects team 1.
    team._redView.OnPlayClicked(&team._redView.PlayButton(), 0);
    ASSERT_TRUE(service.WaitRecord(LoginFor("Team Spirit_2") + "<matcher>lite</matcher><team>0</team>"));
    EXPECT_TRUE(team._selectedRoom.name.empty()) << "the owning screen's selection is cleared";
}

TEST_F(RoomSelectE2E, TheBluePlayButtonJoinsBlue) {
    EnterLobby(2);
    TeamRoomSelectScreen& team = Script()._teamScreen;
    ClickRoom(team, L"Almost There_3");
    ASSERT_TRUE(StepUntil([&] { return Shown(team._blueView).size() == 10; }));
    // Each side is judged by its own ten seats, so a full blue team leaves red open.
    EXPECT_FALSE(team._blueView.PlayButton().IsEnabled()) << "ten blue players";
    EXPECT_TRUE(team._redView.PlayButton().IsEnabled()) << "nine red players";
    H().Advance(600); // not a double click
    ClickRoom(team, L"Team Spirit_2");
    // Waiting for the count to drop from 10 to 2 makes sure the new room's players are in before
    // the blue button, off until now, is clicked.
    ASSERT_TRUE(StepUntil([&] { return Shown(team._blueView).size() == 2; }));
    H().Click(team._blueView.PlayButton().GetX() + 10, team._blueView.PlayButton().GetY() + 10);
    H().Step(3);
    ASSERT_TRUE(service.WaitRecord(LoginFor("Team Spirit_2") + "<matcher>lite</matcher><team>1</team>"));
}
