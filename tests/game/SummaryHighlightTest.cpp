// Whom the score summary lights up in the score lists: each answer's finders, the review of an
// answer the player found, and the game's winners after round 4; and how long it waits after
// taking the answers off.

#include "tests/support/GamePlay.h"

#include "framework/gfx/Image.h"
#include "screens/ScoreListView.h"

#include <map>
#include <set>
#include <string>
#include <vector>

using gameworld::GameWorld;

namespace {

// Answers in board order; the message sends them the other way round, so the ids run
// Q<n>A1 for the last place up to Q<n>A<count> for place 1.
std::wstring Question(const std::wstring& id, const std::vector<std::string>& keys) {
    std::vector<gameworld::Answer> a;
    for (size_t i = keys.size(); i-- > 0;)
        a.push_back({keys[i], 40 - 10 * static_cast<int>(i)});
    return gameworld::QuestionMessage(id, "name something in a kitchen drawer", a);
}

std::set<std::wstring> Highlighted(GameWorld& w, const std::vector<std::wstring>& names) {
    std::set<std::wstring> lit;
    for (ScoreListView* list : {w.Screen().GetMainScoreList(), w.Screen().GetBlueScoreList()})
        for (const std::wstring& name : names) {
            const int row = list->IndexOfPlayer(name);
            if (row < 0 || row >= ScoreRowSet::ROWS)
                continue;
            Image* box = list->Rows().At(row).box.GetImage();
            if (box && box->GetFrameRow() == 1)
                lit.insert(name);
        }
    return lit;
}

fw::test::Options Frames() {
    fw::test::Options o;
    o.frameMs = 100;
    return o;
}

} // namespace

TEST(SummaryHighlight, FindersOfEachAnswerAndTheReviewOfTheOneThePlayerFound) {
    GameWorld w{{Frames(), 1, true, 0}};
    ASSERT_TRUE(w.booted);
    w.AddPlayer(L"bob", 0);
    w.AddPlayer(L"cid", 0);
    const std::vector<std::wstring> names = {L"anna", L"bob", L"cid"};
    ASSERT_TRUE(gameworld::StartGame(w));
    ASSERT_TRUE(gameworld::AskQuestion(w, Question(L"Q1", {"SPOONS", "TAPE", "PENS"})));
    ASSERT_TRUE(gameworld::AnswerAndWait(w, L"spoons"));
    // Elsewhere, bob and cid found the second answer.
    w.Deliver(L"ra~bob~Q1~Q1A2");
    w.Deliver(L"ra~cid~Q1~Q1A2");
    ASSERT_TRUE(gameworld::PassToEnd(w));

    std::map<int, std::set<std::wstring>> lit;
    std::map<int, unsigned> entered;
    std::vector<int> reviewStates;
    w.harness.SetAfterFrame([&] {
        auto* s = w.ScriptAs<LogicScoreSummary>();
        if (!s)
            return;
        const int state = s->GetState();
        if (!entered.count(state))
            entered[state] = w.harness.Now();
        if (state >= 12 && state <= 16)
            for (const std::wstring& name : Highlighted(w, names))
                lit[s->GetAnswerIndex()].insert(name);
        if (state == 12 && s->GetAnswerIndex() == 1 && reviewStates.empty())
            reviewStates = {w.Logic()->_topAnswerBoxes[1]->GetState(), w.Logic()->_topAnswerTexts[1]->GetState(),
                            w.Logic()->_topAnswerPoints[1]->GetState()};
    });
    ASSERT_TRUE(gameworld::RunSummary(w));
    w.harness.SetAfterFrame(nullptr);

    EXPECT_EQ(reviewStates, (std::vector<int>{200, 200, 200})) << "the found answer is reviewed, lit";
    EXPECT_EQ(lit[1], (std::set<std::wstring>{L"anna"}));
    EXPECT_EQ(lit[2], (std::set<std::wstring>{L"bob", L"cid"}));
    EXPECT_EQ(lit[3], (std::set<std::wstring>{}));
    EXPECT_EQ(w.Played(L"VO_YOURETHEONLYONE"), 1);
    EXPECT_EQ(w.Played(L"VO_SOLO_GOT_2"), 1);
    EXPECT_EQ(w.Played(L"VO_SOLO_GOT_NONE"), 1);
    EXPECT_EQ(Highlighted(w, names), (std::set<std::wstring>{})) << "all off at the end";
    // Three answers taken off the board: 300 ms each before the question goes.
    ASSERT_TRUE(entered.count(20) && entered.count(21));
    EXPECT_GE(entered[21] - entered[20], 900u);
    EXPECT_LT(entered[21] - entered[20], 1000u);
}

struct Winners {
    const char* name;
    int lobby;
    std::vector<std::pair<std::wstring, int>> others; // name, team
    std::set<std::wstring> lit;
    std::vector<const wchar_t*> voices;
};

class SummaryWinnersTest : public ::testing::TestWithParam<Winners> {};

// Four rounds in which only anna finds the one answer; the winners are lit after round 4.
TEST_P(SummaryWinnersTest, AreLitAfterRoundFour) {
    const Winners& c = GetParam();
    GameWorld w{{Frames(), c.lobby, true, 0}};
    ASSERT_TRUE(w.booted);
    std::vector<std::wstring> names = {L"anna"};
    for (const auto& [name, team] : c.others) {
        w.AddPlayer(name, team);
        names.push_back(name);
    }
    ASSERT_TRUE(gameworld::StartGame(w));
    std::set<std::wstring> lit;
    for (int round = 1; round <= 4; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(gameworld::AskQuestion(w, Question(L"Q" + std::to_wstring(round), {"SPOONS"})));
        ASSERT_TRUE(gameworld::AnswerAndWait(w, L"spoons"));
        ASSERT_TRUE(w.RunUntil([&] { return w.LogicState() == ZarnLogic::ONE_CUE_STATE; }, 30000));
        if (round < 4) {
            ASSERT_TRUE(gameworld::RunSummary(w));
            ASSERT_TRUE(gameworld::CloseRound(w));
        }
    }
    // The winners are lit in state 33 (solo) or 35 (team); the next state says who won.
    ASSERT_TRUE(gameworld::RunSummary(w, [&] {
        auto* s = w.ScriptAs<LogicScoreSummary>();
        return s && (s->GetState() == 34 || s->GetState() == 36);
    }));
    EXPECT_EQ(Highlighted(w, names), c.lit);
    for (const wchar_t* voice : c.voices)
        EXPECT_EQ(w.Played(voice), 1) << Debug::WS2S(voice);
}

INSTANTIATE_TEST_SUITE_P(
    Summary, SummaryWinnersTest,
    ::testing::Values(Winners{"OneSoloWinner", 1, {{L"bob", 0}}, {L"anna"}, {L"VO_RP_SOLO_1", L"VO_RP_THIS_WINS"}},
                      Winners{"RedTeamWins",
                              2,
                              {{L"bob", 0}, {L"cid", 1}, {L"dee", 1}},
                              {L"anna", L"bob"},
                              {L"VO_RED_RP_WIN"}}),
    [](const auto& info) { return std::string(info.param.name); });
