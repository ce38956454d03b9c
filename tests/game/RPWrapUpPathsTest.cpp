// The wrap-up's shortcuts (no bonus winner, nothing scored, no awards) and the local player's
// rating and rank on the statistics panel.

#include "tests/support/GameWorld.h"

#include "framework/cast/CastMemberTextImage.h"
#include "framework/gfx/Image.h"
#include "game/LogicRPWrapUp.h"

#include <map>
#include <set>
#include <string>
#include <vector>

using gameworld::GameWorld;

namespace {

struct WrapUp {
    const char* name;
    int gameScore;
    int rushpotPoints;
    int annaScore; // her Rushpot score from the server
    bool withAward;
    int rating;
    bool annaScored;
    std::set<int> states;
    int rank; // -1: the statistics are not shown
};

class RPWrapUpPathsTest : public ::testing::TestWithParam<WrapUp> {};

TEST_P(RPWrapUpPathsTest, TakesItsShortcutsAndShowsTheRank) {
    const WrapUp& c = GetParam();
    fw::test::Options frames;
    frames.frameMs = 100;
    GameWorld w{{frames}};
    ASSERT_TRUE(w.booted);
    w.app._roster.SetIncludedInScoring(L"anna", c.annaScored);
    w.app._roster.SetRating(L"anna", c.rating);
    w.AddPlayer(L"bob", 0, 300);
    w.logic->_playerScore = c.gameScore;
    w.logic->_rushpotPoints = c.rushpotPoints;
    w.logic->_rushpotScores[L"anna"] = {c.annaScore, false};
    w.logic->_rushpotScores[L"bob"] = {150, false};
    if (c.withAward)
        w.logic->_awards.push_back({2, 7, 1});
    w.logic->ChangeState(ZarnLogic::RUSHPOT_WRAP_UP_STATE);
    w.Step();
    auto* s = w.ScriptAs<LogicRPWrapUp>();
    ASSERT_NE(s, nullptr);

    std::set<int> entered;
    std::map<int, unsigned> at;
    w.harness.SetAfterFrame([&] {
        if (entered.insert(s->GetState()).second)
            at[s->GetState()] = w.harness.Now();
    });
    ASSERT_TRUE(w.RunUntil([&] { return s->GetState() == 16; }, 200000));
    w.harness.SetAfterFrame(nullptr);
    EXPECT_EQ(entered, c.states);
    EXPECT_EQ(w.Played(L"VO_RP_WINNER"), entered.count(8) ? 1 : 0);
    // The round's close leaves the client only for a scored player.
    EXPECT_EQ(w.Sent(), c.annaScored ? std::vector<std::string>{"rro~"} : std::vector<std::string>{});

    CastMember* icon = w.harness.Member(L"RatingIcon");
    auto* number = dynamic_cast<CastMemberTextImage*>(w.harness.Member(L"RatingNum"));
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(number, nullptr);
    if (c.rank < 0) {
        EXPECT_EQ(number->GetText(), L"");
        return;
    }
    Image* image = static_cast<CastMemberImage*>(icon)->GetImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetFrameColumn(), c.rank);
    EXPECT_EQ(number->GetText(), std::to_wstring(c.annaScored ? c.rating : 0));
    if (!c.withAward) {
        // No awards: the long applause, and the end ten seconds after the statistics.
        EXPECT_EQ(w.Played(L"AU_APPLAUSE_LONG"), 1);
        EXPECT_GE(at[16] - at[12], 10000u);
        EXPECT_LT(at[16] - at[12], 10200u);
    }
}

const std::set<int> kToTheEnd = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16};

INSTANTIATE_TEST_SUITE_P(
    WrapUp, RPWrapUpPathsTest,
    ::testing::Values(
        // Nobody reached 200: no spotlight; the rating 1650 is rank 3 (thresholds 1200, 1400, 1600...).
        WrapUp{"NoBonusWinner", 900, 150, 150, true, 1650, true, {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 16}, 3},
        // Nothing scored in the game or the Rushpot: no statistics panel.
        WrapUp{"NothingScored", 0, 0, 0, true, 1650, true, {0, 1, 2, 3, 4, 5, 6, 7, 10, 16}, -1},
        // A bonus winner, no awards; the top rank.
        WrapUp{"NoAwards", 900, 250, 250, false, 2250, true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16}, 6},
        WrapUp{"BelowTheFirstRank", 900, 250, 250, true, 1199, true, kToTheEnd, 0},
        // The local player not among the scored players' records: rating and rank 0.
        WrapUp{"NotAmongTheScoredPlayers", 900, 250, 250, true, 1650, false, kToTheEnd, 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
