// The game logic's round-end and roster messages: "apf" cueing the states, "ro" moving between
// rounds and from practice to live play, "go", the round progress of "rp", the bonus-round
// scores, ratings, joins and awards, with short messages and counts held to the fields present.

#include "framework/core/StringUtils.h"
#include "LogicTestApp.h"

#include "framework/gfx/Image.h"
#include "framework/gfx/ImageResources.h"
#include "game/QuestionRecord.h"
#include "screens/GameScreen.h"

#include <climits>

using logictest::LogicWorld;

namespace {

// The fields of a game message, split as the dispatcher splits them.
std::vector<std::wstring> Fields(const std::wstring& message) {
    std::vector<std::wstring> out;
    StringUtils::SplitString(message, L"~", out);
    return out;
}

const PlayerRecord& Player(LogicWorld& w, const std::wstring& name) {
    for (const PlayerRecord& p : w.app._roster.players)
        if (p.name == name)
            return p;
    static PlayerRecord none;
    return none;
}

// A running round script that counts the end requests it gets.
class EndCounter : public LogicSubScript {
public:
    using LogicSubScript::LogicSubScript;
    void DoState(int /*state*/) override {}
    void EndAsap() override { ++ends; }
    int ends = 0;
};

// A question with answers a1 (30 points) and a2 (10 points) in slot `slot` of the table.
QuestionRecord* PutQuestion(ZarnLogic& logic, int slot) {
    while (static_cast<int>(logic._questionSlots.size()) <= slot)
        logic._questionSlots.push_back(new QuestionRecord());
    QuestionRecord* q = logic._questionSlots[static_cast<std::size_t>(slot)];
    q->_id = L"Q1";
    q->_answerIds = {L"a1", L"a2"};
    q->_points = {30, 10};
    q->_answerTexts = {L"", L""};
    q->_answerKeys = {L"", L""};
    return q;
}

} // namespace

TEST(LogicMessages, AllPlayersFinished) {
    struct Case {
        const char* what;
        int state;
        bool practice, rushpot;
        int next; // the pending state afterwards, -1 none
        int ends; // end requests to the running script (0 or 1)
        const wchar_t* line;
    };
    const Case cases[] = {
        {"live play round", 4, false, false, 5, 0, L"   ... cue the script"},
        {"live, one cue in", 5, false, false, 6, 0, L"   ... cue the script"},
        {"practice play round", 4, true, false, -1, 1, L"   ... tell the subscript to end ASAP"},
        {"live bonus round", 8, false, true, -1, 0, nullptr},
        {"practice bonus round", 8, true, true, -1, 1, L"   ... tell the subscript to end ASAP"},
        {"waiting for the question", 3, false, false, -1, 0, L"   ... unknown state! 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogicWorld w;
        ASSERT_TRUE(w.booted);
        w.Settle();
        EndCounter* script = new EndCounter(w.logic, w.logic->GetGameTime());
        w.logic->StartSubScript(script);
        w.logic->SetState(c.state);
        w.logic->_practiceMode = c.practice;
        w.logic->_rushpotRound = c.rushpot;
        w.logic->ReceiveAllPlayersFinished({L"apf"});
        EXPECT_TRUE(w.logic->_gotAllFinished);
        EXPECT_EQ(w.logic->GetNextState(), c.next);
        EXPECT_EQ(script->IsEndRequested(), c.ends == 1);
        if (c.line) {
            EXPECT_TRUE(w.harness.LogContains(c.line));
        }
        // A repeat in the same round does nothing more.
        w.logic->ReceiveAllPlayersFinished({L"apf"});
        EXPECT_EQ(w.logic->GetNextState(), c.next);
        EXPECT_EQ(script->IsEndRequested(), c.ends == 1);
        EXPECT_EQ(script->ends, 0) << "ending waits for the script's own frame";
        EXPECT_TRUE(w.harness.LogContains(L"   already received apf~"));
    }
}

TEST(LogicMessages, PlayerFinishedAndInGame) {
    LogicWorld w;
    ASSERT_TRUE(w.booted);
    w.AddPlayer(L"bob", 0);
    w.logic->SetPlayerFinished({L"pf"});
    EXPECT_FALSE(Player(w, L"bob").finished);
    w.logic->SetPlayerFinished({L"pf", L"Bob"});
    EXPECT_FALSE(Player(w, L"bob").finished) << "pf passes its name unchanged";
    w.logic->SetPlayerFinished({L"pf", L"bob"});
    EXPECT_TRUE(Player(w, L"bob").finished);

    w.logic->ReceiveInGame({L"ing"});
    EXPECT_FALSE(Player(w, L"bob").includedInScoring);
    w.logic->ReceiveInGame({L"ing", L"BOB"});
    EXPECT_TRUE(Player(w, L"bob").includedInScoring);
    EXPECT_FALSE(Player(w, L"bob").finished);
    EXPECT_TRUE(w.harness.LogContains(L"ZarnLogic::ReceiveInGame() - BOB joined"));
    EXPECT_TRUE(w.harness.LogContains(L"   include bob in scoring: true"));
}

TEST(LogicMessages, RoundOverInTheFinishState) {
    struct Case {
        const char* what;
        int round;
        bool practice, summary;
        int next, nextRound;
    };
    const Case cases[] = {
        {"after round 4", 4, false, false, 8, 4},
        {"after round 2", 2, false, false, 3, 3},
        {"practice after round 1", 1, true, false, 3, 2},
        {"summary joiner after round 4", 4, true, true, 8, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogicWorld w;
        ASSERT_TRUE(w.booted);
        w.Connect();
        w.AddPlayer(L"bob", 0);
        w.app._roster.SetFinished(L"bob", true);
        w.Settle();
        w.logic->SetState(ZarnLogic::FINISH_ROUND_STATE);
        w.logic->_round = c.round;
        w.logic->_practiceMode = c.practice;
        w.logic->_joinSummary = c.summary;
        w.app._roster.SetIncludedInScoring(L"anna", !c.practice);
        w.logic->ReceiveRoundOver(Fields(L"ro~x~y~120~95"));
        EXPECT_EQ(w.logic->_teamScores[0], 120);
        EXPECT_EQ(w.logic->_teamScores[1], 95);
        EXPECT_EQ(w.app._roster.redTotal, 120);
        EXPECT_EQ(w.app._roster.blueTotal, 95);
        EXPECT_FALSE(Player(w, L"bob").finished);
        EXPECT_EQ(w.logic->GetNextState(), c.next);
        EXPECT_EQ(w.logic->_round, c.nextRound);
        EXPECT_FALSE(w.logic->_practiceMode || w.logic->_joinSummary);
        EXPECT_TRUE(Player(w, L"anna").includedInScoring);
        EXPECT_EQ(w.Sent(), c.practice ? std::vector<std::string>{"ing~"} : std::vector<std::string>{});
        if (c.next == 3) {
            w.harness.Advance(999);
            w.Tick();
            EXPECT_EQ(w.State(), ZarnLogic::FINISH_ROUND_STATE) << "state 3 comes after 1000 ms";
            w.harness.Advance(1);
            w.Tick();
            EXPECT_EQ(w.State(), ZarnLogic::WAIT_FOR_QUESTION_STATE);
        }
    }
}

TEST(LogicMessages, RoundOverOutsideTheFinishState) {
    struct Case {
        const char* what;
        int round;
        bool survey;
        int roundAfter, indexAfter;
        bool gotRoundOver;
    };
    const Case cases[] = {
        {"practice in round 2", 2, false, 3, 2, true},
        {"practice in the bonus round", 5, false, 5, 7, true},
        {"practice after the bonus round", 6, false, 6, 0, false},
        {"during the survey", 3, true, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogicWorld w;
        ASSERT_TRUE(w.booted);
        w.Settle();
        w.logic->SetState(ZarnLogic::PLAY_ROUND_STATE);
        w.logic->_practiceMode = true;
        w.logic->_surveyActive = c.survey;
        w.logic->_round = c.round;
        w.logic->_multiplier = 3;
        w.logic->_expectedTotal = 77;
        w.logic->_roundIndex = w.logic->_questionCount = 7;
        w.logic->_currentQuestion = PutQuestion(*w.logic, 1);
        w.logic->ReceiveRoundOver(Fields(L"ro~1~2"));
        EXPECT_EQ(w.logic->_round, c.roundAfter);
        EXPECT_EQ(w.logic->_roundIndex, c.indexAfter);
        EXPECT_EQ(w.logic->_questionCount, c.indexAfter);
        EXPECT_EQ(w.logic->_gotRoundOver, c.gotRoundOver);
        EXPECT_EQ(w.logic->GetNextState(), -1);
        if (c.survey) {
            EXPECT_TRUE(w.logic->_questionSlots.empty());
            EXPECT_EQ(w.logic->_currentQuestion, nullptr) << "no pointer into the freed table";
            EXPECT_EQ(w.logic->_multiplier, 1);
            EXPECT_EQ(w.logic->_expectedTotal, 0);
        }
    }
}

TEST(LogicMessages, RoundOverDuringTheSurveyKeepsTheSurveyQuestion) {
    LogicWorld w;
    ASSERT_TRUE(w.booted);
    w.logic->_surveyActive = true;
    PutQuestion(*w.logic, 0);
    w.logic->_surveyQuestion = new QuestionRecord();
    w.logic->_currentQuestion = w.logic->_surveyQuestion;
    w.logic->ReceiveRoundOver(Fields(L"ro~1~2"));
    EXPECT_EQ(w.logic->_currentQuestion, w.logic->_surveyQuestion);
    EXPECT_TRUE(w.logic->_questionSlots.empty());
}

TEST(LogicMessages, RoundOverInTheWrapUpEndsTheGame) {
    LogicWorld w;
    ASSERT_TRUE(w.booted);
    w.Connect();
    w.Settle();
    w.logic->SetState(ZarnLogic::RUSHPOT_WRAP_UP_STATE);
    w.logic->ReceiveRoundOver(Fields(L"ro~300~200"));
    EXPECT_EQ(w.logic->GetNextState(), ZarnLogic::GAME_OVER_STATE);
    EXPECT_EQ(w.Sent(), (std::vector<std::string>{"rsq~"}));
}

// The server's team totals are what a team game's headers show; a solo game's one header
// keeps showing the leading score, also after the last round.
TEST(LogicMessages, RoundOverShowsTeamTotalsInTeamGamesOnly) {
    struct Case {
        int mode;
        int main, blue; // the headers' tens digits afterwards
    };
    for (const Case& c : {Case{GameScreen::SOLO, 7, -1}, Case{GameScreen::TEAM, 0, 3}}) {
        LogicWorld w;
        ASSERT_TRUE(w.booted);
        ImageResources::Load(L"mp-ui");
        w.app._script->_teamMode = c.mode == GameScreen::TEAM;
        GameScreen& screen = w.app._script->_gameScreen;
        screen.Init(c.mode);
        screen.Activate(true);
        for (PlayerRecord& p : w.app._roster.players)
            p.SetTeam(0);
        w.app._roster.SetIncludedInScoring(L"anna", true);
        screen.SetPlayerPoints(L"anna", 70);
        screen.PlayersChanged();
        w.logic->SetState(ZarnLogic::FINISH_ROUND_STATE);
        w.logic->_round = 4;
        w.logic->ReceiveRoundOver(Fields(L"ro~0~30"));
        ASSERT_NE(screen.MainHeader().Tens().GetImage(), nullptr);
        EXPECT_EQ(screen.MainHeader().Tens().GetImage()->GetFrameColumn(), c.main) << c.mode;
        if (c.blue >= 0) {
            ASSERT_NE(screen.BlueHeader().Tens().GetImage(), nullptr);
            EXPECT_EQ(screen.BlueHeader().Tens().GetImage()->GetFrameColumn(), c.blue);
        }
    }
}

TEST(LogicMessages, ShortRoundOverIsSkipped) {
    LogicWorld w;
    ASSERT_TRUE(w.booted);
    w.Settle();
    w.logic->SetState(ZarnLogic::FINISH_ROUND_STATE);
    w.logic->_teamScores[0] = 5;
    for (const wchar_t* m : {L"ro", L"ro~7"}) {
        w.logic->ReceiveRoundOver(Fields(m));
        EXPECT_EQ(w.logic->_teamScores[0], 5) << m;
        EXPECT_EQ(w.logic->GetNextState(), -1) << m;
    }
}

TEST(LogicMessages, GameOver) {
    struct Case {
        const wchar_t* message;
        bool forfeit;
        int bob, cara; // servlet values afterwards
    };
    const Case cases[] = {
        {L"go~0", true, 0, 0},
        {L"go~-3~bob~5", false, 0, 0},
        {L"go~2~BOB~40~cara~x12", false, 40, 0},
        {L"go~2~bob~40~cara~12", false, 40, 12},
        {L"go~5~bob~40~cara", false, 40, 0},
        {L"go~99999999999~bob~7", false, 7, 0},
        {L"go", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << Debug::WS2S(c.message));
        LogicWorld w;
        ASSERT_TRUE(w.booted);
        w.AddPlayer(L"bob", 0);
        w.AddPlayer(L"cara", 1);
        w.logic->ReceiveGameOver(Fields(c.message));
        EXPECT_EQ(w.app._script->GetNextState() == 111, c.forfeit);
        EXPECT_EQ(Player(w, L"bob").servletPoints, c.bob);
        EXPECT_EQ(Player(w, L"cara").servletPoints, c.cara);
    }
}

// Whatever its count, the message ends the practice player's bonus round.
class GameOverForAPracticePlayer : public testing::TestWithParam<const wchar_t*> {};
INSTANTIATE_TEST_SUITE_P(Counts, GameOverForAPracticePlayer, testing::Values(L"go~1~anna~3", L"go~-2", L"go"));

TEST_P(GameOverForAPracticePlayer, InTheBonusRound) {
    LogicWorld w;
    ASSERT_TRUE(w.booted);
    w.Settle();
    w.logic->SetState(ZarnLogic::RUSHPOT_STATE);
    w.logic->_rushpotRound = w.logic->_practiceMode = true;
    w.logic->_gameStarted = w.logic->_noPass = true;
    w.logic->_currentQuestion = PutQuestion(*w.logic, 4);
    w.logic->_roundIndex = w.logic->_questionCount = 5;
    w.logic->ReceiveGameOver(Fields(GetParam()));
    EXPECT_EQ(w.State(), ZarnLogic::RUSHPOT_WRAP_UP_STATE);
    EXPECT_EQ(w.logic->GetNextState(), -1) << "state 10 is not entered";
    EXPECT_EQ(w.logic->_currentQuestion, nullptr);
    EXPECT_EQ(w.logic->_roundIndex, 0);
    EXPECT_EQ(w.logic->_questionCount, 0);
    EXPECT_FALSE(w.logic->_gameStarted || w.logic->_noPass);
    w.logic->ChangeState();
    EXPECT_EQ(w.logic->GetNextState(), ZarnLogic::GAME_OVER_STATE) << "the script's cue ends the game";
}

TEST(LogicMessages, RoundProgress) {
    struct Case {
        const wchar_t* message;
        int bobPoints;
        bool bobFlags[2];
        bool bobFinished;
        int caraPoints;
    };
    // bob and cara start with 100 points, round 3 (multiplier 2); a1 (30) is answer 0, a2 (10) answer 1.
    const Case cases[] = {
        {L"rp~2~BOB~0~2~a1~a2~cara~1~1~a2", 20, {true, true}, true, 80},
        {L"rp~1~bob~1~2~a1~zz~cara~1~1~a2", 40, {true, false}, false, 100},
        {L"rp~1~bob~1~1~zz", 100, {false, false}, false, 100},
        {L"rp~2~bob~1~5~a1", 40, {true, false}, false, 100},
        {L"rp~2~bob~1~-4~a1~a2", 100, {false, false}, false, 100},
        {L"rp~-2~bob~1~1~a1", 100, {true, true}, false, 100},
        {L"rp~3~bob~1~1~a1~cara~1", 40, {true, false}, false, 100},
        {L"rp", 100, {true, true}, false, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << Debug::WS2S(c.message));
        LogicWorld w;
        ASSERT_TRUE(w.booted);
        w.AddPlayer(L"bob", 0);
        w.AddPlayer(L"cara", 1);
        w.app._roster.SetPoints(L"bob", 100);
        w.app._roster.SetPoints(L"cara", 100);
        w.app._roster.SetQuestionFlag(L"bob", 0);
        w.app._roster.SetQuestionFlag(L"bob", 1);
        w.logic->_round = 3;
        w.logic->_multiplier = 2;
        w.logic->_questionCount = 3;
        QuestionRecord* q = PutQuestion(*w.logic, 2);
        w.logic->ReceiveRoundProgress(Fields(c.message));
        if (std::wstring(c.message) != L"rp") {
            EXPECT_EQ(w.logic->_currentQuestion, q);
        }
        EXPECT_EQ(Player(w, L"bob").points, c.bobPoints);
        EXPECT_EQ(Player(w, L"bob").answerFound[0], c.bobFlags[0]);
        EXPECT_EQ(Player(w, L"bob").answerFound[1], c.bobFlags[1]);
        EXPECT_EQ(Player(w, L"bob").finished, c.bobFinished);
        EXPECT_EQ(Player(w, L"cara").points, c.caraPoints);
    }
}

TEST(LogicMessages, RoundProgressBeforeTheQuestion) {
    struct Case {
        int round, count, slots;
    };
    // Not yet received; counted but never filled (a practice player's round-over moves the count).
    const Case cases[] = {{3, 2, 2}, {3, 3, 2}, {6, 6, 5}};
    for (const Case& c : cases) {
        LogicWorld w;
        ASSERT_TRUE(w.booted);
        w.AddPlayer(L"bob", 0);
        w.logic->_round = c.round;
        w.logic->_questionCount = c.count;
        for (int i = 0; i < c.slots; ++i)
            PutQuestion(*w.logic, i);
        w.logic->ReceiveRoundProgress(Fields(L"rp~1~bob~0~1~a1"));
        EXPECT_EQ(w.logic->_currentQuestion, nullptr) << c.round << " " << c.count;
        EXPECT_FALSE(Player(w, L"bob").finished);
        EXPECT_TRUE(w.harness.LogContains(L"   Haven't received the question yet... exiting"));
    }
}

TEST(LogicMessages, RoundProgressPointsDoNotOverflow) {
    LogicWorld w;
    ASSERT_TRUE(w.booted);
    w.AddPlayer(L"bob", 0);
    w.app._roster.SetPoints(L"bob", INT_MIN + 5);
    w.logic->_round = 1;
    w.logic->_multiplier = 3;
    w.logic->_questionCount = 1;
    PutQuestion(*w.logic, 0)->_points = {INT_MAX, 10};
    w.logic->ReceiveRoundProgress(Fields(L"rp~1~bob~1~1~a1"));
    EXPECT_EQ(Player(w, L"bob").points, INT_MIN);
}

TEST(LogicMessages, RushpotScores) {
    LogicWorld w;
    ASSERT_TRUE(w.booted);
    w.logic->_rushpotPoints = 600;
    w.logic->ReceiveRushpotScores(Fields(L"rps~4~Bob~F120~cara~85~anna~99~dan"));
    EXPECT_TRUE(w.logic->_gotRushpotScores);
    ASSERT_EQ(w.logic->_rushpotScores.size(), 3u);
    EXPECT_EQ(w.logic->_rushpotScores[L"bob"].score, 120);
    EXPECT_TRUE(w.logic->_rushpotScores[L"bob"].forFun);
    EXPECT_EQ(w.logic->_rushpotScores[L"cara"].score, 85);
    EXPECT_FALSE(w.logic->_rushpotScores[L"cara"].forFun);
    EXPECT_TRUE(w.harness.LogContains(L"   bob = 120 (For Fun)"));
    EXPECT_TRUE(w.harness.LogContains(L"   cara = 85 (For Pts)"));
    EXPECT_TRUE(w.harness.LogContains(L"   Doesn't match player's score of 600"));

    w.logic->ReceiveRushpotScores(Fields(L"rps~1~eve~5"));
    EXPECT_EQ(w.logic->_rushpotScores.count(L"eve"), 0u) << "later scores in the same round are ignored";
}

TEST(LogicMessages, RushpotScoresEdges) {
    struct Case {
        const wchar_t* message;
        bool got;
        std::size_t entries;
    };
    const Case cases[] = {
        {L"rps", true, 0},
        {L"rps~0", true, 0},
        {L"rps~-1~bob~5", true, 0},
        {L"rps~1~bob~F", true, 1},
        {L"rps~2~bob~1~bob~2", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << Debug::WS2S(c.message));
        LogicWorld w;
        ASSERT_TRUE(w.booted);
        w.logic->_rushpotPoints = 500;
        w.logic->ReceiveRushpotScores(Fields(c.message));
        EXPECT_EQ(w.logic->_gotRushpotScores, c.got);
        EXPECT_EQ(w.logic->_rushpotScores.size(), c.entries);
    }
    // The local score matches the total or a fifth of it.
    for (const wchar_t* m : {L"rps~1~anna~500", L"rps~1~anna~100"}) {
        LogicWorld w;
        ASSERT_TRUE(w.booted);
        w.logic->_rushpotPoints = 500;
        w.logic->ReceiveRushpotScores(Fields(m));
        EXPECT_FALSE(w.harness.LogContains(L"Doesn't match")) << Debug::WS2S(m);
    }
}

TEST(LogicMessages, Ratings) {
    LogicWorld w;
    ASSERT_TRUE(w.booted);
    w.AddPlayer(L"bob", 0);
    w.AddPlayer(L"cara", 1);
    w.logic->ReceiveRatings(Fields(L"rtg~3~BOB~4~cara~2~bob"));
    EXPECT_EQ(Player(w, L"bob").rating, 4);
    EXPECT_EQ(Player(w, L"cara").rating, 2);
    w.logic->ReceiveRatings(Fields(L"rtg~-1~bob~6"));
    w.logic->ReceiveRatings(Fields(L"rtg"));
    EXPECT_EQ(Player(w, L"bob").rating, 4);
}

TEST(LogicMessages, Awards) {
    LogicWorld w;
    ASSERT_TRUE(w.booted);
    w.logic->ReceiveAward(Fields(L"awd~3~250~1"));
    w.logic->ReceiveAward(Fields(L"awd~ 7x~-5~2~extra"));
    w.logic->ReceiveAward(Fields(L"awd~1~2"));
    ASSERT_EQ(w.logic->_awards.size(), 2u);
    EXPECT_EQ(w.logic->_awards[1].type, 7);
    EXPECT_EQ(w.logic->_awards[1].amount, -5);
    EXPECT_EQ(w.logic->_awards[1].quantity, 2);
    EXPECT_TRUE(w.harness.LogContains(L"Received award  7x - -5"));
    EXPECT_TRUE(w.harness.LogContains(L"   Type = 3, amount = 250, qty = 1"));
    EXPECT_TRUE(w.harness.LogContains(L"   Type = 7, amount = -5, qty = 2"));

    for (int i = 0; i < 100; ++i)
        w.logic->ReceiveAward(Fields(L"awd~2~" + std::to_wstring(i) + L"~1"));
    ASSERT_EQ(w.logic->_awards.size(), ZarnLogic::MAX_AWARDS);
    EXPECT_EQ(w.logic->_awards.back().amount, static_cast<int>(ZarnLogic::MAX_AWARDS) - 3) << "the first ones kept";
    EXPECT_TRUE(w.harness.LogContains(L"awards already: award 2 - 99 dropped"));
}
