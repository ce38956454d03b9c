// The room list: records from the servlet's reply (full at 10 solo and 20 team, hosts we
// refuse), the query and refresh flags, the row looks, the click that selects and the
// second click that joins, and the room that play now picks.

#include "ListTestKit.h"

#include "framework/gfx/Image.h"
#include "framework/gfx/ImageResources.h"
#include "framework/testing/FakeClockScope.h"
#include "framework/testing/LogCapture.h"
#include "screens/RoomListView.h"
#include "screens/Screen.h"
#include "screens/ServletReader.h"
#include "screens/ZVScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace listkit;

namespace {

// Deriving from ServletReader gives access to its protected members. A pointer such as
// &ReaderAccess::_rawText has the type of a member of ServletReader itself, so it can be applied
// to any reader and not just to a ReaderAccess.
struct ReaderAccess : ServletReader {
    // Plants a reply as if it had just been fetched: the text, the path it answers and the
    // new-data mark. It takes no lock, so no other thread may be using the reader meanwhile.
    static void Deliver(ServletReader& reader, const std::string& text, const std::string& path = "") {
        reader.*(&ReaderAccess::_rawText) = text;
        reader.*(&ReaderAccess::_replyPath) = path;
        reader.*(&ReaderAccess::_newData) = true;
    }
};

// Builds one room element for a reply. The strings go in unescaped, so an argument must not hold
// XML markup characters. An empty locked gives the bare element <locked/>, which the record test
// needs.
std::string Room(const std::string& name, int players, const std::string& locked = "0",
                 const std::string& fullchat = "1", const std::string& host = "127.0.0.1:4000") {
    return "<room><host>" + host + "</host><name>" + name + "</name><numPlayers>" + std::to_string(players) +
           "</numPlayers>" + (locked.empty() ? "<locked/>" : "<locked>" + locked + "</locked>") + "<fullchat>" +
           fullchat + "</fullchat></room>";
}

// A sheet of columns x rows frames of w x h under the id.
void DefineFrames(const std::wstring& id, int w, int h, int columns, int rows) {
    // The sheet is written as a bitmap named after the id, so defining an id again overwrites its
    // file. ZARNIVAL_HOME has to be set, since the string is built straight from what getenv
    // returns.
    const std::string file = std::string(std::getenv("ZARNIVAL_HOME")) + "/" + Debug::WS2S(id) + ".bmp";
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w * columns, h * rows, 24, 0xFF0000, 0xFF00, 0xFF, 0);
    // A failed ASSERT leaves only this helper, and works here because the helper returns void. The
    // calling test goes on without the image.
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 90, 90, 200));
    ASSERT_EQ(SDL_SaveBMP(s, file.c_str()), 0);
    SDL_FreeSurface(s);
    ImageResources::Define(id, Debug::S2WS(file), columns, rows);
}

// The frame row tells which look a sprite has. A sprite without an image gives -1, so a comparison
// fails with a message instead of following a null pointer.
int Row(Sprite& sprite) { return sprite.GetImage() ? sprite.GetImage()->GetFrameRow() : -1; }
int Column(Sprite& sprite) { return sprite.GetImage() ? sprite.GetImage()->GetFrameColumn() : -1; }

class TestScreen : public ZVScreen {
public:
    int GetScreenType() override { return 0; }
    // Records the name selected at the moment of the call instead of joining, so the vector shows
    // both how often a join was asked for and for which room.
    void JoinSelectedRoom(RoomListView* /*list*/) override { joined.push_back(_selectedRoom.name); }
    std::vector<std::wstring> joined;
};

// Keeps the order of the source, so that one comparison covers both which rooms are there and how
// they are sorted.
std::vector<std::wstring> Names(const RoomDataSource& source) {
    std::vector<std::wstring> names;
    for (const RoomInfo& room : source.rooms)
        names.push_back(room.name);
    return names;
}

class RoomListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One column of four rows, a row for each look: 0 plain, 1 locked, 2 selected, 3 selected
        // and locked.
        DefineFrames(L"img_roomcell", 455, 24, 1, 4);
        DefineImage(L"img_roomlist", 480, 250);
        DefineFrames(L"img_chaticon", 24, 24, 2, 1);
        DefineBarImages(239);
        // CurrentScreen is global and screen dies with the fixture, so the old pointer is kept
        // here and put back in TearDown.
        previous = CurrentScreen;
        CurrentScreen = &screen;
        for (ServletReader* r : {&SoloRoomReader, &TeamRoomReader, &PlayerListReader})
            r->SetRefreshFlag(false);
    }
    // The three readers are global and outlive the test. Path, flag, new-data mark and reply are
    // all reset, or the next test would start with what this one left.
    void TearDown() override {
        CurrentScreen = previous;
        for (ServletReader* r : {&SoloRoomReader, &TeamRoomReader, &PlayerListReader}) {
            r->SetRefreshFlag(false);
            r->SetPath("");
            r->ProcessedNewRawData();
            r->Clear();
        }
    }

    // A list of the type with the rooms of the reply, laid out in the root.
    void Fill(const std::wstring& type, const std::string& rooms) {
        root.AddChild(&view);
        // Fixes the coordinates of the click tests: rows are 24 high and row n starts at y = 266 +
        // 24 * n, so row 2 covers 314 to 337.
        view.SetPosition(Point(34, 266));
        view.SetType(type, &reader, false);
        // The reply has to be in the reader before Init and Refresh, so that the rows are filled
        // by the time Fill returns.
        ReaderAccess::Deliver(reader, "<rooms>" + rooms + "</rooms>");
        view.Init();
        view.Refresh();
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    fw::test::FakeClockScope clock;
    ServletReader reader;
    TestScreen screen;
    ZVScreen* previous = nullptr;
    Root root;
    RoomListView view;
};

} // namespace

TEST(RoomHost, OnlyHostNamesAndIpv4AddressesWithAPortInRange) {
    // A port is optional, and 65535 is the highest one taken. The list below refuses its neighbour
    // 65536 as well as 0.
    for (const wchar_t* good : {L"127.0.0.1", L"127.0.0.1:11999", L"lobby.example.org", L"a-1.b:1", L"host:65535",
                                L"LOBBY"})
        EXPECT_TRUE(IsUsableRoomHost(good)) << good;
    for (const wchar_t* bad : {L"", L":80", L"host:", L"host:0", L"host:65536", L"host:80:81", L"host:8o",
                               L"1.2.3.256", L"1.2.3", L"bad host", L"-lead.org", L"a..b", L"evil.org/x",
                               L"h\xe9te", L"host:+80", L"[::1]:80", L"x.org;rm"})
        EXPECT_FALSE(IsUsableRoomHost(bad)) << bad;
}

TEST_F(RoomListTest, RepliesBecomeRecordsFullByTheListsLimit) {
    fw::test::LogCapture log;
    struct Case {
        const wchar_t* type;
        int players;
        // Solo and Episode rooms are full at 10 and Team rooms at 20. The last case shows that the
        // limit comes from the type: 10 players do not fill a Team room.
        bool full;
    } cases[] = {{L"Solo", 9, false}, {L"Solo", 10, true}, {L"Episode", 10, true},
                 {L"Team", 19, false}, {L"Team", 20, true}, {L"Team", 10, false}};
    for (const Case& c : cases) {
        RoomDataSource source;
        source.SetType(c.type, &reader, false);
        ReaderAccess::Deliver(reader, "<rooms>" + Room("A_1", c.players) + "</rooms>");
        source.Update();
        // An ASSERT, because the next lines index rooms[0] and must not run on an empty list.
        ASSERT_EQ(source.Count(), 1) << c.type;
        EXPECT_EQ(source.rooms[0].full, c.full) << c.type << " " << c.players;
        EXPECT_EQ(source.rooms[0].numPlayers, c.players);
    }

    RoomDataSource source;
    source.SetType(L"Solo", &reader, false);
    // Five children go in and three records come out. The lobby element is not a room and Evil_3
    // has an unusable host; both are logged and skipped without losing the rooms after them.
    ReaderAccess::Deliver(reader, "<rooms>" + Room("Open_1", 3, "0", "1", "lobby.example.org") +
                                      Room("Shut_2", 2, "", "0", "10.0.0.2:7000") + "<lobby>x</lobby>" +
                                      Room("Evil_3", 1, "0", "1", "evil host:99999") +
                                      Room("Bare_4", 0, "1", "0", "10.0.0.3") + "</rooms>");
    source.Update();
    EXPECT_EQ(Names(source), (std::vector<std::wstring>{L"Open_1", L"Shut_2", L"Bare_4"}));
    EXPECT_TRUE(log.Contains(L"Expected <room> element from room servlet"));
    EXPECT_TRUE(log.Contains(L"unusable host evil host:99999"));
    EXPECT_EQ(source.rooms[0].host, L"lobby.example.org:11999");
    EXPECT_TRUE(source.rooms[0].fullchat);
    EXPECT_TRUE(source.rooms[1].locked) << "an empty element counts as set";
    EXPECT_EQ(source.rooms[1].host, L"10.0.0.2:7000");
    // Update takes the new data and clears the mark, so the null case below really is an update
    // without a reply.
    EXPECT_FALSE(reader.GotNewRawData());

    // No new reply, a reply without rooms, text that is not XML: the rooms stay.
    for (const char* reply : {static_cast<const char*>(nullptr), "<rooms></rooms>", "not xml", ""}) {
        if (reply)
            ReaderAccess::Deliver(reader, reply);
        source.Update();
        EXPECT_EQ(source.Count(), 3) << (reply ? reply : "no reply");
    }
}

TEST_F(RoomListTest, TheQueryAndTheRefreshFlagsFollowTheType) {
    RoomDataSource source;
    source.SetType(L"Solo", &SoloRoomReader, false);
    EXPECT_EQ(SoloRoomReader.GetPath(), "RoomListServlet?type=Zarnival+Solo");
    EXPECT_TRUE(SoloRoomReader.GetRefreshFlag());
    source.SetType(L"Episode", &SoloRoomReader, true);
    // The third argument of SetType adds the auto parameter to the query. Episode rooms are asked
    // for through the same reader as Solo ones.
    EXPECT_EQ(SoloRoomReader.GetPath(), "RoomListServlet?type=Zarnival+Episode&auto");

    struct Case {
        const wchar_t* type;
        bool solo, team;
    } cases[] = {{L"Team", false, true}, {L"Solo", true, false}, {L"Episode", true, false}};
    for (const Case& c : cases) {
        RoomListView list;
        // The type is written straight into the field because SetType would raise a refresh flag
        // itself. With the flags cleared next, the ones seen afterwards come from RequestRefresh
        // alone.
        list.Rooms().type = c.type;
        for (ServletReader* r : {&SoloRoomReader, &TeamRoomReader, &PlayerListReader})
            r->SetRefreshFlag(false);
        list.RequestRefresh();
        EXPECT_EQ(SoloRoomReader.GetRefreshFlag(), c.solo) << c.type;
        EXPECT_EQ(TeamRoomReader.GetRefreshFlag(), c.team) << c.type;
        EXPECT_TRUE(PlayerListReader.GetRefreshFlag()) << c.type;
    }
}

TEST_F(RoomListTest, FindBestRoomTakesTheBusiestOpenChatRoomBelowTheLimit) {
    // The limits here lie below full: a Solo room is taken at 8 players but not at 9, a Team room
    // at 17 but not at 18. Equal counts give the first room. In the case with 9 and 10 players
    // neither qualifies, so the last row wins, which is the full room B_2.
    struct Case {
        const wchar_t* type;
        std::string rooms;
        const wchar_t* best;
    } cases[] = {
        {L"Solo", Room("A_1", 8) + Room("B_2", 5) + Room("C_3", 8, "1"), L"A_1"},
        {L"Solo", Room("A_1", 5) + Room("B_2", 5), L"A_1"},
        {L"Solo", Room("A_1", 3, "0", "0") + Room("B_2", 2), L"B_2"},
        // Only locked rooms: the last row (the list is kept sorted, busiest first).
        {L"Solo", Room("A_1", 2, "1") + Room("B_2", 3, "1"), L"A_1"},
        {L"Solo", Room("A_1", 9) + Room("B_2", 4), L"B_2"},
        {L"Solo", Room("A_1", 9) + Room("B_2", 10), L"B_2"},
        {L"Team", Room("A_1", 18) + Room("B_2", 17) + Room("C_3", 3), L"B_2"},
        {L"Team", Room("A_1", 12) + Room("B_2", 19), L"A_1"},
    };
    for (const Case& c : cases) {
        RoomListView list;
        list.Rooms().SetType(c.type, &reader, false);
        ReaderAccess::Deliver(reader, "<rooms>" + c.rooms + "</rooms>");
        // The source is updated directly, since FindBestRoom needs only the records and no layout
        // or images.
        list.Rooms().Update();
        RoomInfo* best = list.FindBestRoom();
        ASSERT_NE(best, nullptr) << c.rooms;
        EXPECT_EQ(best->name, c.best) << c.rooms;
    }
    RoomListView empty;
    EXPECT_EQ(empty.FindBestRoom(), nullptr);
}

TEST_F(RoomListTest, RowsShowBaseNamesCountsAndTheirFourLooks) {
    // The reply lists the locked, full room first on purpose: sorting has to move it to row 2,
    // behind the open rooms with 4 and 2 players.
    Fill(L"Solo", Room("A_B_C", 10, "1", "0") + Room("Fun_3", 4) + Room("Lobby", 2));
    RoomCell& first = view.Rows().At(0);
    EXPECT_EQ(first._name._text, L"Fun") << "open rooms first";
    EXPECT_EQ(first._count._text, L"4");
    EXPECT_EQ(view.Rows().At(1)._name._text, L"Lobby");
    // Only the part after the last underscore is dropped, so A_B_C shows as A_B, and Lobby without
    // an underscore stays whole.
    EXPECT_EQ(view.Rows().At(2)._name._text, L"A_B");
    EXPECT_EQ(view.Rows().At(2)._count._text, L"FULL");
    EXPECT_TRUE(first.filled);
    EXPECT_TRUE(first._name.IsVisible());
    EXPECT_FALSE(view.Rows().At(3).filled);
    EXPECT_EQ(first.GetHeight(), 24);

    // 266 + 2 * 24 + 3 = 317, three pixels into row 2. The look is read only after the Refresh
    // that follows the click.
    view.OnRowClicked(40, 266 + 2 * 24 + 3);
    EXPECT_EQ(screen._selectedRoom.name, L"A_B_C");
    view.Refresh();
    EXPECT_EQ(Row(view.Rows().At(2)._background), 3) << "selected and locked";
    EXPECT_EQ(Row(first._background), 0);
    EXPECT_EQ(Column(first._chatIcon), 1);
    EXPECT_EQ(Column(view.Rows().At(2)._chatIcon), 0);
    // Moves past the 500 ms of a double click. Without it the next click would join A_B_C instead
    // of selecting Fun_3.
    clock.Advance(600);
    view.OnRowClicked(40, 266 + 3);
    view.Refresh();
    EXPECT_EQ(Row(first._background), 2) << "selected";
    EXPECT_EQ(Row(view.Rows().At(2)._background), 1) << "locked";
}

TEST_F(RoomListTest, ASecondClickWithin500MsJoinsTheRoomSelectedThen) {
    Fill(L"Solo", Room("C_3", 3) + Room("B_2", 2) + Room("A_1", 1));
    // Five pixels into row 0; adding 24 or 48 hits rows 1 and 2. The player counts 3, 2, 1 keep
    // the rooms in the order given.
    const int rowY = 266 + 5;
    view.OnRowClicked(40, rowY + 24);
    EXPECT_EQ(screen._selectedRoom.name, L"B_2");
    clock.Advance(499);
    view.OnRowClicked(40, rowY + 48);
    EXPECT_EQ(screen.joined, std::vector<std::wstring>{L"B_2"}) << "the second click is not matched to a row";

    clock.Advance(600);
    view.OnRowClicked(40, rowY + 48);
    EXPECT_EQ(screen._selectedRoom.name, L"A_1");
    // Exactly 500 ms is already too late for a join, while the 499 ms above were still in time.
    clock.Advance(500);
    view.OnRowClicked(40, rowY);
    EXPECT_EQ(screen._selectedRoom.name, L"C_3") << "500 ms later a click selects again";
    EXPECT_EQ(screen.joined.size(), 1u);

    // Clicks on empty rows, above the first row, or with another room selected since.
    clock.Advance(1000);
    screen.SetRoom(RoomInfo());
    view.OnRowClicked(40, rowY + 24 * 6);
    clock.Advance(100);
    view.OnRowClicked(40, rowY + 24 * 7);
    EXPECT_EQ(screen.joined.size(), 1u) << "no room selected, nothing joined";
    clock.Advance(1000);
    // One pixel above the list the offset is -1, and -1 / 24 is 0 in C++. Division alone would
    // therefore pick row 0, so a negative offset has to be ruled out separately.
    view.OnRowClicked(40, 266 - 1);
    EXPECT_EQ(screen._selectedRoom.name, L"") << "a click above row 0 picks nothing";

    LastRoomChoice = L"B_2";
    clock.Advance(1000);
    view.OnRowClicked(40, rowY);
    EXPECT_TRUE(LastRoomChoice.empty()) << "a click on the list ends the web page's choice";
}

TEST_F(RoomListTest, SortingKeepsThePlaceAndOrdersByTheMode) {
    Fill(L"Solo", Room("b_1", 2, "0", "0") + Room("a_2", 5, "1") + Room("c_3", 7));
    // Mode 2 orders by name alone. Mode 3 puts the rooms with full chat first and then goes by
    // name, which leaves b_1 last. Mode 1 puts open rooms first, busiest on top, so the locked a_2
    // ends up last despite its 5 players.
    view.Sort(2);
    EXPECT_EQ(Names(view.Rooms()), (std::vector<std::wstring>{L"a_2", L"b_1", L"c_3"}));
    // The rows follow the new order without a separate Refresh.
    EXPECT_EQ(view.Rows().At(0)._name._text, L"a");
    view.Sort(3);
    EXPECT_EQ(Names(view.Rooms()), (std::vector<std::wstring>{L"a_2", L"c_3", L"b_1"}));
    view.Sort(1);
    EXPECT_EQ(Names(view.Rooms()), (std::vector<std::wstring>{L"c_3", L"b_1", L"a_2"}));
}
