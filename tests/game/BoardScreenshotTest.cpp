// The whole board in play, drawn headless (or in a window when BOARD_SHOT_X11 is set, under
// Xvfb) and saved as a screenshot: the question, seven answer boxes with three revealed,
// the countdown, the answer field and its buttons, the name label and the round score.
// BOARD_SHOT_DIR keeps the picture somewhere to look at.
#include "tests/game/BoardRecorders.h"

#include "framework/cast/CastMemberButton.h"
#include "framework/cast/CastMemberTextImage.h"
#include "framework/gfx/Canvas.h"
#include "game/AnswerBoxImage.h"
#include "game/CastMemberCountdownTimer.h"
#include "game/CastMemberNameLabel.h"
#include "game/CastMemberRoundScore.h"
#include "game/QuestionRecord.h"
#include "tests/support/ScreenShots.h"

using gameworld::GameWorld;
using boardtest::RecordingLogic;
using boardtest::Recorder;

namespace {

int Define(const CastMemberImage* m, const wchar_t* key) {
    return m->AnimConfig()->Value(L"Defines", key, L"NoDefault").AsInt();
}

// What the play round's reveal does to one board position.
void Reveal(ZarnLogic& l, int p, const std::wstring& text, int points) {
    CastMemberImage* box = l._topAnswerBoxes[p];
    box->ChangeState(Define(box, L"REVEAL_STATE"));
    CastMemberTextImage* t = l._topAnswerTexts[p];
    t->StartAnimation(0);
    t->SetText(text);
    t->_textMark = 2;
    t->Move(box->GetX() + Define(t, L"POS_OFFSETX"), box->GetY() + Define(t, L"POS_OFFSETY"), true);
    CastMemberTextImage* n = l._topAnswerPoints[p];
    n->StartAnimation(0);
    n->SetTextNumber(points, false);
    n->Move(box->GetX() + Define(n, L"POS_OFFSETX"), box->GetY() + Define(n, L"POS_OFFSETY"), true);
}

fw::test::Options ShotOptions() { return shots::WindowOptions("BOARD_SHOT_X11"); }

} // namespace

TEST(BoardScreenshot, FullBoardInPlay) {
    GameWorld b{{ShotOptions(), 1, true, 0}};
    ASSERT_TRUE(b.booted);
    b.harness.CurrentCast()->SetBackground(L"img_gamebackground");
    b.AddPlayer(L"anna@zarn.net", 1);
    ZarnLogic* logic = b.UseLogic<RecordingLogic>(false);
    logic->InitQuestionWordLayout();
    logic->InitAnims();

    auto* q = new QuestionRecord();
    for (const wchar_t* w :
         {L"NAME", L"SOMETHING", L"YOU", L"MIGHT", L"FIND", L"IN", L"A", L"MESSY", L"KITCHEN", L"DRAWER"})
        q->_words.push_back(w);
    logic->_questionSlots.push_back(q);
    logic->_currentQuestion = q;

    // "Top answers on the board", then down below the question with the outline and blank 8.
    for (int i = 1; i <= 7; ++i)
        logic->_topAnswerBoxes[i]->StartAnimation(0);
    b.Step(40);
    for (int i = 1; i <= 7; ++i)
        logic->_topAnswerBoxes[i]->ChangeState(Define(logic->_topAnswerBoxes[i], L"MOVE_DOWN_STATE"));
    logic->_topAnswerOutline->StartAnimation(0);
    CastMemberImage* blank = logic->_topAnswerBlanks[8];
    blank->StartAnimation(0);
    blank->Move(Define(blank, L"POS8X"), Define(blank, L"POS8Y"), true);

    CastMemberNameLabel* label = new CastMemberNameLabel(
        b.app._script, L"anna@zarn.net", L"cfg/animations/playernameback.cfg", nullptr, nullptr);
    label->Debug::SetName(L"PlayerNameLabel");
    label->StartAnimation(0);
    label->SetTeamColor();
    b.Step(30);

    // The question, word by word.
    logic->ShowQuestionWords();
    for (int i = 1; i <= q->GetWordCount(); ++i) {
        logic->PlaceQuestionWords(i);
        b.Run(static_cast<unsigned>(logic->GetQuestionWordRate()));
    }
    // The clock, the answer field and its buttons.
    logic->_countdown->Start(15);
    logic->_countdown->StartAnimation(0);
    logic->_answerBox->StartAnimation(0);
    logic->_submitButton->StartAnimation(1);
    logic->_noAnswerButton->StartAnimation(1);
    b.Step(25);
    if (logic->_countdown->GetState() == 0)
        logic->_countdown->StartCountdown();

    // Three right answers so far, counted into the round score.
    CastMemberRoundScore* score =
        new CastMemberRoundScore(b.app._script, L"cfg/animations/roundscore.cfg", nullptr, nullptr);
    score->Debug::SetName(L"RoundScore");
    score->SetScore(0);
    score->StartAnimation(0);
    label->MoveOver(0);
    b.Step(20);
    Reveal(*logic, 1, L"SPOONS", 31);
    Reveal(*logic, 3, L"BATTERIES", 17);
    Reveal(*logic, 6, L"RUBBER BANDS", 6);
    score->AddPoints(54, 1);
    b.Step(110);

    ASSERT_TRUE(b.harness.RunUntil([&] { return score->GetState() == 22; }, 200));
    b.Step(10);
    EXPECT_EQ(score->GetScore(), 54);
    EXPECT_GT(logic->_countdown->GetSecondsLeft(), 5);

    AnimationManager::Instance()->Flip();
    const std::string path = shots::Path("BOARD_SHOT_DIR", "BOARD_SHOT_X11", "board");
    ASSERT_TRUE(b.harness.Screenshot(path));
    ASSERT_NO_FATAL_FAILURE(shots::ExpectSaved(path));

    // The board is drawn where it should be: the outline's gold rim, a revealed box's face.
    Canvas* screen = AnimationManager::Instance()->GetScreenCanvas();
    ASSERT_NE(screen, nullptr);
    const Color rim = screen->GetPixel(12, 300);
    EXPECT_GT(rim.r, 120) << "the outline's rim";
    const CastMemberImage* revealed = logic->_topAnswerBoxes[3];
    const Color face = screen->GetPixel(revealed->GetX() + 150, revealed->GetY() + 6);
    EXPECT_GT(face.r + face.g + face.b, 500) << "an opened box is light";

    label->DeleteText();
    Cast::SafeDelete(label);
    score->DeleteDigits();
    Cast::SafeDelete(score);
}
