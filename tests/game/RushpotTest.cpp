// The Rushpot round with the real game logic on the fake clock: the question loop of a panel,
// the panel-2 duplicate rule, the review with its scoring and the result.
#include "tests/support/GameWorld.h"

#include "framework/cast/CastMemberButton.h"
#include "framework/cast/CastMemberTextImage.h"
#include "game/CastMemberCountdownTimer.h"
#include "game/LogicRushpot.h"

#include <algorithm>

using gameworld::GameWorld;
using gameworld::QuestionMessage;

namespace {

// Four round questions, then the five Rushpot questions Q5..Q9 (answer 0 is the last sent).
void ReceiveGameQuestions(GameWorld& w) {
    for (int i = 1; i <= 4; ++i)
        w.Deliver(QuestionMessage(L"R" + std::to_wstring(i), "name a thing",
                                                              {{"thing", 10}}));
    w.Deliver(QuestionMessage(L"Q5", "name a fruit",
                                                          {{"kiwi", 5}, {"banana", 25}, {"apple/pomme", 80}}));
    w.Deliver(
        QuestionMessage(L"Q6", "name a color", {{"blue", 10}, {"pink", 29}, {"red", 30}, {"green", 50}}));
    w.Deliver(QuestionMessage(L"Q7", "name a pet", {{"fish", 5}, {"cat", 20}, {"dog", 45}}));
    w.Deliver(
        QuestionMessage(L"Q8", "name a drink", {{"tea", 10}, {"milk", 30}, {"water", 40}}));
    w.Deliver(QuestionMessage(
        L"Q9", "name a sport", {{"hockey", 19}, {"golf", 20}, {"tennis", 25}, {"soccer", 60}}));
}

class RushpotTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(w.booted);
        ReceiveGameQuestions(w);
        ASSERT_EQ(w.logic->_questionCount, 9);
        w.Sent();
    }

    // The game logic enters its Rushpot state and launches the round.
    LogicRushpot* Launch(bool forPoints, bool practice = false) {
        w.app._roster.SetWinner(L"anna", forPoints);
        w.logic->_practiceMode = practice;
        w.logic->ChangeState(ZarnLogic::RUSHPOT_STATE);
        w.Step();
        auto* rp = w.ScriptAs<LogicRushpot>();
        // Sent answers leave the client only for a scored player; the tests read them all.
        w.app._roster.SetIncludedInScoring(L"anna", true);
        return rp;
    }
    bool AtQuestion(LogicRushpot* rp, int position) {
        return w.RunUntil([&] { return rp->GetState() == 18 && w.logic->_roundIndex - 5 == position; }, 240000);
    }
    // Answers the panel's questions in the order given (position, text; empty text passes).
    void PlayPanel(LogicRushpot* rp, const std::vector<std::pair<int, std::wstring>>& turns) {
        for (const auto& [position, text] : turns) {
            ASSERT_TRUE(AtQuestion(rp, position)) << "question " << position + 1;
            if (text.empty())
                w.PressPass();
            else
                w.Answer(text);
        }
    }
    bool UntilState(LogicRushpot* rp, int state, unsigned ms = 240000) {
        return w.RunUntil([&] { return rp->GetState() == state; }, ms);
    }

    GameWorld w{{fw::test::Options(), 1, true, 0}};
};

TEST_F(RushpotTest, PanelLoopWrapsAroundAndTheLastOpenQuestionCannotBePassed) {
    LogicRushpot* rp = Launch(true);
    ASSERT_NE(rp, nullptr);
    EXPECT_EQ(w.logic->_round, 5);
    PlayPanel(rp, {{0, L"apple"}, {1, L""}, {2, L"dog"}});
    EXPECT_EQ(w.Played(L"VO_MISC_COMMENT"), 2) << "answers with time to spare get a remark";

    ASSERT_TRUE(AtQuestion(rp, 3));
    ASSERT_TRUE(w.RunUntil([&] { return w.logic->GetCountdown()->GetSecondsLeft() <= 12; }, 60000));
    w.Answer(L"milk");
    ASSERT_TRUE(AtQuestion(rp, 4));
    w.Answer(L"golf");
    EXPECT_EQ(w.Played(L"VO_MISC_COMMENT"), 2) << "none with 12 s or less left, none at the fifth question";

    // After the fifth the loop wraps to the passed second question, which cannot be passed.
    ASSERT_TRUE(AtQuestion(rp, 1));
    EXPECT_TRUE(w.logic->_noPass);
    EXPECT_FALSE(w.logic->GetPassButton()->IsEnabled());
    for (int q : {0, 2, 3, 4})
        EXPECT_EQ(rp->GetText(1, q)->_textMark, 2);
    EXPECT_EQ(rp->GetText(1, 1)->_textMark, 0);
    EXPECT_EQ(rp->GetText(1, 0)->GetText(), L"APPLE");
    EXPECT_EQ(w.Played(L"VO_MISC_POSITIVE"), 0);

    w.Answer(L"red");
    ASSERT_TRUE(UntilState(rp, 26, 20000));
    EXPECT_EQ(w.Played(L"VO_MISC_POSITIVE"), 1) << "all five answered";
    EXPECT_EQ(w.logic->GetCountdown()->GetState(), 100);
    EXPECT_EQ(rp->GetTotalLabel()->GetText(), L"POINTS TOTAL");
    EXPECT_TRUE(w.Sent().empty()) << "nothing is sent while a panel is played";
}

// 80 + 0 + 45 + 30 + 20 on panel 1 and 25 on panel 2 reach the goal at exactly 200.
TEST_F(RushpotTest, GoalReachedOnPanelTwoWithDuplicatesRefused) {
    LogicRushpot* rp = Launch(true);
    ASSERT_NE(rp, nullptr);
    PlayPanel(rp, {{0, L"apple"}, {1, L"zebra"}, {2, L"dog"}, {3, L"milk"}, {4, L"golf"}});
    ASSERT_TRUE(UntilState(rp, 49));
    EXPECT_EQ(w.logic->_rushpotPoints, 175);
    EXPECT_EQ(rp->GetMatchIndex(0), 0);
    EXPECT_EQ(rp->GetMatchIndex(1), -1);
    EXPECT_TRUE(rp->IsTopFound(0));
    EXPECT_EQ(rp->GetTopText(0)->_textMark, 0) << "no top answers on panel 1";
    EXPECT_EQ(w.Played(L"VO_RUSH_POT_45_CLOCK"), 1);
    const std::vector<std::string> panel1 = w.Sent();
    EXPECT_EQ(panel1, (std::vector<std::string>{"srac~Q5~Q5A3", "srai~Q6~ZEBRA", "srac~Q7~Q7A3", "srac~Q8~Q8A2",
                                                "srac~Q9~Q9A2"}));

    // Panel 2: the same text, or another wording of the same survey answer, is refused.
    ASSERT_TRUE(AtQuestion(rp, 0));
    EXPECT_EQ(rp->GetPanelNumber(), 2);
    EXPECT_EQ(w.Played(L"VO_RUSH_POT_50_CLOCK"), 1);
    for (const wchar_t* dup : {L"apple", L"pomme"}) {
        const int dings = w.Played(L"AU_GOT_THAT_ANSWER");
        w.Answer(dup);
        w.Run(200);
        EXPECT_EQ(w.Played(L"AU_GOT_THAT_ANSWER"), dings + 1) << dup;
        EXPECT_EQ(rp->GetState(), 18) << dup;
        EXPECT_EQ(rp->GetText(2, 0)->_textMark, 0) << dup;
    }
    EXPECT_GE(w.Played(L"VO_GOT_THAT_ANSWER"), 2);
    w.Answer(L"banana");
    // A wrong answer on panel 1 makes no later wrong answer a duplicate.
    PlayPanel(rp, {{1, L"yak"}, {2, L"wibble"}, {3, L"frob"}, {4, L"quux"}});
    EXPECT_EQ(rp->GetText(2, 1)->GetText(), L"YAK");

    ASSERT_TRUE(UntilState(rp, 57));
    EXPECT_TRUE(rp->IsGoalReached());
    EXPECT_EQ(w.Played(L"VO_RUSH_POT_200_POINTS"), 1) << "the celebration runs once";
    EXPECT_EQ(w.logic->_rushpotPoints, 200);
    EXPECT_EQ(w.logic->_rushpotBonus, 5000);
    EXPECT_EQ(rp->GetFinalPoints()->GetText(), L"200");
    EXPECT_EQ(rp->GetFinalBonus()->GetText(), L"5,000");
    EXPECT_EQ(rp->GetFinalTotal()->GetText(), L"5,200");
    EXPECT_EQ(rp->GetTopText(0)->GetText(), L"APPLE/POMME") << "panel 2 shows the top answers";
    EXPECT_EQ(rp->GetReviewedCount(), 10);
    w.Step();
    const std::vector<std::string> panel2 = w.Sent();
    EXPECT_EQ(panel2, (std::vector<std::string>{"srac~Q5~Q5A2", "srai~Q6~YAK", "srai~Q7~WIBBLE", "srai~Q8~FROB",
                                                "srai~Q9~QUUX"}));
    EXPECT_EQ(w.logic->GetState(), ZarnLogic::WAIT_FOR_RUSHPOT_SCORES_STATE);
}

// 80 + 30 + 45 + 0 + 0 and 0 + 29 + 5 + 10 + 0: 199 misses the goal and becomes 995.
TEST_F(RushpotTest, MissedGoalMultipliesByFiveAndApplauseFollowsThePoints) {
    LogicRushpot* rp = Launch(true);
    ASSERT_NE(rp, nullptr);
    PlayPanel(rp, {{0, L"apple"}, {1, L"red"}, {2, L"dog"}, {3, L"zebra"}, {4, L"yak"}});
    PlayPanel(rp, {{0, L"gnu"}, {1, L"pink"}, {2, L"fish"}, {3, L"tea"}, {4, L"emu"}});
    ASSERT_TRUE(UntilState(rp, 52));
    EXPECT_EQ(w.logic->_rushpotPoints, 995) << "the total was multiplied before state 52";
    EXPECT_EQ(w.Played(L"VO_RUSH_POT_5X_POINTS"), 1);
    ASSERT_TRUE(UntilState(rp, 57));
    EXPECT_FALSE(rp->IsGoalReached());
    EXPECT_EQ(w.logic->_rushpotBonus, 0);
    EXPECT_EQ(rp->GetFinalTotal()->GetText(), L"995");
    EXPECT_EQ(w.Played(L"VO_RUSH_POT_200_POINTS"), 0);

    const std::vector<std::wstring> applause = GameWorld::SoundsFor(w.Script(), 38);
    const std::vector<std::wstring> expected = {L"AU_APPLAUSE3", L"AU_APPLAUSE3", L"AU_APPLAUSE3", L"AU_APPLAUSE1",
                                                L"AU_APPLAUSE1", L"AU_APPLAUSE1", L"AU_APPLAUSE",  L"AU_APPLAUSE",
                                                L"AU_APPLAUSE",  L"AU_APPLAUSE1"};
    EXPECT_EQ(applause, expected) << "80, 30, 45, 0, 0, then 0, 29, 5, 10, 0";
}

// A practice player plays for fun on panel 1 only: wrong answers go as " ", then the five
// answers of panel 2 are filled up, each with its own question.
TEST_F(RushpotTest, PracticePlayerForFunReviewsFiveAndFillsUpFive) {
    LogicRushpot* rp = Launch(false, true);
    ASSERT_NE(rp, nullptr);
    EXPECT_EQ(w.Played(L"VO_RP_FOR_FUN"), 0) << "practice skips the instructions";
    PlayPanel(rp, {{0, L"apple"}, {1, L"zebra"}, {2, L""}, {3, L"milk"}, {4, L"quux"}, {2, L"dog"}});
    ASSERT_TRUE(UntilState(rp, 26));
    EXPECT_EQ(rp->GetTotalLabel()->GetText(), L"FOR FUN TOTAL");
    ASSERT_TRUE(w.RunUntil([&] { return w.logic->GetState() == ZarnLogic::WAIT_FOR_RUSHPOT_SCORES_STATE; }, 240000));
    EXPECT_EQ(rp->GetPanelNumber(), 1);
    EXPECT_EQ(rp->GetTopText(4)->GetText(), L"SOCCER") << "practice shows the top answers on panel 1";
    EXPECT_EQ(rp->GetReviewedCount(), 10);
    EXPECT_EQ(w.logic->_rushpotPoints, 80 + 45 + 30);
    const std::vector<std::string> sent = w.Sent();
    EXPECT_EQ(sent, (std::vector<std::string>{"srac~Q5~Q5A3", "srai~Q6~ ", "srac~Q7~Q7A3", "srac~Q8~Q8A2",
                                              "srai~Q9~ ", "srai~Q5~ ", "srai~Q6~ ", "srai~Q7~ ", "srai~Q8~ ",
                                              "srai~Q9~ "}));
}

// The server's "all players finished" ends a practice player's round early, by the state reached.
TEST_F(RushpotTest, EarlyEndForAPracticePlayer) {
    for (const int at : {5, 18}) {
        SCOPED_TRACE(at);
        LogicRushpot* rp = Launch(true, true);
        ASSERT_NE(rp, nullptr);
        w.logic->_gotAllFinished = false;
        ASSERT_TRUE(UntilState(rp, at, 60000));
        const int countdownBefore = w.logic->GetCountdown()->GetState();
        w.Deliver(L"apf");
        w.Step();
        if (at == 5) {
            EXPECT_EQ(w.logic->GetCountdown()->GetState(), countdownBefore) << "the countdown was never up";
            EXPECT_EQ(rp->GetBox(1, 0)->GetNextState(), -1) << "the panel is left as it is";
        } else {
            w.Step();
            EXPECT_EQ(w.logic->GetCountdown()->GetState(), 100);
            EXPECT_EQ(rp->GetBox(1, 0)->GetState(), 50) << "the board is put away";
        }
        ASSERT_TRUE(UntilState(rp, 59, 20000));
        EXPECT_EQ(rp->GetPrevState(), 58);
        w.Step();
        EXPECT_EQ(w.logic->GetState(), ZarnLogic::WAIT_FOR_RUSHPOT_SCORES_STATE);
        EXPECT_TRUE(w.Sent().empty()) << "nothing reviewed, nothing sent";
    }
}

} // namespace

namespace {

// The countdown runs out while the player answers or passes: the panel ends at once on every
// path, and an answer taken in the frame of the expiry still counts.
TEST_F(RushpotTest, ExpiryEndsThePanelWhatTheFrameAlsoTakes) {
    struct Case {
        const char* name;
        // The frame that takes the input, counted from the expiry's frame: in the expiry's own
        // frame the input comes first, so that answer was given in time.
        int after;
        bool pass;
    };
    // Input a frame before the expiry's frame, in it and a frame after.
    for (const Case& c : {Case{"answer a frame before", -1, false}, Case{"answer in the expiry's frame", 0, false},
                          Case{"answer a frame later", 1, false}, Case{"pass a frame later", 1, true}}) {
        SCOPED_TRACE(c.name);
        GameWorld world{{fw::test::Options(), 1, true, 0}};
        ASSERT_TRUE(world.booted);
        ReceiveGameQuestions(world);
        world.app._roster.SetWinner(L"anna", true);
        world.logic->ChangeState(ZarnLogic::RUSHPOT_STATE);
        world.Step();
        world.app._roster.SetIncludedInScoring(L"anna", true);
        auto* rp = world.ScriptAs<LogicRushpot>();
        ASSERT_NE(rp, nullptr);
        CastMemberCountdownTimer* clock = world.logic->GetCountdown();
        const int timeUp = clock->GetCountdownState() + 3;
        ASSERT_TRUE(world.RunUntil([&] { return clock->GetNextState() == timeUp; }, 120000));
        ASSERT_EQ(rp->GetState(), 18);
        // The notice is due 100 ms on: the fourth frame of 28 ms takes it.
        world.Step(3 + c.after);
        ASSERT_EQ(clock->GetNextState() == timeUp, c.after <= 0) << "the time runs out in the input's frame or before";
        if (c.pass)
            world.harness.Click(world.logic->GetPassButton()->GetX() + 10, world.logic->GetPassButton()->GetY() + 10);
        else
            world.Type(L"apple\n");
        world.Step();
        if (c.after < 0)
            world.Step(-c.after);
        ASSERT_NE(clock->GetNextState(), timeUp) << "the time has run out";
        ASSERT_TRUE(world.RunUntil([&] { return rp->GetState() >= 23; }, 3 * world.FrameMs()))
            << "the panel goes on in state " << rp->GetState();
        EXPECT_FALSE(world.logic->IsAnswerInputEnabled());
        EXPECT_EQ(clock->GetState(), 100);
        EXPECT_EQ(rp->GetText(1, 0)->_textMark, c.after <= 0 ? 2 : 0) << "only the answer before 00 counts";
        EXPECT_EQ(rp->GetText(1, 0)->GetText(), c.after <= 0 ? L"APPLE" : L"");
    }
}

} // namespace
