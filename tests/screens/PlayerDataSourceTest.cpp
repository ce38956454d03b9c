// The player data source: copies of the roster by team and scoring, sorting them, and
// indexed access past the ends.

#include "screens/PlayerDataSource.h"
#include "framework/testing/LogCapture.h"
#include "shell/ZarnMP.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks that the player data source copies matching roster entries, sorts its copies and refuses
// foreign items. Each test starts from the same five players, whose teams, points and scoring
// flags differ enough to tell the filters apart. Filters are plain fields that take effect at the
// next Update, while Sort reorders what is already held and can also change a global mode.
struct OtherItem : ListItem {};

class PlayerDataSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sort mode is a global that outlives the fixture, so it is put back in TearDown to
        // keep one test's sort out of the next.
        savedSortMode = PlayerSortMode;
        PlayerRoster& roster = app.GetRoster();
        struct Entry {
            const wchar_t* name;
            int team, points;
            bool included;
        } entries[] = {{L"ann", 0, 30, true},  {L"bob", 1, 50, true}, {L"cid", 0, 10, false},
                       {L"dee", 1, 20, false}, {L"eve", 0, 40, true}};
        for (const Entry& e : entries) {
            // The player must be in the roster first, because points and scoring are then set by
            // name.
            roster.AddPlayer(PlayerRecord(e.name, e.team, 0));
            roster.SetPoints(e.name, e.points);
            roster.SetIncludedInScoring(e.name, e.included);
        }
    }
    void TearDown() override { PlayerSortMode = savedSortMode; }

    std::vector<std::wstring> Names() {
        std::vector<std::wstring> out;
        for (int i = 0; i < source.Count(); ++i)
            out.push_back(static_cast<PlayerRecord*>(source.Get(i))->name);
        return out;
    }

    // The source is never handed this app, yet Update reads its roster; declared first, the app
    // also outlives the source.
    ZarnMP app;
    PlayerDataSource source;
    int savedSortMode = 0;
};

} // namespace

TEST_F(PlayerDataSourceTest, UpdateListsTheRosterByTeamAndScoringInRosterOrder) {
    using V = std::vector<std::wstring>;
    // Team -1 means every team, but -2 is no wildcard and matches nobody, like team 2, which has
    // no players. Both filters must pass: dee is in team 1 but not in scoring, so {1, true} leaves
    // bob alone.
    struct Case {
        int team;
        bool onlyIncluded;
        V names;
    } cases[] = {
        {-1, false, V{L"ann", L"bob", L"cid", L"dee", L"eve"}},
        {-1, true, V{L"ann", L"bob", L"eve"}},
        {0, false, V{L"ann", L"cid", L"eve"}},
        {0, true, V{L"ann", L"eve"}},
        {1, false, V{L"bob", L"dee"}},
        {1, true, V{L"bob"}},
        {2, false, V{}},
        {-2, true, V{}},
    };
    for (const Case& c : cases) {
        source.teamMode = c.team;
        source.onlyIncluded = c.onlyIncluded;
        source.Update();
        EXPECT_EQ(Names(), c.names) << "team " << c.team << " onlyIncluded " << c.onlyIncluded;
    }
}

TEST_F(PlayerDataSourceTest, UpdateReplacesWhatWasThereAndHoldsCopies) {
    PlayerRecord stray(L"zed", 0, 0);
    // The stray is not in the roster, so its absence afterwards shows that Update empties the list
    // before filling it.
    source.Add(&stray);
    source.teamMode = 1;
    source.Update();
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"bob", L"dee"}));
    app.GetRoster().SetPoints(L"bob", 999);
    EXPECT_EQ(static_cast<PlayerRecord*>(source.Get(0))->points, 50) << "a copy, not the roster's record";
}

TEST_F(PlayerDataSourceTest, AddCopiesAndGetAnswersNullOutsideTheList) {
    PlayerRecord rec(L"fay", 1, 7);
    source.Add(&rec);
    rec.name = L"changed";
    ASSERT_EQ(source.Count(), 1);
    EXPECT_EQ(static_cast<PlayerRecord*>(source.Get(0))->name, L"fay");
    EXPECT_EQ(source.Get(1), nullptr);
    EXPECT_EQ(source.Get(-1), nullptr);

    fw::test::LogCapture log;
    // A list item of another type is turned away, as is null, so the count stays at 1.
    OtherItem other;
    source.Add(&other);
    source.Add(nullptr);
    EXPECT_EQ(source.Count(), 1) << "only player records are taken";
    EXPECT_TRUE(log.Contains(L"not a player record"));

    source.Clear();
    EXPECT_EQ(source.Count(), 0);
    EXPECT_EQ(source.Get(0), nullptr);
}

TEST_F(PlayerDataSourceTest, SortByPointsPutsTheHighestFirst) {
    source.Update();
    source.Sort(3);
    EXPECT_EQ(source.sortMode, 3);
    EXPECT_EQ(PlayerSortMode, 3);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"bob", L"eve", L"ann", L"dee", L"cid"}));
    // Mode 0 gives ann to eve, which here is both name order and roster order.
    source.Sort(0);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"ann", L"bob", L"cid", L"dee", L"eve"}));
}

TEST_F(PlayerDataSourceTest, SortOfAnEmptyListLeavesTheGlobalModeAlone) {
    // Starting from 1 makes a write of 3 visible: with nothing to sort, the mode is stored in the
    // source but does not reach the global.
    PlayerSortMode = 1;
    source.Sort(3);
    EXPECT_EQ(source.sortMode, 3);
    EXPECT_EQ(PlayerSortMode, 1);
}
