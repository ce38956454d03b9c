// The Rushpot goal reached on panel 1: the running total under the board (99 and 100 points),
// the celebration once in a live game and never for a player who joined during a summary, and
// the bonus in the result either way.

#include "tests/support/GameWorld.h"

#include "framework/cast/CastMemberTextImage.h"
#include "game/LogicRushpot.h"

#include <map>
#include <string>
#include <vector>

using gameworld::GameWorld;
using gameworld::QuestionMessage;

namespace {

// One row for each way into the round. The count applies to both goal sounds, and the name ends up
// in the generated test's name.
struct Goal {
    const char* name;
    bool joinedInSummary;
    int celebrations;
};

class RushpotGoalTest : public ::testing::TestWithParam<Goal> {};

TEST_P(RushpotGoalTest, OnPanelOneKeepsTheBonus) {
    const Goal& c = GetParam();
    fw::test::Options frames;
    frames.frameMs = 100;
    GameWorld w{{frames, 1, true, 0}};
    ASSERT_TRUE(w.booted);
    for (int i = 1; i <= 4; ++i)
        w.Deliver(QuestionMessage(L"R" + std::to_wstring(i), "name a thing", {{"thing", 10}}));
    // Panel 1's apples: 99, then 100, then past the goal.
    const int apple[] = {99, 1, 150, 10, 10};
    // The apples add up to 99, 100, 250, 260 and 270, so the goal of 200 is passed at the third
    // question with two reviews still to come.
    for (int i = 0; i < 5; ++i)
        w.Deliver(QuestionMessage(L"Q" + std::to_wstring(i + 5), "name a fruit",
                                  {{"kiwi", 5}, {"apple", apple[i]}}));
    ASSERT_EQ(w.logic->_questionCount, 9);
    w.app._roster.SetWinner(L"anna", true);
    // Set before the state change, so that the flag is in place when the round is launched.
    w.logic->_joinSummary = c.joinedInSummary;
    w.logic->ChangeState(ZarnLogic::RUSHPOT_STATE);
    w.Step();
    auto* rp = w.ScriptAs<LogicRushpot>();
    ASSERT_NE(rp, nullptr);

    // The running total after each review, as the board shows it.
    std::map<int, std::pair<std::wstring, int>> total;
    // The hook runs after each frame and overwrites the entry, so a question keeps the last total
    // shown in state 34. It refers to locals of this test and is taken off before panel 2.
    w.harness.SetAfterFrame([&] {
        if (rp->GetState() == 34 && rp->GetPanelNumber() == 1)
            total[w.logic->_roundIndex - 5] = {rp->GetTotalScore()->GetText(), rp->GetTotalScore()->GetSpacing()};
    });
    auto answerPanel = [&](const wchar_t* text) {
        // Both panels go through the same question slots, 5 to 9, hence the offset of 5. State 18
        // is the one that takes an answer.
        for (int q = 0; q < LogicRushpot::QUESTIONS; ++q) {
            ASSERT_TRUE(w.RunUntil([&] { return rp->GetState() == 18 && w.logic->_roundIndex - 5 == q; }, 240000))
                << "question " << q + 1;
            w.Answer(text);
        }
    };
    answerPanel(L"apple");
    ASSERT_TRUE(w.RunUntil([&] { return rp->GetState() == 49; }, 240000));
    w.harness.SetAfterFrame(nullptr);
    EXPECT_EQ(total[0], (std::pair<std::wstring, int>{L"99", 0}));
    EXPECT_EQ(total[1], (std::pair<std::wstring, int>{L"100", -1}));
    EXPECT_TRUE(rp->IsGoalReached());
    EXPECT_EQ(w.Played(L"AU_RUSH_POT_GOT_200"), c.celebrations);
    EXPECT_EQ(w.Played(L"VO_RUSH_POT_200_POINTS"), c.celebrations);
    EXPECT_EQ(w.Played(L"VO_RUSH_POT_2_START1"), 1) << "panel 2 starts knowing the goal is reached";

    // Kiwi must differ from panel 1's apple, because a repeated answer is refused on panel 2. It
    // scores 5 in each of the five questions, 25 in all.
    answerPanel(L"kiwi");
    ASSERT_TRUE(w.RunUntil([&] { return rp->GetState() == 57; }, 240000));
    EXPECT_EQ(w.Played(L"VO_RUSH_POT_5X_POINTS"), 0);
    EXPECT_EQ(w.Played(L"AU_RUSH_POT_GOT_200"), c.celebrations) << "once, at the answer that reached it";
    EXPECT_EQ(w.logic->_rushpotPoints, 270 + 25);
    EXPECT_EQ(w.logic->_rushpotBonus, 5000);
    // 270 from panel 1, 25 from panel 2 and the bonus of 5000; reaching the goal leaves the points
    // unmultiplied.
    EXPECT_EQ(rp->GetFinalTotal()->GetText(), L"5,295");
    EXPECT_EQ(rp->GetFinalTotal()->GetState(), 0) << "the reached goal's look";
}

INSTANTIATE_TEST_SUITE_P(Rushpot, RushpotGoalTest,
                         ::testing::Values(Goal{"Live", false, 1}, Goal{"JoinedInASummary", true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
