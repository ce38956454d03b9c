// The Rushpot round left to the clock on both panels: what the clock shows from each panel's
// first frame, the empty boxes' review, and the result line at the end.

#include "tests/support/GameWorld.h"
#include "tests/support/ScreenShots.h"

#include "framework/cast/CastMemberTextImage.h"
#include "framework/gfx/Image.h"
#include "game/CastMemberCountdownTimer.h"
#include "game/LogicRushpot.h"

#include <map>
#include <string>
#include <vector>

using gameworld::GameWorld;
using gameworld::QuestionMessage;

namespace {

int Digit(CastMemberImage* digit) {
    return digit && digit->GetImage() ? digit->GetImage()->GetFrameColumn() : -1;
}

class RushpotTimeOutTest : public ::testing::Test {
protected:
    static fw::test::Options Frames() {
        fw::test::Options o = shots::WindowOptions("BOARD_SHOT_X11");
        o.frameMs = 100;
        return o;
    }
    void SetUp() override {
        ASSERT_TRUE(w.booted);
        for (int i = 1; i <= 9; ++i)
            w.Deliver(QuestionMessage(L"Q" + std::to_wstring(i), "name a fruit", {{"kiwi", 5}, {"apple", 80}}));
        ASSERT_EQ(w.logic->_questionCount, 9);
        w.app._roster.SetWinner(L"anna", true);
        w.logic->ChangeState(ZarnLogic::RUSHPOT_STATE);
        w.Step();
        rp = w.ScriptAs<LogicRushpot>();
        ASSERT_NE(rp, nullptr);
        w.app._roster.SetIncludedInScoring(L"anna", true);
        w.Sent();
        // What each frame showed: the clock while a panel runs, and when each state began.
        w.harness.SetAfterFrame([this] {
            CastMemberCountdownTimer* clock = w.logic->GetCountdown();
            const int s = rp->GetState();
            if (s >= 14 && s <= 23 && clock->IsVisible())
                shown[rp->GetPanelNumber()].push_back(Digit(clock->GetTensDigit()) * 10 +
                                                      Digit(clock->GetOnesDigit()));
            if (s != lastState && !entered.count(s))
                entered[s] = w.harness.Now();
            lastState = s;
        });
    }
    void TearDown() override { w.harness.SetAfterFrame(nullptr); }

    GameWorld w{{Frames(), 1, true, 0}};
    LogicRushpot* rp = nullptr;
    std::map<int, std::vector<int>> shown;
    std::map<int, unsigned> entered;
    int lastState = -1;
};

TEST_F(RushpotTimeOutTest, BothPanelsRunOutAndTheResultLineStays) {
    ASSERT_TRUE(w.RunUntil([&] { return rp->GetState() == 55; }, 600000));
    // Well into the result's hold: the line is there in full.
    w.Run(1500);
    EXPECT_EQ(rp->GetState(), 55);
    EXPECT_TRUE(rp->GetFinalTotal()->IsVisible());
    EXPECT_EQ(rp->GetFinalTotal()->GetAlpha(), 255);
    const std::string shot = shots::Path("BOARD_SHOT_DIR", "BOARD_SHOT_X11", "rushpot-timeout-result");
    ASSERT_TRUE(w.Shot(shot));
    shots::ExpectSaved(shot);
    ASSERT_TRUE(w.RunUntil([&] { return rp->GetState() == 57; }, 20000));

    // Each panel's clock shows its full time from its first frame and counts down once, every
    // number in turn, to 0 (the frames here are 100 ms, so late ticks would add up).
    for (const auto& [panel, seconds] : std::map<int, int>{{1, 45}, {2, 50}}) {
        SCOPED_TRACE(panel);
        const std::vector<int>& s = shown[panel];
        ASSERT_FALSE(s.empty());
        EXPECT_EQ(s.front(), seconds);
        std::vector<int> numbers, expected;
        std::string seen;
        for (int v : s) {
            seen += " " + std::to_string(v);
            if (numbers.empty() || numbers.back() != v)
                numbers.push_back(v);
        }
        for (int n = seconds; n >= 0; --n)
            expected.push_back(n);
        EXPECT_EQ(numbers, expected) << "shown:" << seen;
    }

    // The ten empty boxes are reviewed and sent as empty wrong answers.
    std::vector<std::string> expected;
    for (int panel = 1; panel <= 2; ++panel)
        for (int q = 5; q <= 9; ++q)
            expected.push_back("srai~Q" + std::to_string(q) + "~");
    EXPECT_EQ(w.Sent(), expected);
    EXPECT_EQ(w.Played(L"VO_RUSH_POT_NO_ANSWER"), 10);
    EXPECT_EQ(w.Played(L"AU_RUSH_POT_NO_POINTS"), 10);
    EXPECT_EQ(w.Played(L"AU_ANSWER_AWWW"), 15) << "ten empty boxes, five top answers not found";
    EXPECT_EQ(w.Played(L"VO_MISC_POSITIVE"), 0) << "not every answer was given";
    for (int q = 0; q < LogicRushpot::QUESTIONS; ++q)
        EXPECT_EQ(rp->GetText(2, q)->_textMark, 0);

    // "0 + 0 = 0" fades in over 500 ms and is read for about 3 s before the board goes.
    ASSERT_TRUE(entered.count(55) && entered.count(56));
    EXPECT_GE(entered[56] - entered[55], 3400u);
    EXPECT_LE(entered[56] - entered[55], 4000u);
    EXPECT_EQ(rp->GetFinalTotal()->GetText(), L"0");
    EXPECT_EQ(rp->GetFinalTotal()->GetState(), 2) << "the missed goal's look";
    EXPECT_EQ(w.logic->_rushpotBonus, 0);
}

} // namespace
