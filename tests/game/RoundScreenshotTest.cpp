// A play round and a score summary on the game screen as a player sees them, drawn headless
// (or in a window when ROUND_SHOT_X11 is set, under Xvfb) and saved as screenshots:
// round-intro.png and round-doubled.png (round 3's number and banner), round-answering.png
// (question, board with revealed answers, round score, countdown),
// round-strike.png (the strike mark), summary.png (score lists, team panels).
// ROUND_SHOT_DIR keeps the pictures somewhere to look at.
#include "tests/game/RoundRecorders.h"

#include "framework/cast/CastMemberTextImage.h"
#include "framework/gfx/Canvas.h"
#include "tests/support/ScreenShots.h"

using gameworld::GameWorld;
using gameworld::QuestionTopFirst;
using roundtest::Room;
using roundtest::RoundLogic;
using roundtest::Summary;

namespace {

fw::test::Options ShotOptions() { return shots::WindowOptions("ROUND_SHOT_X11"); }

void ExpectShot(GameWorld& w, const std::string& name) {
    const std::string path = shots::Path("ROUND_SHOT_DIR", "ROUND_SHOT_X11", name);
    ASSERT_TRUE(w.Shot(path));
    shots::ExpectSaved(path);
}

const std::vector<std::pair<std::string, int>> kFive = {
    {"SPOONS", 31}, {"BATTERIES", 22}, {"RUBBER BANDS", 17}, {"TAPE", 12}, {"PENS", 8}};

} // namespace

TEST(RoundScreenshot, ARoundInPlay) {
    GameWorld w{Room(false, ShotOptions())};
    w.UseLogic<RoundLogic>();
    ASSERT_TRUE(w.booted);
    for (const wchar_t* name : {L"anna", L"bob", L"cid"})
        w.AddPlayer(name, 0);
    w.app._roster.SetPoints(L"bob", 40);
    w.app._roster.SetPoints(L"cid", 12);
    w.logic->_round = 3;
    w.logic->_roundIndex = w.logic->_questionCount = 2;
    w.Deliver(QuestionTopFirst(kFive));
    w.logic->ChangeState(ZarnLogic::PLAY_ROUND_STATE);
    ASSERT_TRUE(w.RunUntil([&] { return (w.ScriptState() == 5); }));
    ExpectShot(w, "round-intro");
    ASSERT_TRUE(w.RunUntil([&] { return (w.ScriptState() == 9); }));
    ExpectShot(w, "round-doubled");
    ASSERT_TRUE(w.RunUntil([&] { return (w.ScriptState() == LogicRound::ANSWERING); }));
    w.Answer(L"spoons");
    ASSERT_TRUE(w.NextScript(LogicRound::ANSWERING));
    w.Answer(L"rubber bands");
    ASSERT_TRUE(w.NextScript(LogicRound::ANSWERING));
    w.Answer(L"forks");
    ASSERT_TRUE(w.RunUntil([&] { return (w.ScriptState() == 33); }));
    w.Run(300);
    ExpectShot(w, "round-strike");
    ASSERT_TRUE(w.NextScript(LogicRound::ANSWERING));
    w.logic->GetAnswerInput()->SetText(L"BATT");
    w.Run(1500);
    ExpectShot(w, "round-answering");
    EXPECT_EQ(w.logic->_topAnswerTexts[1]->GetText(), L"SPOONS");
    EXPECT_EQ(w.logic->_topAnswerTexts[3]->GetText(), L"RUBBER BANDS");
    EXPECT_EQ(w.ScriptAs<LogicRound>()->GetStrikes(), 1);
}

TEST(RoundScreenshot, ATeamSummary) {
    GameWorld w{Room(true, ShotOptions())};
    w.UseLogic<RoundLogic>();
    ASSERT_TRUE(w.booted);
    w.AddPlayer(L"anna", 0);
    w.AddPlayer(L"cid", 0);
    w.AddPlayer(L"bob", 1);
    w.AddPlayer(L"eve", 1);
    w.logic->_teamScores[0] = 40;
    w.logic->_teamScores[1] = 55;
    w.Deliver(QuestionTopFirst(kFive));
    // anna plays the round: the top answer, then three passes; the others' finds come as "ra".
    w.logic->ChangeState(ZarnLogic::PLAY_ROUND_STATE);
    ASSERT_TRUE(w.RunUntil([&] { return (w.ScriptState() == LogicRound::ANSWERING); }));
    w.Answer(L"spoons");
    ASSERT_TRUE(w.NextScript(LogicRound::ANSWERING));
    for (int pass = 0; pass < 3; ++pass) {
        w.PressPass();
        ASSERT_TRUE(w.NextScript(pass < 2 ? LogicRound::ANSWERING : LogicRound::END));
    }
    for (const auto& [name, answer] : std::vector<std::pair<std::wstring, std::wstring>>{
             {L"cid", L"A1"}, {L"cid", L"A3"}, {L"bob", L"A2"}, {L"eve", L"A1"}, {L"eve", L"A4"}})
        w.logic->ReceiveRightAnswer(name, L"Q1", answer);
    w.logic->ReceiveAllPlayersFinished({L"apf"});
    // The board fully revealed, the finders highlighted.
    ASSERT_TRUE(w.RunUntil([&] { return Summary(w) && Summary(w)->GetState() == 18; }, 400000));
    ExpectShot(w, "summary-board");
    // Both teams' averages on their panels.
    ASSERT_TRUE(w.RunUntil(
        [&] { return Summary(w)->GetState() == 28 && w.harness.LogContains(L"on team 1"); }, 400000));
    w.Run(600);
    ExpectShot(w, "summary");
    EXPECT_EQ(Summary(w)->GetAvgScoreText(0)->GetText(), L"39") << "(31 + 31 + 17) / 2";
    EXPECT_EQ(Summary(w)->GetAvgScoreText(1)->GetText(), L"32") << "(22 + 31 + 12) / 2";
    ASSERT_TRUE(w.RunUntil([&] { return w.logic->GetState() == ZarnLogic::FINISH_ROUND_STATE; }, 400000));
    EXPECT_EQ(w.logic->_teamScores[0], 79);
    EXPECT_EQ(w.logic->_teamScores[1], 87);
}
