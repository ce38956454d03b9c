// One whole game in the one test world, every frame compared as it is drawn with the same
// frame drawn in full by the reference drawing: the room's game screen, rounds 1 to 4 with
// their boards, answer field and clock, the summaries, the in-game menu with its fade and a
// page of the web window closed again, the Rushpot round, the wrap-up and the survey question.
#include "tests/support/GameWorld.h"

#include "game/LogicRPWrapUp.h"
#include "game/LogicRound.h"
#include "game/LogicRushpot.h"
#include "game/LogicSurveyQuestion.h"
#include "shell/WebWindow.h"

#include <typeinfo>

using gameworld::GameWorld;
using gameworld::QuestionMessage;

namespace {

// The drawing check is switched on once in SetUp and stays on, so the test body only has to drive
// the game through its screens and read the counters at the end.
class WholeGameDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(w.booted);
        w.AddPlayer(L"bob", -1);
        // Passed as a function rather than a finished string, so the description fits the moment
        // at which it is asked for.
        w.harness.CheckDrawing([this] { return Scene(); });
    }
    // The null check comes first because typeid on a dereferenced null pointer throws. For a
    // script that exists, typeid gives its actual class, spelled the way the compiler spells it.
    std::string Scene() const {
        LogicSubScript* s = w.Script();
        std::string name = s ? typeid(*s).name() : "no round script";
        return name + " state " + std::to_string(w.ScriptState()) + ", logic state " +
               std::to_string(w.LogicState()) + (step.empty() ? "" : ", " + step);
    }
    bool UntilLogic(int state, unsigned ms = 240000) {
        return w.RunUntil([&] { return w.LogicState() == state; }, ms);
    }
    // The type is checked along with the number because scripts number their states independently:
    // 16 is awaited in the wrap-up here, and the survey has a state 16 too.
    template <class T> bool UntilScript(int state, unsigned ms = 240000) {
        return w.RunUntil([&] { return w.ScriptAs<T>() && w.ScriptState() == state; }, ms);
    }

    GameWorld w;
    std::string step;
};

TEST_F(WholeGameDrawing, EveryFrameOfAWholeGameEqualsTheReference) {
    // Frames run before this point are subtracted at the end.
    const int before = w.harness.FramesRun();
    const char* const fruit[] = {"apple", "pear", "plum", "fig"};
    w.Deliver(L"m~2~0~0~0~0~0~0~0~0~0~0");
    ASSERT_TRUE(UntilLogic(ZarnLogic::WAIT_FOR_QUESTION_STATE, 5000));

    for (int round = 1; round <= 4; ++round) {
        SCOPED_TRACE(round);
        const std::string right = fruit[round - 1];
        w.Deliver(QuestionMessage(L"R" + std::to_wstring(round), "name a fruit",
                                  {{"kiwi", 10}, {"melon", 20}, {right, 40}}));
        ASSERT_TRUE(UntilScript<LogicRound>(20, 60000)) << "the question is up";
        w.Answer(L"kiwi");
        w.Run(1000);
        // One round is enough for the menu and the web window. The step text is set before the
        // frames it describes, and the 600 ms runs let the fade be drawn and compared frame by
        // frame.
        if (round == 2) {
            step = "the in-game menu";
            w.MainScript().ButtonClicked(100, 0);
            w.Run(600);
            EXPECT_NE(w.harness.CurrentCast()->GetDialog(), nullptr) << "the in-game menu is up";
            w.MainScript().DialogButtonClicked(100, 5, 0); // back to the game
            w.Run(600);
            step = "a page of the web window, closed again";
            w.MainScript().OpenPage(L"http://127.0.0.1:9/help.jsp");
            w.Run(150);
            w.MainScript().GetWebWindow()->ShowGameWindow();
            w.Run(300);
            // Cleared so that later scenes are not described as part of the web window.
            step.clear();
        }
        // With kiwi already given, melon and the round's own fruit fill the three places; in round
        // 2 that is pear.
        w.Answer(L"melon");
        w.Answer(Debug::S2WS(right)); // the board full: the round ends before its time
        ASSERT_TRUE(UntilLogic(ZarnLogic::ONE_CUE_STATE)) << "the play round is over";
        // Each message waits for the state before it: the first goes out when play is over, the
        // second when the summary is.
        w.Deliver(L"apf~");
        ASSERT_TRUE(UntilLogic(ZarnLogic::FINISH_ROUND_STATE)) << "the summary is over";
        w.Deliver(L"ro~0~0");
    }

    // All five questions are delivered before the Rushpot state is awaited.
    for (const wchar_t* q : {L"Q5", L"Q6", L"Q7", L"Q8", L"Q9"})
        w.Deliver(QuestionMessage(q, "name a pet", {{"fish", 20}, {"cat", 30}, {"dog", 50}}));
    ASSERT_TRUE(UntilLogic(ZarnLogic::RUSHPOT_STATE, 5000));
    LogicRushpot* rp = w.ScriptAs<LogicRushpot>();
    ASSERT_NE(rp, nullptr);
    // Emu and yak are on none of the boards, so the drawing after a wrong answer is compared as
    // well. Each answer waits for state 18.
    for (const wchar_t* text : {L"dog", L"cat", L"fish", L"dog", L"emu", L"cat", L"dog", L"yak", L"cat", L"fish"}) {
        ASSERT_TRUE(w.RunUntil([&] { return rp->GetState() == 18; }, 240000)) << Debug::WS2S(text);
        w.Answer(text);
    }
    ASSERT_TRUE(UntilLogic(ZarnLogic::WAIT_FOR_RUSHPOT_SCORES_STATE));
    // Sent only once the logic is waiting for the scores; the wrap-up script follows from them.
    w.Deliver(L"awd~2~7~1");
    w.Deliver(L"rps~2~anna~280~bob~F45");
    ASSERT_TRUE(UntilScript<LogicRPWrapUp>(16));
    w.Deliver(L"ro~0~0");
    ASSERT_TRUE(w.RunUntil([&] { return w.ScriptAs<LogicSurveyQuestion>() != nullptr; }, 20000));
    ASSERT_TRUE(UntilScript<LogicSurveyQuestion>(3, 10000));
    w.Deliver(L"sq~SQ1~name a tool~ann");
    ASSERT_TRUE(UntilScript<LogicSurveyQuestion>(9, 30000));
    w.Answer(L"rake");
    ASSERT_TRUE(UntilLogic(ZarnLogic::WAIT_FOR_QUESTION_STATE, 120000)) << "back to waiting for the next game";

    RecordProperty("frames_checked", w.harness.FramesDrawChecked());
    // Without this, no mismatches could simply mean that frames were skipped: each frame run since
    // the start must have been compared.
    EXPECT_EQ(w.harness.FramesDrawChecked(), w.harness.FramesRun() - before);
    EXPECT_EQ(w.harness.DrawingMismatchCount(), 0);
    // ADD_FAILURE does not stop the test, so every recorded mismatch is listed with its own text.
    for (const std::string& m : w.harness.DrawingMismatches())
        ADD_FAILURE() << m;
}

} // namespace
