// The play round's board as the server's messages build it: the blank boxes in the places a
// question has no answer for (also when the board is built for a player who joined during the
// summary), a practice player's round, and a full board.

#include "tests/support/GamePlay.h"

#include "framework/cast/CastMemberImage.h"
#include "framework/config/ConfigFile.h"

#include <string>
#include <vector>

using gameworld::GameWorld;

namespace {

std::wstring Question(const std::wstring& id, int answers) {
    static const char* const keys[] = {"SPOONS", "TAPE", "PENS", "KEYS", "STRING", "GLUE", "MATCHES"};
    std::vector<gameworld::Answer> a;
    for (int i = answers - 1; i >= 0; --i)
        a.push_back({keys[i], 40 - 5 * i});
    return gameworld::QuestionMessage(id, "name something in a kitchen drawer", a);
}

int DefineOf(CastMemberImage* member, const std::wstring& key) {
    return static_cast<int>(member->AnimConfig()->Value(L"Defines", key, L"NoDefault").AsDouble());
}

struct Board {
    const char* name;
    int answers;
    // The client came in while the server showed the round's summary.
    bool joinedInSummary;
};

class BlankBoxesTest : public ::testing::TestWithParam<Board> {};

TEST_P(BlankBoxesTest, StandInThePlacesWithoutAnAnswer) {
    const Board& b = GetParam();
    fw::test::Options frames;
    frames.frameMs = 100;
    GameWorld w{{frames, 1, true, 0}};
    ASSERT_TRUE(w.booted);
    if (b.joinedInSummary) {
        // Round 1's summary under way: the summary builds the board itself from the question.
        w.Run(100);
        w.Deliver(L"m~2~1~0~0~0~0~0~0~0~0~0");
        w.Run(1000);
        w.Deliver(Question(L"Q1", b.answers));
        ASSERT_TRUE(w.RunUntil(
            [&] {
                auto* s = w.ScriptAs<LogicScoreSummary>();
                return s && s->GetPlayMode() == 2 && s->GetState() >= 8;
            },
            60000));
    } else {
        ASSERT_TRUE(gameworld::StartGame(w));
        ASSERT_TRUE(gameworld::AskQuestion(w, Question(L"Q1", b.answers)));
    }
    w.Run(1000);
    ZarnLogic* logic = w.Logic();
    for (int p = 1; p <= 7; ++p) {
        SCOPED_TRACE(p);
        CastMemberImage* box = logic->_topAnswerBoxes[p];
        EXPECT_EQ(box->IsVisible(), p <= b.answers);
        if (p <= b.answers) {
            EXPECT_EQ(box->GetState(), DefineOf(box, L"MOVE_DOWN_STATE"));
        }
    }
    for (int p = 2; p <= 8; ++p) {
        SCOPED_TRACE(p);
        CastMemberImage* blank = logic->_topAnswerBlanks[p];
        EXPECT_EQ(blank->IsVisible(), p > b.answers);
        if (p > b.answers && p >= 4) {
            EXPECT_EQ(blank->GetX(), DefineOf(blank, L"POS" + std::to_wstring(p) + L"X"));
            EXPECT_EQ(blank->GetY(), DefineOf(blank, L"POS" + std::to_wstring(p) + L"Y"));
        }
    }
    EXPECT_TRUE(logic->_topAnswerOutline->IsVisible());
}

INSTANTIATE_TEST_SUITE_P(Round, BlankBoxesTest,
                         ::testing::Values(Board{"ThreeAnswers", 3, false}, Board{"FiveAnswers", 5, false},
                                           Board{"SevenAnswers", 7, false},
                                           Board{"ThreeAnswersJoinedInTheSummary", 3, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A player who joins round 4 late plays it in practice: no leading or behind voice, and a
// right answer is shown but scores nothing.
TEST(RoundBoard, APracticeRoundScoresNothingAndRoundFourSaysNothingOfTheLead) {
    fw::test::Options frames;
    frames.frameMs = 100;
    GameWorld w{{frames, 1, true, 0}};
    ASSERT_TRUE(w.booted);
    w.AddPlayer(L"bob", 0, 120);
    w.Run(100);
    w.Deliver(L"m~5~0~99~0~0~0~0~0~0~0~0");
    ASSERT_TRUE(w.RunUntil([&] { return w.LogicState() == ZarnLogic::WAIT_FOR_QUESTION_STATE; }, 10000));
    ASSERT_TRUE(w.Logic()->_practiceMode);
    ASSERT_EQ(w.Logic()->_round, 4);
    ASSERT_TRUE(gameworld::AskQuestion(w, Question(L"Q4", 3)));
    for (const wchar_t* voice : {L"VO_ROUND4_AHEAD", L"VO_ROUND4_BEHIND", L"VO_RED_LEADING", L"VO_BLUE_LEADING"})
        EXPECT_EQ(w.Played(voice), 0) << Debug::WS2S(voice);

    ASSERT_TRUE(gameworld::AnswerAndWait(w, L"spoons"));
    EXPECT_EQ(w.Logic()->_topAnswerTexts[1]->_textMark, 2) << "shown on the board";
    EXPECT_EQ(w.Logic()->_playerScore, 0);
    EXPECT_EQ(w.app._roster.GetPoints(L"anna"), 0);
}

// Every answer found: the round score and the name label leave the board with the round.
TEST(RoundBoard, AFullBoardTakesTheRoundScoreAndTheNameLabelOff) {
    fw::test::Options frames;
    frames.frameMs = 100;
    GameWorld w{{frames, 1, true, 0}};
    ASSERT_TRUE(w.booted);
    w.AddPlayer(L"bob", 0);
    ASSERT_TRUE(gameworld::StartGame(w));
    ASSERT_TRUE(gameworld::AskQuestion(w, Question(L"Q1", 2)));
    ASSERT_TRUE(gameworld::AnswerAndWait(w, L"spoons"));
    CastMember* roundScore = w.harness.Member(L"RoundScore");
    CastMember* nameLabel = w.harness.Member(L"PlayerNameLabel");
    ASSERT_NE(roundScore, nullptr);
    ASSERT_NE(nameLabel, nullptr);
    EXPECT_TRUE(roundScore->IsVisible());
    EXPECT_TRUE(nameLabel->IsVisible());

    w.Answer(L"tape");
    ASSERT_TRUE(w.RunUntil([&] { return w.LogicState() == ZarnLogic::ONE_CUE_STATE; }, 30000));
    EXPECT_TRUE(w.Logic()->_allRevealed);
    w.Run(1500);
    EXPECT_EQ(roundScore->GetState(), 100);
    EXPECT_EQ(nameLabel->GetState(), 100);
    EXPECT_FALSE(roundScore->IsVisible());
    EXPECT_FALSE(nameLabel->IsVisible());
}

} // namespace
