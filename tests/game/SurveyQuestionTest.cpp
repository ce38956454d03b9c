// The survey question between games with the real game logic on the fake clock: waiting for a
// question, the answer, the countdown text and the end.
#include "tests/support/GameWorld.h"

#include "framework/cast/CastMemberTextImage.h"
#include "game/LogicSurveyQuestion.h"

using gameworld::GameWorld;

namespace {

// The minutes appear from 60 up; below that the text starts with the colon. The seconds keep two
// digits in both forms: 74 is 1 * 60 + 14 and gives 1:14, 60 gives 1:00, and 5 gives :05.
TEST(SurveyCountdownText, MinutesFromSixtySeconds) {
    EXPECT_EQ(LogicSurveyQuestion::CountdownText(19), L"Next game begins in :19 seconds...");
    EXPECT_EQ(LogicSurveyQuestion::CountdownText(74), L"Next game begins in 1:14 seconds...");
    EXPECT_EQ(LogicSurveyQuestion::CountdownText(60), L"Next game begins in 1:00 seconds...");
    EXPECT_EQ(LogicSurveyQuestion::CountdownText(5), L"Next game begins in :05 seconds...");
}

// The fixture keeps the place of the question area from before any survey, since a survey moves it
// and has to put it back. A test starts the script with Launch, then feeds it with AskQuestion.
class SurveyQuestionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the tests can use w.logic
        // without asking again.
        ASSERT_TRUE(w.booted);
        savedY = w.logic->_questionPos.y;
        savedTop = w.logic->_questionY;
    }
    // The owner is put into the survey state before the script starts. A negative number of
    // seconds starts a survey without a countdown.
    LogicSurveyQuestion* Launch(int seconds) {
        w.logic->SetState(ZarnLogic::SURVEY_QUESTION_STATE);
        w.logic->LaunchSurveyQuestion(seconds, ZarnLogic::RESET_GAME_STATE);
        return w.ScriptAs<LogicSurveyQuestion>();
    }
    // Waits for the request, answers it with a question and runs to the answering state.
    void AskQuestion(LogicSurveyQuestion* s, const std::wstring& id, const std::wstring& author) {
        // The question is delivered only once the script has reached state 3. An ASSERT returns
        // from the function it stands in, which is why this helper returns void; a failure ends
        // the helper, not the test that called it.
        ASSERT_TRUE(w.RunUntil([&] { return s->GetState() == 3; }, 5000));
        w.Deliver(gameworld::SurveyMessage(id, L"name a thing in a garden shed", author));
        ASSERT_TRUE(w.RunUntil([&] { return s->GetState() == 9; }, 60000));
        w.Step();
    }
    GameWorld w;
    int savedY = 0;
    int savedTop = 0;
};

TEST_F(SurveyQuestionTest, FirstTickShowsOneSecondLessAndTheRoundOverGivesTwentySeven) {
    LogicSurveyQuestion* s = Launch(20);
    ASSERT_NE(s, nullptr);
    AskQuestion(s, L"SQ1", L"ann");
    ASSERT_NE(s->GetCountdownText(), nullptr);
    EXPECT_EQ(s->GetCountdownText()->GetText(), L"Next game begins in :19 seconds...");
    EXPECT_EQ(s->GetAuthor()->GetText(), L"Submitted by: ANN");
    EXPECT_EQ(w.logic->GetCurrentQuestionId(), L"SQ1");

    w.Run(3000);
    EXPECT_EQ(s->GetSecondsLeft(), 16) << "one step a second";
    // The time given here is 27, and its first step is taken at once: the text reads :26 before
    // another frame has run.
    w.Deliver(L"ro~10~20");
    EXPECT_EQ(s->GetCountdownText()->GetText(), L"Next game begins in :26 seconds...");
    w.Run(500);
    EXPECT_EQ(s->GetSecondsLeft(), 26) << "the next step comes a second after the new time";
    // Now 1100 ms after the message, exactly one step has passed: 26 becomes 25.
    w.Run(600);
    EXPECT_EQ(s->GetSecondsLeft(), 25);
}

TEST_F(SurveyQuestionTest, MinutesInTheFirstTickAndNoCountdownWithoutSeconds) {
    LogicSurveyQuestion* s = Launch(75);
    AskQuestion(s, L"SQ2", L"");
    EXPECT_EQ(s->GetCountdownText()->GetText(), L"Next game begins in 1:14 seconds...");
    EXPECT_EQ(s->GetAuthor()->GetState(), 100) << "an empty author hides the line";

    LogicSurveyQuestion* quiet = Launch(-1);
    // Started with -1, the survey ignores a later time as well: the seconds stay at -1 and no text
    // is created.
    quiet->SetSecondsLeft(27);
    EXPECT_EQ(quiet->GetSecondsLeft(), -1);
    EXPECT_EQ(quiet->GetCountdownText(), nullptr);
}

TEST_F(SurveyQuestionTest, AnotherQuestionWithNineSecondsLeftTheWaitWithEight) {
    LogicSurveyQuestion* s = Launch(40);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(w.logic->_questionPos.y, savedY + 50);
    EXPECT_EQ(w.logic->_questionY, savedTop + 50);
    AskQuestion(s, L"SQ3", L"ann");
    // Takes the first request off the record, so the list compared below holds just the answer and
    // the second request.
    w.Sent();
    w.Answer(L"rake");
    ASSERT_TRUE(w.RunUntil([&] { return s->GetState() == 11; }, 10000));
    // Setting 10 leaves 9 after the immediate step, which is still enough for another question:
    // the script returns to state 3. Setting 9 further down leaves 8 and leads to state 13
    // instead.
    s->SetSecondsLeft(10);
    ASSERT_TRUE(w.RunUntil([&] { return s->GetState() == 3; }, 5000));
    EXPECT_EQ(s->GetSecondsLeft(), 9);
    EXPECT_EQ(w.Played(L"VO_SURVEY_ANOTHER"), 1);
    EXPECT_TRUE(s->IsInputShown());
    EXPECT_EQ(w.Sent(), (std::vector<std::string>{"ssa~SQ3~RAKE", "rsq~"}));

    // The next question keeps the field; with 8 s left after the answer the field goes.
    AskQuestion(s, L"SQ4", L"bo");
    w.Answer(L"hose");
    ASSERT_TRUE(w.RunUntil([&] { return s->GetState() == 11; }, 10000));
    s->SetSecondsLeft(9);
    ASSERT_TRUE(w.RunUntil([&] { return s->GetState() == 13; }, 5000));
    // Still 1, the count from the first answer: the voice is not played again when no further
    // question follows.
    EXPECT_EQ(w.Played(L"VO_SURVEY_ANOTHER"), 1);
    EXPECT_FALSE(s->IsInputShown());

    // The time runs out: one step a second, then the game is announced and the owner resets.
    const int left = s->GetSecondsLeft();
    // Two seconds must take off exactly two; a second timer running beside the first would take
    // off more.
    w.Run(2000);
    EXPECT_EQ(s->GetSecondsLeft(), left - 2) << "one source of steps";
    ASSERT_TRUE(w.RunUntil([&] { return w.logic->GetState() == ZarnLogic::NEW_GAME_STATE; }, 30000));
    EXPECT_EQ(w.Played(L"VO_GAMEBEGINAFTERSURVEY"), 1);
    EXPECT_FALSE(w.logic->_surveyActive);
    EXPECT_EQ(w.logic->_questionPos.y, savedY) << "restored at the end";
    EXPECT_EQ(w.logic->_questionY, savedTop);
}

TEST_F(SurveyQuestionTest, NoQuestionWithinTwentySecondsEndsTheSurvey) {
    LogicSurveyQuestion* s = Launch(20);
    ASSERT_TRUE(w.RunUntil([&] { return s->GetState() == 14; }, 30000));
    EXPECT_EQ(w.Sent(), std::vector<std::string>{"rsq~"});
    ASSERT_TRUE(w.RunUntil([&] { return s->GetState() == 16; }, 20000));
    // No question came, so there was no answer to acknowledge, yet the game is still announced.
    EXPECT_EQ(w.Played(L"VO_OKAYYOUREIN"), 0);
    EXPECT_EQ(w.Played(L"VO_GAMEBEGINAFTERSURVEY"), 1);
    EXPECT_EQ(w.logic->_questionPos.y, savedY);

    // Replaced before its end, the script still puts the question area back.
    Launch(20);
    // The shift is 50 and not 100, because the first survey had already undone its own.
    EXPECT_EQ(w.logic->_questionY, savedTop + 50);
    // A null script removes the survey in the middle of its run, so putting the area back cannot
    // depend on reaching the closing states.
    w.logic->StartSubScript(nullptr);
    EXPECT_EQ(w.logic->_questionPos.y, savedY);
    EXPECT_EQ(w.logic->_questionY, savedTop);
}

} // namespace
