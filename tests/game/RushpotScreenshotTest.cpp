// The end of a game drawn headless (or in a window when BOARD_SHOT_X11 is set, under Xvfb) and
// saved as screenshots: both Rushpot panels in play, the review with the top answers, the
// result, the wrap-up's final scores and statistics, and the survey question.
// BOARD_SHOT_DIR keeps the pictures somewhere to look at.
#include "tests/support/GameWorld.h"

#include "framework/gfx/Canvas.h"
#include "game/LogicRPWrapUp.h"
#include "game/LogicRushpot.h"
#include "game/LogicSurveyQuestion.h"
#include "tests/support/ScreenShots.h"

using gameworld::GameWorld;

namespace {

fw::test::Options ShotOptions() { return shots::WindowOptions("BOARD_SHOT_X11"); }

// Each test gets a freshly booted world and drives it to a chosen script state. It then runs a
// little longer before the shot, so that the picture is taken from frames drawn in that state.
class RushpotScreenshot : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(w.booted); }

    // Saves the screen as the last frame drew it; the picture must hold more than the background.
    void Shot(const std::string& name) {
        const std::string path = shots::Path("BOARD_SHOT_DIR", "BOARD_SHOT_X11", name);
        ASSERT_TRUE(w.harness.Screenshot(path)) << path;
        shots::ExpectSaved(path);
    }
    bool Until(const std::function<bool()>& done) { return w.RunUntil(done, 240000); }

    GameWorld w{{ShotOptions(), 1, true, 0}};
};

TEST_F(RushpotScreenshot, PanelsReviewAndResult) {
    // Four filler questions take the slots of the normal rounds, so the five that follow land in
    // slots 5 to 9, where Rushpot reads them.
    for (int i = 1; i <= 4; ++i)
        w.Deliver(gameworld::QuestionMessage(L"R" + std::to_wstring(i), "name a thing", {{"x", 1}}));
    const char* const texts[] = {"name something people do at a wedding", "name a fruit that is yellow",
                                 "name something you take to the beach", "name a famous detective",
                                 "name a reason to call in sick"};
    // Answers are listed from the lowest score to the highest, the order in which the question
    // message sends them.
    const std::vector<std::vector<gameworld::Answer>> answers = {
        {{"cry", 12}, {"eat cake", 20}, {"dance", 41}},
        {{"pineapple", 9}, {"lemon", 30}, {"banana", 55}},
        {{"umbrella", 14}, {"sunscreen", 22}, {"towel", 38}},
        {{"poirot", 11}, {"columbo", 19}, {"sherlock holmes", 52}},
        {{"hangover", 15}, {"flu", 26}, {"cold", 33}}};
    for (int i = 0; i < 5; ++i)
        w.Deliver(gameworld::QuestionMessage(L"Q" + std::to_wstring(i + 5), texts[i], answers[i]));
    w.app._roster.SetWinner(L"anna", true);
    w.logic->ChangeState(ZarnLogic::RUSHPOT_STATE);
    w.Step();
    auto* rp = w.ScriptAs<LogicRushpot>();
    ASSERT_NE(rp, nullptr);

    auto at = [&](int q) { return rp->GetState() == 18 && w.logic->_roundIndex - 5 == q; };
    // Scores 41, 30, 38 and 11, then 0 for an answer that is not in the survey: 120 points, short
    // of the goal of 200.
    const wchar_t* panel1[] = {L"dance", L"lemon", L"towel", L"poirot", L"the weather was too nice"};
    for (int q = 0; q < 5; ++q) {
        ASSERT_TRUE(Until([&] { return at(q); }));
        // The shot comes before this question is answered, so the first two boxes are filled and
        // the third is still open.
        if (q == 2) {
            w.Run(1500);
            Shot("rushpot-panel1");
        }
        w.Answer(panel1[q]);
    }
    // None of these repeats a panel 1 answer, which would be refused. They score 20, 55, 22, 52
    // and 26, 175 in all, and the third one lifts the total from 195 to 217, past the goal.
    const wchar_t* panel2[] = {L"eat cake", L"banana", L"sunscreen", L"sherlock holmes", L"flu"};
    for (int q = 0; q < 5; ++q) {
        // The slot index is the same on both panels, so the panel number is checked as well.
        ASSERT_TRUE(Until([&] { return at(q) && rp->GetPanelNumber() == 2; }));
        if (q == 3) {
            w.Run(1500);
            Shot("rushpot-panel2");
        }
        w.Answer(panel2[q]);
    }
    // The review of panel 2 with the top answers, at its third question.
    ASSERT_TRUE(Until([&] { return rp->GetState() == 42 && w.logic->_roundIndex - 5 == 2; }));
    w.Run(600);
    Shot("rushpot-review");
    ASSERT_TRUE(Until([&] { return rp->GetState() == 56; }));
    w.Run(300);
    Shot("rushpot-result");
    // 120 + 175 = 295 points, plus the 5000 bonus for the reached goal.
    EXPECT_EQ(rp->GetFinalTotal()->GetText(), L"5,295");
}

TEST_F(RushpotScreenshot, WrapUpFinalScoresAndStatistics) {
    const wchar_t* names[] = {L"bob@zarn.net", L"cara", L"dmitri", L"eve", L"fatima", L"gus"};
    for (int i = 0; i < 6; ++i)
        w.AddPlayer(names[i], 0, 800 + 150 * i);
    // The local player's score is kept in the roster and in the logic, so both are set to 1234;
    // likewise her 347 Rushpot points go into the logic's own total and the score table.
    w.app._roster.SetPoints(L"anna", 1234);
    w.app._roster.SetRating(L"anna", 1650);
    w.logic->_playerScore = 1234;
    w.logic->_rushpotPoints = 347;
    w.logic->_rushpotBonus = 5000;
    const int scores[] = {210, 150, 199, 90, 260, 45};
    w.logic->_rushpotScores[L"anna"] = {347, false};
    // Only eve, at index 3 with 90 points, gets the flag set to true, so the table holds both
    // kinds of entry.
    for (int i = 0; i < 6; ++i)
        w.logic->_rushpotScores[names[i]] = {scores[i], i == 3};
    w.logic->_awards.push_back({2, 7, 1});
    w.logic->_awards.push_back({5, 250000, 1});
    w.logic->ChangeState(ZarnLogic::RUSHPOT_WRAP_UP_STATE);
    w.Step();
    auto* s = w.ScriptAs<LogicRPWrapUp>();
    ASSERT_NE(s, nullptr);
    // State 5 alone is not enough: it must have been entered from state 4 and the rows must exist.
    ASSERT_TRUE(Until([&] { return s->GetState() == 5 && s->GetRowCount() > 0 && s->GetPrevState() == 4; }));
    // Accepts state 6 either as already entered or as still scheduled, so the wait also ends when
    // the change is only pending.
    ASSERT_TRUE(Until([&] { return s->GetNextState() == 6 || s->GetState() == 6; }));
    w.Run(800);
    Shot("rpwrapup-scores");
    ASSERT_TRUE(Until([&] { return s->GetState() == 14; }));
    w.Run(400);
    Shot("rpwrapup-stats");
}

TEST_F(RushpotScreenshot, SurveyQuestion) {
    // The state is set directly and the survey script launched by hand, so no game has to be
    // played first.
    w.logic->SetState(ZarnLogic::SURVEY_QUESTION_STATE);
    w.logic->LaunchSurveyQuestion(20, ZarnLogic::RESET_GAME_STATE);
    auto* s = w.ScriptAs<LogicSurveyQuestion>();
    ASSERT_NE(s, nullptr);
    // The question is delivered only once the script has reached state 3; state 9 then follows
    // with the question on hand.
    ASSERT_TRUE(Until([&] { return s->GetState() == 3; }));
    w.Deliver(
        gameworld::SurveyMessage(L"SQ1", L"Name something you would find in a garden shed", L"ann@zarn.net"));
    ASSERT_TRUE(Until([&] { return s->GetState() == 9; }));
    w.Run(1200);
    // The text is put into the input without Enter, so it stays there unsent. The short run
    // afterwards draws the frame that shows it.
    w.logic->GetAnswerInput()->SetText(L"a rusty rake");
    w.Run(100);
    Shot("survey");
}

} // namespace
