// A whole game's question rounds on the fake clock: the server's "m", "q", "ra", "apf" and
// "ro" through the real dispatcher and handlers, the real play round and score summary for
// rounds 1 to 4, up to the Rushpot round.

#include "tests/game/RoundRecorders.h"

#include "shell/LobbyListener.h"

#include <gtest/gtest.h>

using gameworld::GameWorld;
using gameworld::QuestionTopFirst;
using roundtest::Room;
using roundtest::RoundLogic;
using roundtest::Summary;

namespace {

// Builds the server's question for a round. The ids Q1 to Q4 keep the rounds apart, and the three
// answers are worth 9, 20 and 31 points.
std::string Question(int round) {
    const std::wstring id = L"Q" + std::to_wstring(round);
    return Debug::WS2S(
        gameworld::QuestionMessage(id, 1, "name something in a kitchen drawer",
                                   {{L"A3", "PENS", 9}, {L"A2", "TAPE", 20}, {L"A1", "SPOONS", 31}}));
}

} // namespace

TEST(GameRounds, RoundsOneToFourWithTheirSummariesReachTheRushpot) {
    GameWorld w{Room(false)};
    w.UseLogic<RoundLogic>();
    ASSERT_TRUE(w.booted);
    w.AddPlayer(L"anna", 0);
    w.AddPlayer(L"bob", 0);
    auto receive = [&](const std::string& message) { w.app._listener.receivedLobbyGame(message); };
    w.Run(100);
    // A mode message of zeros begins a game at its start; the logic then waits for the first
    // question.
    receive("m~0~0~0~0~0~0~0~0~0~0~0");
    ASSERT_TRUE(w.RunUntil([&] { return w.logic->GetState() == ZarnLogic::WAIT_FOR_QUESTION_STATE; }, 5000));

    int expectedScore = 0;
    int bobScore = 0;
    for (int round = 1; round <= 4; ++round) {
        SCOPED_TRACE(round);
        // Rounds 1 and 2 count once, round 3 twice and round 4 three times. anna's 31 points a
        // round therefore add up to 31, 62, 124 and 217, and bob's 20 to 20, 40, 80 and 140.
        const int multiplier = round < 3 ? 1 : round - 1;
        receive(Question(round));
        ASSERT_TRUE(w.RunUntil([&] { return (w.ScriptState() == LogicRound::ANSWERING); }));
        EXPECT_EQ(w.logic->GetCurrentQuestion()->GetId(), L"Q" + std::to_wstring(round));
        // Sent hands over what was sent since its last call, so this throws away earlier messages
        // and the exact lists below start clean.
        w.Sent();
        // anna finds the top answer; bob, elsewhere, the second.
        w.Answer(L"spoons");
        // The message writes the name as "Bob", but the points must reach the roster's "bob".
        receive("ra~Bob~Q" + std::to_string(round) + "~A2");
        ASSERT_TRUE(w.NextScript(LogicRound::ANSWERING));
        expectedScore += 31 * multiplier;
        EXPECT_EQ(w.logic->_playerScore, expectedScore);
        // Then three passes end anna's round.
        for (int pass = 0; pass < 3; ++pass) {
            EXPECT_TRUE(w.logic->GetPassButton()->IsEnabled());
            w.PressPass();
            // The first two passes return to answering and the third leads to END.
            ASSERT_TRUE(w.NextScript(pass < 2 ? LogicRound::ANSWERING : LogicRound::END));
        }
        ASSERT_TRUE(w.RunUntil([&] { return w.logic->GetState() == ZarnLogic::ONE_CUE_STATE; }, 2000));
        const std::string q = "Q" + std::to_string(round);
        // One right answer with its id, then one message with a blank answer for each pass.
        EXPECT_EQ(w.Sent(), (std::vector<std::string>{"srac~" + q + "~A1", "srai~" + q + "~ ",
                                                      "srai~" + q + "~ ", "srai~" + q + "~ "}));

        receive("apf~");
        // The real summary plays out in full on the fake clock, hence the far larger limit than
        // for the other waits.
        ASSERT_TRUE(w.RunUntil([&] { return w.logic->GetState() == ZarnLogic::FINISH_ROUND_STATE; }, 400000));
        ASSERT_NE(Summary(w), nullptr) << "the real summary ran";
        EXPECT_EQ(w.Sent(), std::vector<std::string>{"rro~"});
        EXPECT_EQ(w.app._roster.GetPoints(L"anna"), expectedScore) << "awarded in the summary";
        bobScore += 20 * multiplier;
        EXPECT_EQ(w.app._roster.GetPoints(L"bob"), bobScore);
        receive("ro~0~0");
        // After round 4 the logic asks for no further question but goes on to the Rushpot, which
        // is checked after the loop.
        if (round < 4) {
            ASSERT_TRUE(
                w.RunUntil([&] { return w.logic->GetState() == ZarnLogic::WAIT_FOR_QUESTION_STATE; }, 3000));
        }
    }
    ASSERT_TRUE(w.RunUntil([&] { return w.logic->GetState() == ZarnLogic::RUSHPOT_STATE; }, 3000));
    // The counter has moved past the four question rounds by the time the Rushpot begins.
    EXPECT_EQ(w.logic->_round, 5);
    EXPECT_EQ(w.UnknownSounds(), 0) << "every voice-over of the rounds is in the sound table";
    EXPECT_TRUE(w.logic->GetPlayerRecordFlag(L"anna")) << "anna leads after round 4";
}
