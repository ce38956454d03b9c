// The room-select screens on the booted client, with the servlet replies put straight
// into the readers: the refresh cadence and the idle voice on the fake clock, the player
// list of the selected room only, FULL from that list, the play buttons' rule, the web
// page's room choice and the selection a play click clears.

#include "MainScriptTestApp.h"

#include "screens/Screen.h"
#include "screens/ServletReader.h"
#include "screens/SoloRoomSelectScreen.h"
#include "screens/TeamRoomSelectScreen.h"
#include "shell/ZarnMPConfigFile.h"

#include "framework/gfx/ImageResources.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Replies are planted in the global servlet readers through Deliver, and a screen takes them in
// when RefreshLists or Tick runs. The tests then look at the room and player lists, the play
// buttons, and the path and refresh flag the screen leaves in the readers. A reply carries the
// path it answers, and a player list counts for the selected room only if that path is still the
// reader's current one. The readers and LastRoomChoice outlive a test, so the fixture resets them
// after each one.
struct ReaderAccess : ServletReader {
    static void Deliver(ServletReader& reader, const std::string& text, const std::string& path) {
        // Member pointers named through the derived struct reach the base's protected fields and
        // can be applied to any ServletReader, so no ReaderAccess object is ever made. The
        // new-data flag is raised last, when text and path are in place.
        reader.*(&ReaderAccess::_rawText) = text;
        reader.*(&ReaderAccess::_replyPath) = path;
        reader.*(&ReaderAccess::_newData) = true;
    }
};

std::string Room(const std::string& name, int players, int locked = 0) {
    return "<room><host>127.0.0.1:4000</host><name>" + name + "</name><numPlayers>" + std::to_string(players) +
           "</numPlayers><locked>" + std::to_string(locked) + "</locked><fullchat>1</fullchat></room>";
}

// A player reply with count players of each team listed.
std::string Players(const std::vector<std::pair<int, int>>& teams) {
    std::string out = "<players>";
    // The counter runs on across the teams, so names stay unique: 9 reds, 10 blues and 2 others
    // become p1 to p21. Team 0 is red, 1 is blue, and -1 belongs to neither.
    int n = 0;
    for (auto [team, count] : teams)
        for (int i = 0; i < count; ++i)
            out += "<player><name>p" + std::to_string(++n) + "</name><team>" + std::to_string(team) +
                   "</team><points>1</points></player>";
    return out + "</players>";
}

class RoomSelectScreenTest : public mainscripttest::MainScriptFixture {
protected:
    void SetUp() override {
        MainScriptFixture::SetUp();
        Boot();
        ASSERT_TRUE(RunToMenu());
    }
    void TearDown() override {
        // A reply not yet taken in, or a path still set, would be picked up by the next test, so
        // flag, path and data are all cleared while the app still exists.
        for (ServletReader* r : {&SoloRoomReader, &TeamRoomReader, &PlayerListReader}) {
            r->SetRefreshFlag(false);
            r->SetPath("");
            r->ProcessedNewRawData();
            r->Clear();
        }
        LastRoomChoice.clear();
        MainScriptFixture::TearDown();
    }

    // The screen set up and shown, with these rooms listed.
    template <class S>
    S& Show(S& screen, ServletReader& reader, const std::string& rooms) {
        screen.Init();
        screen.Activate(true);
        // The path is read after Init and Activate, so the reply is labelled with whatever path
        // the reader holds once the screen is up. RefreshLists then takes it in at once, with no
        // need for a frame.
        ReaderAccess::Deliver(reader, "<rooms>" + rooms + "</rooms>", reader.GetPath());
        screen.RefreshLists();
        return screen;
    }
    void DeliverPlayers(const std::string& reply) {
        // Labelled with the current path, the reply counts as the answer for the room selected at
        // this moment, so SetRoom has to come first.
        ReaderAccess::Deliver(PlayerListReader, reply, PlayerListReader.GetPath());
    }
    int Count(const std::wstring& id) {
        int n = 0;
        // The whole id is compared, so the intro, whose id merely begins like that of the idle
        // voice, is not counted with it. Sounds played earlier are included, which is why callers
        // subtract a starting count.
        for (const auto& e : H().Sounds())
            n += e.id == id;
        return n;
    }
    RoomInfo* Listed(RoomSelectScreen& screen, const std::wstring& name) {
        for (RoomInfo& room : screen.RoomList().Rooms().rooms)
            if (room.name == name)
                return &room;
        return nullptr;
    }
};

} // namespace

TEST_F(RoomSelectScreenTest, RefreshesEveryFrameWhileEmptyThenByTheConfiguredPeriod) {
    // An empty setting falls back to 31 seconds, while a value of 5 is used as given.
    for (const auto& [value, seconds] : std::vector<std::pair<std::wstring, uint32_t>>{{L"", 31}, {L"5", 5}}) {
        app->app.GetConfig()->Write(L"net", L"servletupdatefrequency", value); // in memory only
        SoloRoomSelectScreen& solo = Script()._soloScreen;
        solo.Init();
        solo.Activate(true);
        for (int frame = 0; frame < 3; ++frame) {
            // The flag is lowered before each frame, so finding it raised proves that this very
            // Tick asked.
            SoloRoomReader.SetRefreshFlag(false);
            solo.Tick();
            EXPECT_TRUE(SoloRoomReader.GetRefreshFlag()) << "an empty list asks every frame";
        }
        ReaderAccess::Deliver(SoloRoomReader, "<rooms>" + Room("A_1", 2) + "</rooms>", SoloRoomReader.GetPath());
        // Tick takes in a delivered reply when this flag is up, and lowers it in doing so.
        solo.SetDataChanged(true);
        solo.Tick();
        ASSERT_EQ(solo.RoomList().Rooms().Count(), 1);
        EXPECT_FALSE(solo.IsDataChanged());
        SoloRoomReader.SetRefreshFlag(false);
        // For 31 seconds the clock stands at 30900 ms here and at 31100 ms after the next step, so
        // the request has to fall between the two.
        H().Advance(seconds * 1000 - 100);
        solo.Tick();
        EXPECT_FALSE(SoloRoomReader.GetRefreshFlag()) << seconds;
        H().Advance(200);
        solo.Tick();
        EXPECT_TRUE(SoloRoomReader.GetRefreshFlag()) << seconds;
        EXPECT_TRUE(PlayerListReader.GetRefreshFlag()) << "the player list with it";
        solo.Activate(false);
        SoloRoomReader.ProcessedNewRawData();
        SoloRoomReader.Clear();
        // The screen object is reused in the second round, which needs an empty list again to
        // check the asking on every frame.
        solo.RoomList().Rooms().Clear();
    }
}

TEST_F(RoomSelectScreenTest, TheIdleVoiceEveryTenSecondsAndAChoicePostponesIt) {
    const int intros = Count(L"VO_LETSPICKAROOMINTRO");
    const int idle = Count(L"VO_LETSPICKAROOM");
    SoloRoomSelectScreen& solo = Show(Script()._soloScreen, SoloRoomReader, Room("A_1", 2));
    EXPECT_EQ(Count(L"VO_LETSPICKAROOMINTRO") - intros, 1);
    // 9900 ms is just short of the ten seconds, and the 200 ms that follow carry it to 10100 and
    // past them.
    H().Advance(9900);
    solo.Tick();
    EXPECT_EQ(Count(L"VO_LETSPICKAROOM") - idle, 0);
    H().Advance(200);
    solo.Tick();
    EXPECT_EQ(Count(L"VO_LETSPICKAROOM") - idle, 1);
    H().Advance(5000);
    solo.SetRoom(solo.RoomList().Rooms().rooms[0]);
    // By now 14000 ms have passed since the last idle voice but only 9000 since the choice, so
    // silence shows that the choice restarted the count. Another 1100 ms make 10100.
    H().Advance(9000);
    solo.Tick();
    EXPECT_EQ(Count(L"VO_LETSPICKAROOM") - idle, 1) << "choosing a room starts the ten seconds again";
    H().Advance(1100);
    solo.Tick();
    EXPECT_EQ(Count(L"VO_LETSPICKAROOM") - idle, 2);
}

TEST_F(RoomSelectScreenTest, SetRoomAsksForTheBaseNameAndNoRoomAsksNothing) {
    SoloRoomSelectScreen& solo = Show(Script()._soloScreen, SoloRoomReader, Room("Fun_3", 2));
    PlayerListReader.SetRefreshFlag(false);
    solo.SetRoom(RoomInfo(L"h:1", L"Fun_3", 2, false, false, true));
    // The underscore and the number after it are dropped: Fun_3 is asked for as Fun.
    EXPECT_EQ(PlayerListReader.GetPath(), "PlayerListServlet?room=Fun");
    EXPECT_TRUE(PlayerListReader.GetRefreshFlag());
    for (const wchar_t* none : {L"", L"none"}) {
        // Both the empty name and the word none mean no room. They must empty the path and leave
        // the flag down, or the reader would ask for a room that does not exist.
        PlayerListReader.SetRefreshFlag(false);
        solo.Players().SetRoom(none);
        EXPECT_EQ(PlayerListReader.GetPath(), "");
        EXPECT_FALSE(PlayerListReader.GetRefreshFlag());
    }
    solo.Players().SetRoom(L"Two Words & More_9");
    // Spaces become plus signs and the ampersand becomes %26, since a bare one would end the room
    // parameter in the query.
    EXPECT_EQ(PlayerListReader.GetPath(), "PlayerListServlet?room=Two+Words+%26+More");
}

TEST_F(RoomSelectScreenTest, ThePlayersOfTheSelectedRoomOnlyAndFullFromTheirCount) {
    SoloRoomSelectScreen& solo = Show(Script()._soloScreen, SoloRoomReader, Room("A_1", 3) + Room("B_2", 9));
    solo.SetRoom(*Listed(solo, L"A_1"));
    // A's path has to be saved now, because selecting B replaces it in the reader. It is used
    // below to label the late reply.
    const std::string pathA = PlayerListReader.GetPath();
    solo.SetRoom(*Listed(solo, L"B_2"));
    // A's reply arrives after B was chosen.
    ReaderAccess::Deliver(PlayerListReader, Players({{-1, 3}}), pathA);
    solo.RefreshLists();
    EXPECT_EQ(solo.Players().Count(), 0) << "A's players never show under B";
    EXPECT_EQ(Listed(solo, L"B_2")->numPlayers, 9) << "until B's list is in, the servlet's count stands";

    // This reply carries B's path, so its 10 players replace the 9 from the room list and B
    // becomes full. A is not the selected room and stays as it was.
    DeliverPlayers(Players({{-1, 10}}));
    solo.RefreshLists();
    EXPECT_EQ(solo.Players().Count(), 10);
    EXPECT_TRUE(Listed(solo, L"B_2")->full) << "10 players fill a solo room";
    EXPECT_FALSE(solo.PlayersView().PlayButton().IsEnabled());
    EXPECT_FALSE(Listed(solo, L"A_1")->full);

    TeamRoomSelectScreen& team = Show(Script()._teamScreen, TeamRoomReader, Room("T_1", 3));
    team.SetRoom(*Listed(team, L"T_1"));
    // A team room is full at 20, ten on each side. With 9 and 10 the sum is 19; were the two
    // players of neither team counted too, it would be 21 and wrongly full. The red button follows
    // its own side's count, and blue has ten in both rounds, so its button stays off.
    for (const auto& [reds, blues, full] : std::vector<std::tuple<int, int, bool>>{{9, 10, false}, {10, 10, true}}) {
        DeliverPlayers(Players({{0, reds}, {1, blues}, {-1, 2}}));
        team.RefreshLists();
        EXPECT_EQ(team._redPlayers.Count(), reds);
        EXPECT_EQ(team._bluePlayers.Count(), blues);
        EXPECT_EQ(Listed(team, L"T_1")->numPlayers, reds + blues) << "players of neither team are not counted";
        EXPECT_EQ(Listed(team, L"T_1")->full, full) << reds + blues;
        EXPECT_EQ(team._redView.PlayButton().IsEnabled(), reds < 10);
        EXPECT_FALSE(team._blueView.PlayButton().IsEnabled());
    }
}

TEST_F(RoomSelectScreenTest, ThePlayButtonsEnableRule) {
    SoloRoomSelectScreen& solo =
        Show(Script()._soloScreen, SoloRoomReader, Room("Open_1", 3) + Room("Shut_2", 3, 1));
    Button& play = solo.PlayersView().PlayButton();
    EXPECT_FALSE(play.IsEnabled()) << "no room selected";
    struct Case {
        const wchar_t* room;
        int players;
        bool staff;
        bool enabled;
    } cases[] = {{L"Open_1", 9, false, true},  {L"Open_1", 10, false, false}, {L"Shut_2", 2, false, false},
                 {L"Open_1", 10, true, true},  {L"Shut_2", 2, true, true}};
    // Being full or locked disables the button for ordinary players, and staff may enter in both
    // cases. The delivered player count stands in for the 3 from the room list: 9 leaves a place
    // free, 10 does not.
    for (const Case& c : cases) {
        app->app.GetConfig()->_staff = c.staff;
        solo.SetRoom(*Listed(solo, c.room));
        DeliverPlayers(Players({{-1, c.players}}));
        solo.RefreshLists();
        EXPECT_EQ(play.IsEnabled(), c.enabled) << c.room << " " << c.players << (c.staff ? " staff" : "");
    }
    app->app.GetConfig()->_staff = false;
}

TEST_F(RoomSelectScreenTest, NoRoomSelectedJoinsNothingAndTheWebPagesChoiceIsSelected) {
    SoloRoomSelectScreen& solo = Show(Script()._soloScreen, SoloRoomReader, Room("A_1", 3) + Room("Web_7", 2));
    solo.JoinSelectedRoom(&solo.RoomList());
    // The click handler is called directly, so a disabled button cannot hide a join that should
    // not happen. A join would show as another current screen or as a matcher.
    solo.PlayersView().OnPlayClicked(&solo.PlayersView().PlayButton(), -1);
    EXPECT_EQ(CurrentScreen.load(), static_cast<ZVScreen*>(&solo)) << "nothing was joined";
    EXPECT_EQ(app->app._matcher, nullptr);

    LastRoomChoice = L"Web_7";
    solo.PlayersChanged();
    EXPECT_EQ(solo._selectedRoom.name, L"Web_7");
    PlayerListReader.SetRefreshFlag(false);
    // The choice is already the selected room, so this second call must not select it again; doing
    // so would raise the lowered flag.
    solo.PlayersChanged();
    EXPECT_FALSE(PlayerListReader.GetRefreshFlag()) << "selected once, not asked for again on every refresh";
    // Selecting through SetRoom leaves LastRoomChoice as it is, so the next PlayersChanged puts
    // Web_7 back.
    solo.SetRoom(*Listed(solo, L"A_1"));
    solo.PlayersChanged();
    EXPECT_EQ(solo._selectedRoom.name, L"Web_7") << "the choice holds until the player clicks the list";
}

TEST_F(RoomSelectScreenTest, ARoomChosenOnAPageKeepsItsOwnCount) {
    SoloRoomSelectScreen& solo = Show(Script()._soloScreen, SoloRoomReader, Room("A_1", 3) + Room("Web_7", 2));
    solo.SetRoom(*Listed(solo, L"A_1"));
    DeliverPlayers(Players({{-1, 10}}));
    solo.RefreshLists();
    ASSERT_TRUE(Listed(solo, L"A_1")->full);
    LastRoomChoice = L"Web_7";
    // The room changes in the middle of this refresh, while the reader still holds the ten players
    // of A_1. Counting them for Web_7 would turn its 2 into 10 and mark it full.
    solo.RefreshLists();
    ASSERT_EQ(solo._selectedRoom.name, L"Web_7");
    EXPECT_EQ(Listed(solo, L"Web_7")->numPlayers, 2) << "not the count of the room selected before";
    EXPECT_FALSE(Listed(solo, L"Web_7")->full);

    // LastRoomChoice is shared by both screens, so the solo room's name is removed before the team
    // screen starts.
    LastRoomChoice.clear();
    TeamRoomSelectScreen& team = Show(Script()._teamScreen, TeamRoomReader, Room("T_1", 3) + Room("Web_8", 4));
    team.SetRoom(*Listed(team, L"T_1"));
    // Here the old count is held in two lists, red and blue. If either carried over, Web_8 would
    // not keep its own 4.
    DeliverPlayers(Players({{0, 10}, {1, 10}}));
    team.RefreshLists();
    ASSERT_TRUE(Listed(team, L"T_1")->full);
    LastRoomChoice = L"Web_8";
    team.RefreshLists();
    ASSERT_EQ(team._selectedRoom.name, L"Web_8");
    EXPECT_EQ(Listed(team, L"Web_8")->numPlayers, 4);
    EXPECT_FALSE(Listed(team, L"Web_8")->full);
}

TEST_F(RoomSelectScreenTest, AReplyDeliveredWhileTheListsAreRebuiltIsShownByTheNextFrame) {
    // The loader thread's delivery (new text, then the screen's flag), staged in the middle
    // of the rebuild, after the room list was read.
    struct StagingScreen : SoloRoomSelectScreen {
        std::function<void()> stage;
        void OnRoomLockChanged() override {
            SoloRoomSelectScreen::OnRoomLockChanged();
            // The exchange empties the hook before running it, so the delivery is staged once and
            // the second Tick rebuilds undisturbed.
            if (auto s = std::exchange(stage, nullptr))
                s();
        }
    } solo;
    solo.Init();
    solo.Activate(true);
    ReaderAccess::Deliver(SoloRoomReader, "<rooms>" + Room("A_1", 2) + "</rooms>", SoloRoomReader.GetPath());
    solo.stage = [&] {
        ReaderAccess::Deliver(SoloRoomReader, "<rooms>" + Room("A_1", 2) + Room("B_2", 5) + "</rooms>",
                              SoloRoomReader.GetPath());
        solo.SetDataChanged(true);
    };
    // This flag announces the first reply, and the hook raises it again during the rebuild. Tick
    // therefore has to lower it before reading the lists; lowering it afterwards would wipe out
    // the second notice, and B_2 would not appear.
    solo.SetDataChanged(true);
    solo.Tick();
    ASSERT_EQ(solo.RoomList().Rooms().Count(), 1);
    EXPECT_TRUE(solo.IsDataChanged()) << "the second delivery still waits to be shown";
    solo.Tick();
    EXPECT_EQ(solo.RoomList().Rooms().Count(), 2);
    EXPECT_NE(Listed(solo, L"B_2"), nullptr);
    // This screen is a local object, so it is deactivated before it goes out of scope.
    solo.Activate(false);
}

TEST_F(RoomSelectScreenTest, RoomNamesAndCountsFitTheirRow) {
    // Descenders of the name stay inside the row, not under the next one.
    ASSERT_TRUE(ImageResources::Load(L"mp-ui"));
    for (RoomSelectScreen* screen : {static_cast<RoomSelectScreen*>(&Script()._soloScreen),
                                     static_cast<RoomSelectScreen*>(&Script()._teamScreen)}) {
        // Each screen reads its rooms from its own reader, so the reply has to go into the
        // matching one.
        ServletReader& reader = screen == &Script()._soloScreen ? SoloRoomReader : TeamRoomReader;
        Show(*screen, reader, Room("Gypsy jiggy_1", 3) + Room("Pyq_2", 10));
        RoomRowSet& rows = screen->RoomList().Rows();
        for (int i = 0; i < 2; ++i) {
            RoomCell& cell = rows.At(i);
            ASSERT_GT(cell.height, 0);
            for (Label* label : {&cell._name, &cell._count}) {
                // A label without height would pass the fit check below without proving anything.
                ASSERT_GT(label->GetH(), 0) << i;
                // The label's offset from the top of the row plus its height must not exceed the
                // row. A label 3 below the top and 14 high, for example, needs a row of at least
                // 17.
                EXPECT_LE(label->GetY() - cell._background.GetY() + label->GetH(), cell.height)
                    << "row " << i << " " << Debug::WS2S(label->_text);
            }
        }
        screen->Activate(false);
    }
}
