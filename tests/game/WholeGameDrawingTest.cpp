// One whole game drawn frame by frame through the harness, every frame compared with the same
// frame drawn in full by the reference drawing: the rounds with their boards, answer field and
// clock, the summaries, the in-game menu and a page of the web window closed again, the
// Rushpot round, the wrap-up and the survey question.
#include "tests/game/RoundScriptWorld.h"

#include "game/LogicRPWrapUp.h"
#include "game/LogicRound.h"
#include "game/LogicRushpot.h"
#include "game/LogicScoreSummary.h"
#include "game/LogicSurveyQuestion.h"
#include "shell/WebWindow.h"

#include <typeinfo>

using scriptworld::ScriptWorld;

namespace {

class WholeGameDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(w.booted);
        // The main script stays where it is; the logic runs from its frame.
        w.app._script->ChangeStateLock(true);
        w.Connect();
        w.AddPlayer(L"bob", 0);
        w.harness.CheckDrawing([this] { return Scene(); });
    }
    std::string Scene() const {
        LogicSubScript* s = w.Script();
        std::string name = s ? typeid(*s).name() : "no round script";
        return name + " state " + std::to_string(w.ScriptState()) + ", logic state " +
               std::to_string(w.logic->GetState()) + (step.empty() ? "" : ", " + step);
    }
    void Receive(const std::wstring& message) { w.app._listener.receivedLobbyGame(Debug::WS2S(message)); }
    // Frames through the harness until done, for at most ms of game time.
    bool Until(const std::function<bool()>& done, unsigned ms = 240000) {
        return w.harness.RunUntil(done, static_cast<int>(ms / 28) + 1);
    }
    bool UntilLogic(int state, unsigned ms = 240000) {
        return Until([&] { return w.logic->GetState() == state; }, ms);
    }
    template <class T> bool UntilScript(int state, unsigned ms = 240000) {
        return Until([&] { return w.ScriptAs<T>() && w.ScriptState() == state; }, ms);
    }

    ScriptWorld w;
    std::string step;
};

TEST_F(WholeGameDrawing, EveryFrameOfAWholeGameEqualsTheReference) {
    const char* const fruit[] = {"apple", "pear", "plum", "fig"};
    Receive(L"m~2~0~0~0~0~0~0~0~0~0~0");
    ASSERT_TRUE(UntilLogic(ZarnLogic::WAIT_FOR_QUESTION_STATE, 5000));

    for (int round = 1; round <= 4; ++round) {
        SCOPED_TRACE(round);
        const std::string right = fruit[round - 1];
        Receive(ScriptWorld::QuestionMessage(L"R" + std::to_wstring(round), "name a fruit",
                                             {{"kiwi", 10}, {"melon", 20}, {right, 40}}));
        ASSERT_TRUE(UntilScript<LogicRound>(20, 60000)) << "the question is up";
        w.Submit(L"kiwi");
        w.harness.Step(40);
        if (round == 2) {
            step = "the in-game menu";
            w.app._script->ButtonClicked(100, 0);
            w.harness.Step(20);
            EXPECT_NE(w.cast->GetDialog(), nullptr) << "the in-game menu is up";
            w.app._script->DialogButtonClicked(100, 5, 0); // back to the game
            w.harness.Step(20);
            step = "a page of the web window, closed again";
            w.app._script->OpenPage(L"http://127.0.0.1:9/help.jsp");
            w.harness.Step(5);
            w.app._script->GetWebWindow()->ShowGameWindow();
            w.harness.Step(10);
            step.clear();
        }
        w.Submit(Debug::S2WS(right));
        ASSERT_TRUE(UntilLogic(ZarnLogic::ONE_CUE_STATE)) << "the play round is over";
        Receive(L"apf~");
        ASSERT_TRUE(UntilLogic(ZarnLogic::FINISH_ROUND_STATE)) << "the summary is over";
        Receive(L"ro~0~0");
    }

    for (const wchar_t* q : {L"Q5", L"Q6", L"Q7", L"Q8", L"Q9"})
        Receive(ScriptWorld::QuestionMessage(q, "name a pet", {{"fish", 20}, {"cat", 30}, {"dog", 50}}));
    ASSERT_TRUE(UntilLogic(ZarnLogic::RUSHPOT_STATE, 5000));
    LogicRushpot* rp = w.ScriptAs<LogicRushpot>();
    ASSERT_NE(rp, nullptr);
    for (const wchar_t* text : {L"dog", L"cat", L"fish", L"dog", L"emu", L"cat", L"dog", L"yak", L"cat", L"fish"}) {
        ASSERT_TRUE(Until([&] { return rp->GetState() == 18; })) << Debug::WS2S(text);
        w.Submit(text);
        w.harness.Step();
    }
    ASSERT_TRUE(UntilLogic(ZarnLogic::WAIT_FOR_RUSHPOT_SCORES_STATE));
    Receive(L"awd~2~7~1");
    Receive(L"rps~2~anna~280~bob~F45");
    ASSERT_TRUE(UntilScript<LogicRPWrapUp>(16));
    Receive(L"ro~0~0");
    ASSERT_TRUE(Until([&] { return w.ScriptAs<LogicSurveyQuestion>() != nullptr; }, 20000));
    ASSERT_TRUE(UntilScript<LogicSurveyQuestion>(3, 10000));
    Receive(L"sq~SQ1~name a tool~ann");
    ASSERT_TRUE(UntilScript<LogicSurveyQuestion>(9, 30000));
    w.Submit(L"rake");
    ASSERT_TRUE(UntilLogic(ZarnLogic::WAIT_FOR_QUESTION_STATE, 120000)) << "back to waiting for the next game";

    EXPECT_EQ(w.harness.FramesDrawChecked(), w.harness.FramesRun());
    EXPECT_GT(w.harness.FramesDrawChecked(), 1000);
    EXPECT_EQ(w.harness.DrawingMismatchCount(), 0);
    for (const std::string& m : w.harness.DrawingMismatches())
        ADD_FAILURE() << m;
}

} // namespace
