// The wrap-up after the Rushpot round: the score table with the bonus rule, the bonus winners
// credited, the statistics and the awards.
#include "tests/support/GameWorld.h"

#include "framework/cast/CastMemberTextImage.h"
#include "game/LogicRPWrapUp.h"

#include <climits>

using gameworld::GameWorld;

namespace {

// Checks the wrap-up on two levels: its static rules with plain numbers, then the running script
// inside a GameWorld. The fixture fills the roster and the Rushpot scores before the state change,
// because the script builds its table from them. The tests then wait for one numbered state after
// another and read rows, points, sounds and sent messages at each stop.
TEST(RPWrapUpRules, BonusRulePauseAndThousands) {
    EXPECT_EQ(LogicRPWrapUp::ApplyBonusRule(199), 995);
    EXPECT_EQ(LogicRPWrapUp::ApplyBonusRule(200), 5200);
    EXPECT_EQ(LogicRPWrapUp::ApplyBonusRule(250), 5250);
    EXPECT_EQ(LogicRPWrapUp::ApplyBonusRule(0), 0);
    EXPECT_EQ(LogicRPWrapUp::ApplyBonusRule(INT_MAX), INT_MAX) << "held in range";
    EXPECT_EQ(LogicRPWrapUp::RowsPause(3), 5000);
    EXPECT_EQ(LogicRPWrapUp::RowsPause(8), 7000);
    EXPECT_EQ(LogicRPWrapUp::Thousands(12345), L"12,345");
    EXPECT_EQ(LogicRPWrapUp::Thousands(6484), L"6,484");
}

TEST(RPWrapUpRules, AwardTexts) {
    struct Case {
        int type, amount, quantity;
        const wchar_t* text;
        int level;
    };
    // The level comes from the quantity for some types and from the amount for others: two Rushpot
    // awards give level 2, but 50 games stay at level 1 even with quantity 2, and 51 reach level
    // 2. Point totals are cut down to a round figure, so 250000 reads 200K.
    const Case cases[] = {
        {0, 0, 1, L"Top Game Answers", 1},
        {1, 0, 2, L"Top Rushpot Answers", 2},
        {2, 7, 1, L"7 Wins in a Row", 2},
        {2, 5, 1, L"5 Wins in a Row", 1},
        {3, 51, 1, L"Played 51 Games", 2},
        {3, 50, 2, L"Played 50 Games", 1},
        {4, 0, 1, L"Top Score in Game", 1},
        {5, 250000, 1, L"Reached 200K Points", 2},
        {5, 100000, 1, L"Reached 100K Points", 1},
        {5, 1500000, 1, L"Reached 1.5M Points", 2},
        {6, 0, 1, L"New Member", 1},
        {7, 3, 1, L"3 Month Member", 1},
        {8, 0, 2, L"Perfect Game", 2},
        {9, 0, 1, L"", 1},
    };
    for (const Case& c : cases) {
        LogicAward award;
        award.type = c.type;
        award.amount = c.amount;
        award.quantity = c.quantity;
        std::wstring text;
        int level = 0;
        // The second argument is the number of image frames, so types 0 to 9 are valid with 10.
        // Type 9 then succeeds with an empty text, while the same type with 9 frames is refused
        // below.
        ASSERT_TRUE(LogicRPWrapUp::AwardText(award, 10, text, level)) << c.type;
        EXPECT_EQ(text, c.text) << c.type << " " << c.amount;
        EXPECT_EQ(level, c.level) << c.type << " " << c.amount;
    }
    LogicAward award;
    std::wstring text;
    int level = 0;
    award.type = -1;
    EXPECT_FALSE(LogicRPWrapUp::AwardText(award, 9, text, level)) << "a negative type";
    award.type = 9;
    EXPECT_FALSE(LogicRPWrapUp::AwardText(award, 9, text, level)) << "a type without an image frame";
}

// Sets the scores on both sides of the bonus limit: anna with 250 and bob with exactly 200 win,
// cara with 199 does not and plays for fun. The totals in the logic match anna's entries, since
// she is the local player.
class RPWrapUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(w.booted);
        // anna played the game: she is scored.
        w.app._roster.SetIncludedInScoring(L"anna", true);
        w.app._roster.SetPoints(L"anna", 1234);
        w.AddPlayer(L"bob", 0, 0);
        w.AddPlayer(L"cara", 0, 500);
        w.app._roster.SetRating(L"anna", 1650);
        w.logic->_playerScore = 1234;
        w.logic->_rushpotPoints = 250;
        w.logic->_rushpotBonus = 5000;
        w.logic->_rushpotScores[L"anna"] = {250, false};
        w.logic->_rushpotScores[L"bob"] = {200, false};
        w.logic->_rushpotScores[L"cara"] = {199, true};
        // Takes away what the set-up sent, so the later comparison sees only the wrap-up's own
        // messages.
        w.Sent();
    }
    // The step after the state change lets the new script start. Without it there may be no such
    // script yet, which is why callers check the pointer.
    LogicRPWrapUp* Launch() {
        w.logic->ChangeState(ZarnLogic::RUSHPOT_WRAP_UP_STATE);
        w.Step();
        return w.ScriptAs<LogicRPWrapUp>();
    }
    // Waits for exactly this state, so calls must follow the order in which the script passes
    // through the states; one already left runs into the time limit.
    bool UntilState(LogicRPWrapUp* s, int state) {
        return w.RunUntil([&] { return s->GetState() == state; }, 120000);
    }
    GameWorld w;
};

TEST_F(RPWrapUpTest, ScoreTableWinnersAndStatistics) {
    w.logic->_awards.push_back({2, 7, 1});
    // The negative type has no text or picture. Placed between two good awards, it shows that the
    // script skips it and still reaches the last one.
    w.logic->_awards.push_back({-3, 0, 1});
    w.logic->_awards.push_back({5, 1500000, 1});
    LogicRPWrapUp* s = Launch();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(UntilState(s, 6));
    const auto& e = s->GetEntries();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].name, L"anna");
    // From 200 points on, 5000 is added: 250 becomes 5250 and 200 becomes 5200. Below that the
    // points count five times, so 199 becomes 995.
    EXPECT_EQ(e[0].score, 5250);
    EXPECT_EQ(e[1].name, L"bob");
    EXPECT_EQ(e[1].score, 5200);
    EXPECT_EQ(e[2].name, L"cara");
    EXPECT_EQ(e[2].score, 995);
    EXPECT_EQ(s->GetRowScore(0)->GetText(), L"5,250");
    EXPECT_EQ(s->GetRowForFun(2)->GetText(), L"FOR FUN!");
    EXPECT_EQ(s->GetRowForFun(0)->GetText(), L" ");
    EXPECT_EQ(s->GetRowName(1)->GetText(), L"bob");

    // The first winner's spotlight shows the credited points.
    ASSERT_TRUE(UntilState(s, 9));
    // 1234 game points plus the 5250 of the table make 6484.
    EXPECT_EQ(s->GetBigScore()->GetText(), L"6,484");
    ASSERT_TRUE(UntilState(s, 12));
    EXPECT_EQ(w.app._roster.GetPoints(L"anna"), 6484);
    // bob had no game points, so his total is the table score alone.
    EXPECT_EQ(w.app._roster.GetPoints(L"bob"), 5200);
    EXPECT_EQ(w.app._roster.GetPoints(L"cara"), 500) << "a for-fun player keeps the game points";
    EXPECT_EQ(w.Played(L"VO_RP_WINNER"), 1);

    w.Step();
    EXPECT_EQ(s->GetStatLabel(1)->GetText(), L"Rushpot:");
    // The game score has no thousands separator here, unlike the bonus and the totals. 1234, the
    // 250 Rushpot points and the 5000 bonus add up to 6484.
    EXPECT_EQ(s->GetStatNumber(0)->GetText(), L"1234");
    EXPECT_EQ(s->GetStatNumber(2)->GetText(), L"5,000");
    EXPECT_EQ(s->GetStatNumber(3)->GetText(), L"6,484");
    EXPECT_EQ(s->GetStatNumber(4)->GetText(), L"6,484");

    ASSERT_TRUE(UntilState(s, 16));
    // The sound's name joins type and level: seven wins in a row are type 2 at level 2.
    EXPECT_EQ(w.Played(L"VO_AWARD2_2"), 1);
    EXPECT_EQ(w.Played(L"VO_AWARD5_2"), 1);
    // The label still shows the last award at the end.
    EXPECT_EQ(s->GetAwardLabel()->GetText(), L"Reached 1.5M Points");
    EXPECT_EQ(w.Sent(), std::vector<std::string>{"rro~"});
    EXPECT_FALSE(w.app._script->_redSparkles);
}

TEST_F(RPWrapUpTest, PracticePlayerSeesOnlyTheirOwnRowForFun) {
    w.logic->_practiceMode = true;
    // With no scores from the server, the only row has to come from the player's own 120 points.
    // The bonus rule would have made them 600.
    w.logic->_rushpotScores.clear();
    w.logic->_rushpotPoints = 120;
    LogicRPWrapUp* s = Launch();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(UntilState(s, 6));
    ASSERT_EQ(s->GetRowCount(), 1);
    EXPECT_EQ(s->GetEntries()[0].score, 120) << "no bonus rule for the joiner";
    EXPECT_EQ(s->GetRowForFun(0)->GetText(), L"FOR FUN!");
    EXPECT_TRUE(w.logic->_rushpotScores[L"anna"].forFun);
    ASSERT_TRUE(UntilState(s, 16));
    // State 6 leads directly to 16, so there is no spotlight, statistics panel or award in
    // between.
    EXPECT_EQ(s->GetPrevState(), 6) << "straight from the table to the end";
    // The points from the set-up stay as they were: a round played for fun credits nothing.
    EXPECT_EQ(w.app._roster.GetPoints(L"anna"), 1234);
}

} // namespace
