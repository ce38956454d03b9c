// The room's roster: seats, lookups, filters, sort order, rank levels and the name forms.

#include "framework/config/ConfigFile.h"
#include "framework/testing/LogCapture.h"
#include "screens/PlayerRoster.h"
#include "screens/RoomInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace {

// Sets just the name and team and leaves the other fields at their defaults. The default team -1
// is also what GetTeam answers for an unknown name.
PlayerRecord Player(const std::wstring& name, int team = -1) {
    PlayerRecord p;
    p.SetName(name);
    p.SetTeam(team);
    return p;
}

// Reduces records to their names in list order, so that a single comparison covers membership and
// order.
std::vector<std::wstring> Names(const std::vector<PlayerRecord>& list) {
    std::vector<std::wstring> out;
    for (const PlayerRecord& p : list)
        out.push_back(p.name);
    return out;
}

} // namespace

TEST(Roster, SeatsAreTakenInOrderAndReused) {
    PlayerRoster roster;
    for (const wchar_t* n : {L"anna", L"bob", L"carl"})
        roster.AddPlayer(Player(n));
    EXPECT_EQ(roster.GetSeat(L"anna"), 0);
    EXPECT_EQ(roster.GetSeat(L"carl"), 2);
    // Removing bob frees seat 1, and dora gets it as the lowest free seat. Her record still goes
    // to the end of the list, so a seat number is not an index into players.
    roster.RemovePlayer(L"bob");
    roster.AddPlayer(Player(L"dora"));
    EXPECT_EQ(roster.GetSeat(L"dora"), 1);
    EXPECT_EQ(Names(roster.players), std::vector<std::wstring>({L"anna", L"carl", L"dora"}));

    roster.Clear();
    EXPECT_TRUE(roster.players.empty());
    // Takes all 20 seats, 0 to 19, so that the next player finds none free.
    for (int i = 0; i < 20; ++i)
        roster.AddPlayer(Player(L"p" + std::to_wstring(i)));
    roster.AddPlayer(Player(L"late"));
    EXPECT_EQ(roster.GetSeat(L"late"), 0) << "the 21st shares seat 0";
    EXPECT_TRUE(roster.seats.seatTaken[0]);
    EXPECT_EQ(roster.seats.GetColor(0), Color(196, 26, 26, 255));
    // Index 22 lies beyond the 20 seats and still has to give a color.
    EXPECT_EQ(roster.seats.GetColor(22), Color(155, 84, 84, 255));
}

TEST(Roster, DuplicatesAndBadTeams) {
    fw::test::LogCapture log;
    PlayerRoster roster;
    roster.AddPlayer(Player(L"anna", 0));
    PlayerRecord again = Player(L"anna", 1);
    // A second record under a name already present is dropped whole: the first one stays, with its
    // team 0, and is not updated to team 1.
    roster.AddPlayer(again);
    EXPECT_EQ(roster.players.size(), 1u);
    EXPECT_EQ(roster.GetTeam(L"anna"), 0);
    // A team other than the known ones is logged, but the player is added all the same and keeps
    // the value. Such a player is in the roster and yet in neither team list.
    roster.AddPlayer(Player(L"odd", 2));
    EXPECT_TRUE(log.Contains(L"Team setting is incorrect, 2"));
    EXPECT_TRUE(roster.HasPlayer(L"odd"));
    std::vector<PlayerRecord> red, blue;
    // With the last argument false the filter on scoring is off, so anna is listed although she
    // was never included in scoring.
    roster.GetRedPlayers(red, false, false);
    roster.GetBluePlayers(blue, false, false);
    EXPECT_EQ(Names(red), std::vector<std::wstring>({L"anna"}));
    EXPECT_TRUE(blue.empty()) << "team 2 belongs to neither list";
}

TEST(Roster, AbsentNamesGiveDefaultsAndSettersAreExact) {
    PlayerRoster roster;
    roster.AddPlayer(Player(L"anna", 1));
    EXPECT_EQ(roster.GetPoints(L"zed"), -1);
    EXPECT_EQ(roster.GetTeam(L"zed"), -1);
    // An unknown name gives seat 0, the same answer as for the player who really sits there. Only
    // HasPlayer tells the two apart.
    EXPECT_EQ(roster.GetSeat(L"zed"), 0);
    EXPECT_FALSE(roster.IsIncludedInScoring(L"zed"));
    EXPECT_FALSE(roster.HasPlayer(L"Anna"));

    // A setter given an unknown name changes nothing and adds no player.
    roster.SetIncludedInScoring(L"Anna", true);
    EXPECT_FALSE(roster.IsIncludedInScoring(L"anna")) << "names compare exactly";
    roster.SetIncludedInScoring(L"anna", true);
    roster.SetPoints(L"anna", 40);
    roster.SetRating(L"anna", 1500);
    roster.SetServletValue(L"anna", 9);
    roster.SetFinished(L"anna", true);
    roster.SetQuestionFlag(L"anna", 6);
    roster.SetQuestionFlag(L"anna", 7);
    // A reference into the roster's own vector, so the resets below show through it. It stays
    // valid because no player is added or removed from here on.
    const PlayerRecord& a = roster.players[0];
    EXPECT_TRUE(a.includedInScoring);
    EXPECT_EQ(a.points, 40);
    EXPECT_EQ(a.rating, 1500);
    EXPECT_EQ(a.servletPoints, 9);
    EXPECT_TRUE(a.answerFound[6]);
    roster.ResetAllPoints();
    roster.ClearAllFinished();
    roster.ClearAllQuestionFlags();
    EXPECT_EQ(a.points, 0);
    EXPECT_FALSE(a.finished);
    EXPECT_FALSE(a.answerFound[6]);
}

TEST(Roster, OnlyIncludedFilterAppends) {
    PlayerRoster roster;
    roster.AddPlayer(Player(L"anna", 0));
    roster.AddPlayer(Player(L"bob", 0));
    roster.SetIncludedInScoring(L"bob", true);
    // The list starts with an entry to show that GetPlayers appends to it rather than replacing
    // it. A caller that wants a fresh result has to pass an empty list.
    std::vector<PlayerRecord> out = {Player(L"kept")};
    roster.GetPlayers(out, false, true);
    EXPECT_EQ(Names(out), std::vector<std::wstring>({L"kept", L"bob"}));
}

TEST(PlayerRecordOrder, SortModes) {
    PlayerRecord a = Player(L"a"), b = Player(L"b"), c = Player(L"c");
    a.points = 10;
    b.points = 20;
    c.points = 10;
    std::vector<PlayerRecord> list = {a, b, c};
    const struct {
        int mode;
        std::vector<std::wstring> order;
    } cases[] = {{3, {L"b", L"c", L"a"}}, {0, {L"a", L"b", L"c"}}, {2, {L"c", L"b", L"a"}}};
    for (const auto& k : cases) {
        // Setting the mode through one record is enough: it holds for the comparisons of all the
        // records, not just this one.
        list[0].SetSortMode(k.mode);
        std::sort(list.begin(), list.end(), [](const PlayerRecord& x, const PlayerRecord& y) { return x.Compare(y); });
        EXPECT_EQ(Names(list), k.order) << k.mode;
    }
    // std::sort needs a strict order, in which no record comes before itself. Answering true for
    // equal records would make the sort undefined.
    EXPECT_FALSE(a.Compare(a));
    // The mode is global, so it is put back to 2 for the tests that run later.
    PlayerSortMode = 2;
}

TEST(PlayerRecordRank, ThresholdsFromTheConfiguration) {
    const std::string path = std::string(std::getenv("ZARNIVAL_HOME")) + "/rating.cfg";
    // The stream is a temporary that ends with this statement, so the file is flushed and closed
    // before ConfigFile opens it.
    std::ofstream(path) << "[rating]\nr1 = 5\nr2 = 100\nr3 = 200\nr4 = 300\nr5 = 400\nr6 = 500\nr7 = 600.7\n";
    ConfigFile config(Debug::S2WS(path));
    LoadRatingThresholds(&config);
    // The thresholds are whole numbers: r7 sits at index 6, and 600.7 loses its fraction.
    EXPECT_EQ(RatingThresholds[6], 600);
    const struct {
        int rating, level;
    } cases[] = {{99, 0}, {100, 1}, {250, 2}, {599, 5}, {650, 6}, {-5, 0}};
    // A threshold belongs to the level it opens: 100 equals r2 and gives level 1, while 99 gives 0
    // even though it is above r1 = 5. Ratings below zero stay at level 0.
    for (const auto& k : cases) {
        PlayerRecord p;
        p.rating = k.rating;
        EXPECT_EQ(p.GetRankLevel(), k.level) << k.rating;
    }
    // Global values again; zeroing them keeps this configuration out of other tests.
    for (int& r : RatingThresholds)
        r = 0;
}

TEST(Names, BeforeAtAndRoomBase) {
    EXPECT_EQ(NameBeforeAt(L"anna@zv.com"), L"anna");
    EXPECT_EQ(NameBeforeAt(L"anna"), L"anna");
    EXPECT_EQ(NameBeforeAt(L"@anna"), L"");
    EXPECT_EQ(RoomBaseName(L"Fun_3"), L"Fun");
    // Cuts at the last underscore, not the first, so a room name may hold underscores of its own.
    EXPECT_EQ(RoomBaseName(L"A_B_C"), L"A_B");
    EXPECT_EQ(RoomBaseName(L"Lobby"), L"Lobby");
    EXPECT_EQ(BaseRoomName(L"Fun_3"), L"Fun");
}

TEST(RoomRecord, PortAndOrder) {
    EXPECT_EQ(RoomInfo(L"lobby.example", L"R_1", 0, false, false, false).host, L"lobby.example:11999");
    EXPECT_EQ(RoomInfo(L"lobby.example:4000", L"R_1", 0, false, false, false).host, L"lobby.example:4000");
    RoomInfo copy = RoomInfo(L"h", L"R_1", 4, false, true, true);
    RoomInfo assigned;
    // Assigned to an existing record on purpose, so that the assignment operator is used and not
    // the copy constructor.
    assigned = copy;
    EXPECT_EQ(assigned.name, L"R_1");
    EXPECT_TRUE(assigned.locked);
    EXPECT_TRUE(assigned.fullchat);

    // Given out of order. Mode 1 puts open rooms first by player count, then the full ones, where
    // equal counts go by name, and locked rooms last, even one with 9 players.
    std::vector<RoomInfo> rooms = {RoomInfo(L"h", L"locked", 9, false, true, false),
                                   RoomInfo(L"h", L"fullB", 10, true, false, false),
                                   RoomInfo(L"h", L"quiet", 1, false, false, false),
                                   RoomInfo(L"h", L"fullA", 10, true, false, false),
                                   RoomInfo(L"h", L"busy", 8, false, false, false)};
    RoomSortMode = 1;
    std::sort(rooms.begin(), rooms.end());
    std::vector<std::wstring> names;
    for (const RoomInfo& r : rooms)
        names.push_back(r.name);
    EXPECT_EQ(names, std::vector<std::wstring>({L"busy", L"quiet", L"fullA", L"fullB", L"locked"}));

    rooms.push_back(RoomInfo(L"h", L"chatty", 2, false, false, true));
    const struct {
        int mode;
        std::vector<std::wstring> order;
    } cases[] = {{2, {L"busy", L"chatty", L"fullA", L"fullB", L"locked", L"quiet"}},
                 {3, {L"chatty", L"busy", L"fullA", L"fullB", L"locked", L"quiet"}}};
    for (const auto& k : cases) {
        RoomSortMode = k.mode;
        std::sort(rooms.begin(), rooms.end());
        names.clear();
        for (const RoomInfo& r : rooms)
            names.push_back(r.name);
        EXPECT_EQ(names, k.order) << k.mode;
    }
    // RoomSortMode is what the records' comparison reads, and it is global, so mode 1 is restored.
    RoomSortMode = 1;
}
