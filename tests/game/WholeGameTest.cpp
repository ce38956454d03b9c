// One whole game on the fake clock, the server's messages going through the real dispatcher to
// the real handlers and every real round script: rounds 1 to 4 with their summaries, the
// Rushpot round, the wrap-up, the survey question, and back to waiting for the next game.
#include "tests/support/GameWorld.h"

#include "game/LogicRPWrapUp.h"
#include "game/LogicRound.h"
#include "game/LogicRushpot.h"
#include "game/LogicScoreSummary.h"
#include "game/LogicSurveyQuestion.h"
#include "shell/LobbyListener.h"

#include <algorithm>

using gameworld::GameWorld;

namespace {

// Only the frame time is changed; the other options keep the harness's defaults.
fw::test::Options SlowFrames() {
    fw::test::Options o;
    o.frameMs = 56;
    return o;
}

// Keeps one growing list of the client's messages for the whole game. Sent() searches that list
// and not the world itself, so Collect() has to run before each check.
class WholeGameFakeClock : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running on a world that did not boot.
        ASSERT_TRUE(w.booted);
        w.AddPlayer(L"bob", 0);
    }
    void Receive(const std::wstring& message) { w.app._listener.receivedLobbyGame(Debug::WS2S(message)); }
    // The limit is in milliseconds; false means the state was not reached in time.
    bool UntilLogic(int state, unsigned ms = 240000) {
        return w.RunUntil([&] { return w.logic->GetState() == state; }, ms);
    }
    // The script's type is checked before its state, because a bare number such as 3 or 9 could
    // belong to another script.
    template <class T> bool UntilScript(int state, unsigned ms = 240000) {
        return w.RunUntil([&] { return w.ScriptAs<T>() && w.ScriptState() == state; }, ms);
    }
    bool Sent(const std::string& prefix) {
        for (const std::string& m : sent)
            if (m.compare(0, prefix.size(), prefix) == 0)
                return true;
        return false;
    }
    void Collect() {
        for (const std::string& m : w.Sent())
            sent.push_back(m);
    }

    // Frames of 56 ms, as on a loaded machine: the whole game in fewer frames.
    GameWorld w{{SlowFrames(), 1, true, 0}};
    std::vector<std::string> sent;
    std::vector<std::string> scripts;
};

TEST_F(WholeGameFakeClock, FourRoundsRushpotWrapUpSurveyAndTheNextGame) {
    const char* const fruit[] = {"apple", "pear", "plum", "fig"};
    Receive(L"m~2~0~0~0~0~0~0~0~0~0~0");
    ASSERT_TRUE(UntilLogic(ZarnLogic::WAIT_FOR_QUESTION_STATE, 5000));

    for (int round = 1; round <= 4; ++round) {
        SCOPED_TRACE(round);
        // Each round has its own right answer, always the one worth 40 beside 10 and 20.
        const std::string right = fruit[round - 1];
        Receive(gameworld::QuestionMessage(L"R" + std::to_wstring(round), "name a fruit",
                                             {{"kiwi", 10}, {"melon", 20}, {right, 40}}));
        ASSERT_TRUE(UntilScript<LogicRound>(20, 60000)) << "the question is up";
        w.Answer(Debug::S2WS(right));
        ASSERT_TRUE(UntilLogic(ZarnLogic::ONE_CUE_STATE)) << "the play round is over";
        Receive(L"apf~");
        // The summary script may already be running once the message is handled; only otherwise
        // are frames run to reach it.
        ASSERT_TRUE(w.ScriptAs<LogicScoreSummary>() != nullptr || UntilLogic(ZarnLogic::SCORE_SUMMARY_STATE));
        ASSERT_TRUE(UntilLogic(ZarnLogic::FINISH_ROUND_STATE)) << "the summary is over";
        Collect();
        Receive(L"ro~0~0");
    }
    // The 40-point answer counts once in rounds 1 and 2, twice in round 3 and three times in round
    // 4: 280 in all.
    EXPECT_EQ(w.app._roster.GetPoints(L"anna"), 40 + 40 + 80 + 120);
    EXPECT_TRUE(Sent("srac~R4~"));

    // The five Rushpot questions; answers on both panels.
    for (const wchar_t* q : {L"Q5", L"Q6", L"Q7", L"Q8", L"Q9"})
        Receive(gameworld::QuestionMessage(q, "name a pet", {{"fish", 20}, {"cat", 30}, {"dog", 50}}));
    // All five questions are handed over before the wait, with no frame run between them.
    ASSERT_TRUE(UntilLogic(ZarnLogic::RUSHPOT_STATE, 5000));
    // The pointer is fetched once and used for all ten answers, so it relies on one script object
    // lasting the whole Rushpot round.
    LogicRushpot* rp = w.ScriptAs<LogicRushpot>();
    ASSERT_NE(rp, nullptr);
    for (const wchar_t* text : {L"dog", L"cat", L"fish", L"dog", L"emu", L"cat", L"dog", L"yak", L"cat", L"fish"}) {
        ASSERT_TRUE(w.RunUntil([&] { return rp->GetState() == 18; }, 240000)) << Debug::WS2S(text);
        w.Answer(text);
        // One frame lets the script act on the answer; otherwise the next wait could be met by the
        // same state 18 still standing.
        w.Step();
    }
    ASSERT_TRUE(UntilLogic(ZarnLogic::WAIT_FOR_RUSHPOT_SCORES_STATE));
    // "emu" and "yak" are on no answer list and add 0; the other eight answers make 280.
    EXPECT_EQ(w.logic->_rushpotPoints, 50 + 30 + 20 + 50 + 0 + 30 + 50 + 0 + 30 + 20);
    EXPECT_EQ(w.logic->_rushpotBonus, 5000);
    Collect();
    // Right and wrong answers have different prefixes, and each of the ten must be reported once.
    // The "Q" leaves out the earlier rounds, whose ids start with "R".
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                            [](const std::string& m) { return m.rfind("srac~Q", 0) == 0 || m.rfind("srai~Q", 0) == 0; }),
              10);

    Receive(L"awd~2~7~1");
    Receive(L"rps~2~anna~280~bob~F45");
    ASSERT_TRUE(UntilScript<LogicRPWrapUp>(16));
    // 280 from the four rounds, 280 from the Rushpot round and the bonus of 5000 make 5560.
    EXPECT_EQ(w.app._roster.GetPoints(L"anna"), 280 + 280 + 5000);
    EXPECT_EQ(w.Played(L"VO_AWARD2_2"), 1);
    Collect();
    EXPECT_TRUE(Sent("rro~"));

    // The round-over closes the game; the survey runs between games.
    Receive(L"ro~0~0");
    ASSERT_TRUE(w.RunUntil([&] { return w.ScriptAs<LogicSurveyQuestion>() != nullptr; }, 20000));
    EXPECT_EQ(w.logic->GetState(), ZarnLogic::SURVEY_QUESTION_STATE);
    EXPECT_TRUE(w.logic->_questionSlots.empty());
    // The question is delivered only once the script has reached state 3, and the answer only at
    // state 9.
    ASSERT_TRUE(UntilScript<LogicSurveyQuestion>(3, 10000));
    Receive(L"sq~SQ1~name a tool~ann");
    ASSERT_TRUE(UntilScript<LogicSurveyQuestion>(9, 30000));
    w.Answer(L"rake");
    ASSERT_TRUE(UntilLogic(ZarnLogic::WAIT_FOR_QUESTION_STATE, 120000)) << "back to waiting for the next game";
    Collect();
    // The answer typed as "rake" goes out in capitals, under the id the question came with.
    EXPECT_TRUE(Sent("ssa~SQ1~RAKE"));
    // The round, the score and the roster points must all be reset, or the next game would start
    // with this one's totals.
    EXPECT_EQ(w.logic->_round, 1);
    EXPECT_EQ(w.logic->_playerScore, 0);
    EXPECT_EQ(w.app._roster.GetPoints(L"anna"), 0);
    EXPECT_FALSE(w.logic->_surveyActive);
}

} // namespace
