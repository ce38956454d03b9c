// The game logic's round-end and roster messages: "apf" cueing the states, "ro" moving between
// rounds and from practice to live play, "go", the round progress of "rp", the bonus-round
// scores, ratings, joins and awards, with short messages and counts held to the fields present.

#include "framework/core/StringUtils.h"
#include "tests/game/LogicDoubles.h"

#include "framework/gfx/Image.h"
#include "framework/gfx/ImageResources.h"
#include "game/QuestionRecord.h"
#include "screens/GameScreen.h"

#include <climits>

using gameworld::GameWorld;
using logictest::AddPlaying;
using logictest::Doubles;
using logictest::Room;

namespace {

// The fields of a game message, split as the dispatcher splits them.
std::vector<std::wstring> Fields(const std::wstring& message) {
    // The command stays in front as field 0, so "ro~7" gives two fields and the receivers find
    // their first value at index 1.
    std::vector<std::wstring> out;
    StringUtils::SplitString(message, L"~", out);
    return out;
}

// An unknown name yields a shared default record instead of a null pointer. The checks then run
// against default values, so use only names that are in the room. The comparison is exact, as the
// roster stores the name.
const PlayerRecord& Player(GameWorld& w, const std::wstring& name) {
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
    // Left empty so that the script never finishes by itself and any end request comes from the
    // message under test.
    void DoState(int /*state*/) override {}
    // Counts calls of the override, which is not the same as IsEndRequested(): the request is
    // noted at once, while this runs only when the script gets its own frame.
    void EndAsap() override { ++ends; }
    int ends = 0;
};

// A question with answers a1 (30 points) and a2 (10 points) in slot `slot` of the table.
QuestionRecord* PutQuestion(ZarnLogic& logic, int slot) {
    // Blank records fill the gap, so asking for slot 4 of an empty table leaves five records. A
    // slot that already exists is overwritten, not added again.
    while (static_cast<int>(logic._questionSlots.size()) <= slot)
        logic._questionSlots.push_back(new QuestionRecord());
    QuestionRecord* q = logic._questionSlots[static_cast<std::size_t>(slot)];
    // The fields are written directly, so no message has to be deciphered and no cipher key is
    // needed. The four lists run in parallel, one entry per answer, and must keep the same length.
    // Here a1 is index 0, whereas a question read from a "q" message holds its answers in reverse
    // order.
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
    // A live round moves one state on, 4 to 5 or 5 to 6. In practice no state is cued and the
    // running script is asked to end instead. A live bonus round gets neither, and a state that
    // expects no such message only logs its number.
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
        GameWorld w{Room()};
        ASSERT_TRUE(w.booted);
        w.Step(10);
        EndCounter* script = new EndCounter(w.logic, Doubles(w)->GetGameTime());
        // No step is taken after this, so the script never gets a frame: the pointer can still be
        // read below and its count stays at 0 even when an end was requested.
        Doubles(w)->StartSubScript(script);
        Doubles(w)->SetState(c.state);
        Doubles(w)->_practiceMode = c.practice;
        Doubles(w)->_rushpotRound = c.rushpot;
        Doubles(w)->ReceiveAllPlayersFinished({L"apf"});
        EXPECT_TRUE(Doubles(w)->_gotAllFinished);
        EXPECT_EQ(Doubles(w)->GetNextState(), c.next);
        EXPECT_EQ(script->IsEndRequested(), c.ends == 1);
        // The live bonus round has no line of its own to look for, hence the null in its row.
        if (c.line) {
            EXPECT_TRUE(w.harness.LogContains(c.line));
        }
        // A repeat in the same round does nothing more.
        Doubles(w)->ReceiveAllPlayersFinished({L"apf"});
        // _gotAllFinished acts as a latch, so the second message must neither cue a further state
        // nor make an end request where there was none.
        EXPECT_EQ(Doubles(w)->GetNextState(), c.next);
        EXPECT_EQ(script->IsEndRequested(), c.ends == 1);
        EXPECT_EQ(script->ends, 0) << "ending waits for the script's own frame";
        EXPECT_TRUE(w.harness.LogContains(L"   already received apf~"));
    }
}

TEST(LogicMessages, PlayerFinishedAndInGame) {
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    AddPlaying(w, L"bob", 0);
    // Without a name field there is nobody to mark, and the call must not read past the end of the
    // list.
    Doubles(w)->SetPlayerFinished({L"pf"});
    EXPECT_FALSE(Player(w, L"bob").finished);
    Doubles(w)->SetPlayerFinished({L"pf", L"Bob"});
    EXPECT_FALSE(Player(w, L"bob").finished) << "pf passes its name unchanged";
    Doubles(w)->SetPlayerFinished({L"pf", L"bob"});
    EXPECT_TRUE(Player(w, L"bob").finished);

    Doubles(w)->ReceiveInGame({L"ing"});
    EXPECT_FALSE(Player(w, L"bob").includedInScoring);
    // Unlike "pf", this message matches the name without regard to case. bob was left finished by
    // the "pf" above, so the false two lines down shows that joining takes that mark away.
    Doubles(w)->ReceiveInGame({L"ing", L"BOB"});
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
    // After round 4 the bonus round, state 8, is next and the round number stays. Earlier rounds
    // go to state 3 with the number raised by one. Practice and summary joiners take the same path
    // as live players here.
    const Case cases[] = {
        {"after round 4", 4, false, false, 8, 4},
        {"after round 2", 2, false, false, 3, 3},
        {"practice after round 1", 1, true, false, 3, 2},
        {"summary joiner after round 4", 4, true, true, 8, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameWorld w{Room()};
        ASSERT_TRUE(w.booted);
        AddPlaying(w, L"bob", 0);
        w.app._roster.SetFinished(L"bob", true);
        w.Step(10);
        Doubles(w)->SetState(ZarnLogic::FINISH_ROUND_STATE);
        Doubles(w)->_round = c.round;
        Doubles(w)->_practiceMode = c.practice;
        Doubles(w)->_joinSummary = c.summary;
        // A practice player starts outside the scoring, so the later check on anna shows that the
        // round's end brings her in. In the live rows she is included from the start and must stay
        // so.
        w.app._roster.SetIncludedInScoring(L"anna", !c.practice);
        // The team totals are the last two fields, 120 and 95; x and y in front of them are not
        // numbers and must do no harm. The shorter "ro~0~30" used further down is read the same
        // way.
        Doubles(w)->ReceiveRoundOver(Fields(L"ro~x~y~120~95"));
        EXPECT_EQ(Doubles(w)->_teamScores[0], 120);
        EXPECT_EQ(Doubles(w)->_teamScores[1], 95);
        EXPECT_EQ(w.app._roster.redTotal, 120);
        EXPECT_EQ(w.app._roster.blueTotal, 95);
        EXPECT_FALSE(Player(w, L"bob").finished);
        EXPECT_EQ(Doubles(w)->GetNextState(), c.next);
        EXPECT_EQ(Doubles(w)->_round, c.nextRound);
        EXPECT_FALSE(Doubles(w)->_practiceMode || Doubles(w)->_joinSummary);
        EXPECT_TRUE(Player(w, L"anna").includedInScoring);
        // Only someone who was practising announces the change to live play; a live player sends
        // nothing.
        EXPECT_EQ(w.Sent(), c.practice ? std::vector<std::string>{"ing~"} : std::vector<std::string>{});
        if (c.next == 3) {
            // The clock moves to 999 ms and then by one more, with a frame after each move, so a
            // delay that is a single millisecond too short or too long fails.
            w.harness.Advance(999);
            w.Step();
            EXPECT_EQ(w.LogicState(), ZarnLogic::FINISH_ROUND_STATE) << "state 3 comes after 1000 ms";
            w.harness.Advance(1);
            w.Step();
            EXPECT_EQ(w.LogicState(), ZarnLogic::WAIT_FOR_QUESTION_STATE);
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
    // In practice, round 2 becomes 3 and the index becomes 2, the slot that belongs to round 3.
    // The bonus round notes the message but keeps its number and index. After it the index returns
    // to 0 and the message is not noted. During the survey everything goes back to round 1.
    const Case cases[] = {
        {"practice in round 2", 2, false, 3, 2, true},
        {"practice in the bonus round", 5, false, 5, 7, true},
        {"practice after the bonus round", 6, false, 6, 0, false},
        {"during the survey", 3, true, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameWorld w{Room()};
        ASSERT_TRUE(w.booted);
        w.Step(10);
        Doubles(w)->SetState(ZarnLogic::PLAY_ROUND_STATE);
        Doubles(w)->_practiceMode = true;
        Doubles(w)->_surveyActive = c.survey;
        Doubles(w)->_round = c.round;
        // The multiplier, the total and the 7 below differ from the values after a reset, so a
        // field that was skipped shows up.
        Doubles(w)->_multiplier = 3;
        Doubles(w)->_expectedTotal = 77;
        Doubles(w)->_roundIndex = Doubles(w)->_questionCount = 7;
        // Points into the table on purpose: the survey row empties the table, and this pointer
        // would dangle if it were not cleared with it.
        Doubles(w)->_currentQuestion = PutQuestion(*Doubles(w), 1);
        Doubles(w)->ReceiveRoundOver(Fields(L"ro~1~2"));
        EXPECT_EQ(Doubles(w)->_round, c.roundAfter);
        EXPECT_EQ(Doubles(w)->_roundIndex, c.indexAfter);
        EXPECT_EQ(Doubles(w)->_questionCount, c.indexAfter);
        EXPECT_EQ(Doubles(w)->_gotRoundOver, c.gotRoundOver);
        // Outside the finish state the message only updates the bookkeeping; cueing a state here
        // would cut into the round being played.
        EXPECT_EQ(Doubles(w)->GetNextState(), -1);
        if (c.survey) {
            EXPECT_TRUE(Doubles(w)->_questionSlots.empty());
            EXPECT_EQ(Doubles(w)->_currentQuestion, nullptr) << "no pointer into the freed table";
            EXPECT_EQ(Doubles(w)->_multiplier, 1);
            EXPECT_EQ(Doubles(w)->_expectedTotal, 0);
        }
    }
}

TEST(LogicMessages, RoundOverDuringTheSurveyKeepsTheSurveyQuestion) {
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    Doubles(w)->_surveyActive = true;
    PutQuestion(*Doubles(w), 0);
    Doubles(w)->_surveyQuestion = new QuestionRecord();
    // The survey question is held apart from the table, so emptying the table must leave this
    // pointer alone. Setting it to null every time would take the survey off the display.
    Doubles(w)->_currentQuestion = Doubles(w)->_surveyQuestion;
    Doubles(w)->ReceiveRoundOver(Fields(L"ro~1~2"));
    EXPECT_EQ(Doubles(w)->_currentQuestion, Doubles(w)->_surveyQuestion);
    EXPECT_TRUE(Doubles(w)->_questionSlots.empty());
}

TEST(LogicMessages, RoundOverInTheWrapUpEndsTheGame) {
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    w.Step(10);
    // In this state the same message closes the game instead of starting another round, and a
    // survey question is requested along with it.
    Doubles(w)->SetState(ZarnLogic::RUSHPOT_WRAP_UP_STATE);
    Doubles(w)->ReceiveRoundOver(Fields(L"ro~300~200"));
    EXPECT_EQ(Doubles(w)->GetNextState(), ZarnLogic::GAME_OVER_STATE);
    EXPECT_EQ(w.Sent(), (std::vector<std::string>{"rsq~"}));
}

// The server's team totals are what a team game's headers show; a solo game's one header
// keeps showing the leading score, also after the last round.
TEST(LogicMessages, RoundOverShowsTeamTotalsInTeamGamesOnly) {
    // A blue value of -1 means that the header is not looked at, as in the solo row.
    struct Case {
        int mode;
        int main, blue; // the headers' tens digits afterwards
    };
    // Solo: anna's 70 points give the tens digit 7, and the red total of 0 in the message must not
    // replace it. Team: the red total 0 shows as 0 and the blue total 30 as 3.
    for (const Case& c : {Case{GameScreen::SOLO, 7, -1}, Case{GameScreen::TEAM, 0, 3}}) {
        GameWorld w{Room()};
        ASSERT_TRUE(w.booted);
        // The header digits are images, so without this set there would be no frame to read and
        // the null checks below would fail.
        ImageResources::Load(L"mp-ui");
        w.app._script->_teamMode = c.mode == GameScreen::TEAM;
        GameScreen& screen = w.app._script->_gameScreen;
        screen.Init(c.mode);
        screen.Activate(true);
        for (PlayerRecord& p : w.app._roster.players)
            p.SetTeam(0);
        // The solo header shows the leading score among those who count, so anna has to be
        // included before her points are set and the screen is told to refresh.
        w.app._roster.SetIncludedInScoring(L"anna", true);
        screen.SetPlayerPoints(L"anna", 70);
        screen.PlayersChanged();
        Doubles(w)->SetState(ZarnLogic::FINISH_ROUND_STATE);
        Doubles(w)->_round = 4;
        Doubles(w)->ReceiveRoundOver(Fields(L"ro~0~30"));
        ASSERT_NE(screen.MainHeader().Tens().GetImage(), nullptr);
        // The digit is read from the picture: the frame column of the tens image is the number
        // shown.
        EXPECT_EQ(screen.MainHeader().Tens().GetImage()->GetFrameColumn(), c.main) << c.mode;
        if (c.blue >= 0) {
            ASSERT_NE(screen.BlueHeader().Tens().GetImage(), nullptr);
            EXPECT_EQ(screen.BlueHeader().Tens().GetImage()->GetFrameColumn(), c.blue);
        }
    }
}

TEST(LogicMessages, ShortRoundOverIsSkipped) {
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    w.Step(10);
    Doubles(w)->SetState(ZarnLogic::FINISH_ROUND_STATE);
    Doubles(w)->_teamScores[0] = 5;
    // Two totals are needed, and these messages carry none and one. The state is the one in which
    // a full message would cue the next round, so -1 shows that the whole message was passed over,
    // not just its scores.
    for (const wchar_t* m : {L"ro", L"ro~7"}) {
        Doubles(w)->ReceiveRoundOver(Fields(m));
        EXPECT_EQ(Doubles(w)->_teamScores[0], 5) << m;
        EXPECT_EQ(Doubles(w)->GetNextState(), -1) << m;
    }
}

TEST(LogicMessages, GameOver) {
    struct Case {
        const wchar_t* message;
        bool forfeit;
        int bob, cara; // servlet values afterwards
    };
    // Only a count of exactly 0 means a forfeit; a negative or absent count does not. Names match
    // in any case, and points that do not start with a number leave 0. Counts of 5 and 99999999999
    // promise more pairs than follow, so reading stops at the last complete pair: bob gets his
    // points and cara, who has none behind her name, stays at 0.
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
        GameWorld w{Room()};
        ASSERT_TRUE(w.booted);
        AddPlaying(w, L"bob", 0);
        AddPlaying(w, L"cara", 1);
        Doubles(w)->ReceiveGameOver(Fields(c.message));
        // Compared with the flag in both directions, so the rows without a forfeit also prove that
        // 111 was not cued.
        EXPECT_EQ(w.app._script->GetNextState() == 111, c.forfeit);
        EXPECT_EQ(Player(w, L"bob").servletPoints, c.bob);
        EXPECT_EQ(Player(w, L"cara").servletPoints, c.cara);
    }
}

// Whatever its count, the message ends the practice player's bonus round.
class GameOverForAPracticePlayer : public testing::TestWithParam<const wchar_t*> {};
// A normal, a negative and an absent count. Zero is left out because it takes the forfeit path
// tested above.
INSTANTIATE_TEST_SUITE_P(Counts, GameOverForAPracticePlayer, testing::Values(L"go~1~anna~3", L"go~-2", L"go"));

TEST_P(GameOverForAPracticePlayer, InTheBonusRound) {
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    w.Step(10);
    Doubles(w)->SetState(ZarnLogic::RUSHPOT_STATE);
    Doubles(w)->_rushpotRound = Doubles(w)->_practiceMode = true;
    // Set beforehand so that the false checked at the end is the message's doing and not a start
    // value.
    Doubles(w)->_gameStarted = Doubles(w)->_noPass = true;
    Doubles(w)->_currentQuestion = PutQuestion(*Doubles(w), 4);
    Doubles(w)->_roundIndex = Doubles(w)->_questionCount = 5;
    Doubles(w)->ReceiveGameOver(Fields(GetParam()));
    // The wrap-up state is entered within the call itself: no step has run, and no state is
    // pending after it.
    EXPECT_EQ(w.LogicState(), ZarnLogic::RUSHPOT_WRAP_UP_STATE);
    EXPECT_EQ(Doubles(w)->GetNextState(), -1) << "state 10 is not entered";
    EXPECT_EQ(Doubles(w)->_currentQuestion, nullptr);
    EXPECT_EQ(Doubles(w)->_roundIndex, 0);
    EXPECT_EQ(Doubles(w)->_questionCount, 0);
    EXPECT_FALSE(Doubles(w)->_gameStarted || Doubles(w)->_noPass);
    // Stands in for the cue of a running script, which this test does not start. Only this second
    // move makes the game-over state pending.
    Doubles(w)->ChangeState();
    EXPECT_EQ(Doubles(w)->GetNextState(), ZarnLogic::GAME_OVER_STATE) << "the script's cue ends the game";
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
        GameWorld w{Room()};
        ASSERT_TRUE(w.booted);
        AddPlaying(w, L"bob", 0);
        AddPlaying(w, L"cara", 1);
        w.app._roster.SetPoints(L"bob", 100);
        w.app._roster.SetPoints(L"cara", 100);
        // Both flags are set first because a player's entry replaces them. They end up false when
        // bob's entry is read without a known answer, and stay true when a count of -2 or a bare
        // "rp" means that no entry is read.
        w.app._roster.SetQuestionFlag(L"bob", 0);
        w.app._roster.SetQuestionFlag(L"bob", 1);
        Doubles(w)->_round = 3;
        Doubles(w)->_multiplier = 2;
        Doubles(w)->_questionCount = 3;
        // Round 3 uses slot 2, and the question count of 3 says that it has arrived; both are
        // needed before progress is taken.
        QuestionRecord* q = PutQuestion(*Doubles(w), 2);
        Doubles(w)->ReceiveRoundProgress(Fields(c.message));
        // The question is made current before any player is read, so this holds even for a player
        // count of -2. The bare command stops earlier and is left out.
        if (std::wstring(c.message) != L"rp") {
            EXPECT_EQ(Doubles(w)->_currentQuestion, q);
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
        GameWorld w{Room()};
        ASSERT_TRUE(w.booted);
        AddPlaying(w, L"bob", 0);
        Doubles(w)->_round = c.round;
        Doubles(w)->_questionCount = c.count;
        for (int i = 0; i < c.slots; ++i)
            PutQuestion(*Doubles(w), i);
        Doubles(w)->ReceiveRoundProgress(Fields(L"rp~1~bob~0~1~a1"));
        EXPECT_EQ(Doubles(w)->_currentQuestion, nullptr) << c.round << " " << c.count;
        // The entry has 0 as its flag and would mark bob finished, so false shows that the message
        // was given up before its players.
        EXPECT_FALSE(Player(w, L"bob").finished);
        EXPECT_TRUE(w.harness.LogContains(L"   Haven't received the question yet... exiting"));
    }
}

TEST(LogicMessages, RoundProgressPointsDoNotOverflow) {
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    AddPlaying(w, L"bob", 0);
    // Only 5 above the lowest int, while the answer is worth INT_MAX * 3. Both the product and the
    // subtraction would overflow, and the result must stop at INT_MIN.
    w.app._roster.SetPoints(L"bob", INT_MIN + 5);
    Doubles(w)->_round = 1;
    Doubles(w)->_multiplier = 3;
    Doubles(w)->_questionCount = 1;
    PutQuestion(*Doubles(w), 0)->_points = {INT_MAX, 10};
    Doubles(w)->ReceiveRoundProgress(Fields(L"rp~1~bob~1~1~a1"));
    EXPECT_EQ(Player(w, L"bob").points, INT_MIN);
}

TEST(LogicMessages, RushpotScores) {
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    Doubles(w)->_rushpotPoints = 600;
    // Four entries are announced, but dan has no score and is left out. Names are stored in lower
    // case, and an F before the number marks a score played for fun. The mismatch line concerns
    // anna alone: her 99 is neither 600 nor a fifth of it, and bob's 120, which is a fifth, does
    // not count for her.
    Doubles(w)->ReceiveRushpotScores(Fields(L"rps~4~Bob~F120~cara~85~anna~99~dan"));
    EXPECT_TRUE(Doubles(w)->_gotRushpotScores);
    ASSERT_EQ(Doubles(w)->_rushpotScores.size(), 3u);
    EXPECT_EQ(Doubles(w)->_rushpotScores[L"bob"].score, 120);
    EXPECT_TRUE(Doubles(w)->_rushpotScores[L"bob"].forFun);
    EXPECT_EQ(Doubles(w)->_rushpotScores[L"cara"].score, 85);
    EXPECT_FALSE(Doubles(w)->_rushpotScores[L"cara"].forFun);
    EXPECT_TRUE(w.harness.LogContains(L"   bob = 120 (For Fun)"));
    EXPECT_TRUE(w.harness.LogContains(L"   cara = 85 (For Pts)"));
    EXPECT_TRUE(w.harness.LogContains(L"   Doesn't match player's score of 600"));

    Doubles(w)->ReceiveRushpotScores(Fields(L"rps~1~eve~5"));
    // Asked with count() because looking the name up with [] would insert it.
    EXPECT_EQ(Doubles(w)->_rushpotScores.count(L"eve"), 0u) << "later scores in the same round are ignored";
}

TEST(LogicMessages, RushpotScoresEdges) {
    struct Case {
        const wchar_t* message;
        bool got;
        std::size_t entries;
    };
    // The message counts as received even when it holds no usable entry, so a wait for the scores
    // can end. A lone F still makes an entry, and a name that comes twice shares one.
    const Case cases[] = {
        {L"rps", true, 0},
        {L"rps~0", true, 0},
        {L"rps~-1~bob~5", true, 0},
        {L"rps~1~bob~F", true, 1},
        {L"rps~2~bob~1~bob~2", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << Debug::WS2S(c.message));
        GameWorld w{Room()};
        ASSERT_TRUE(w.booted);
        Doubles(w)->_rushpotPoints = 500;
        Doubles(w)->ReceiveRushpotScores(Fields(c.message));
        EXPECT_EQ(Doubles(w)->_gotRushpotScores, c.got);
        EXPECT_EQ(Doubles(w)->_rushpotScores.size(), c.entries);
    }
    // The local score matches the total or a fifth of it.
    for (const wchar_t* m : {L"rps~1~anna~500", L"rps~1~anna~100"}) {
        GameWorld w{Room()};
        ASSERT_TRUE(w.booted);
        Doubles(w)->_rushpotPoints = 500;
        Doubles(w)->ReceiveRushpotScores(Fields(m));
        EXPECT_FALSE(w.harness.LogContains(L"Doesn't match")) << Debug::WS2S(m);
    }
}

TEST(LogicMessages, Ratings) {
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    AddPlaying(w, L"bob", 0);
    AddPlaying(w, L"cara", 1);
    // The third entry repeats bob without a rating, so it is dropped and his 4 stays. The negative
    // count below must likewise keep the 6 from being read.
    Doubles(w)->ReceiveRatings(Fields(L"rtg~3~BOB~4~cara~2~bob"));
    EXPECT_EQ(Player(w, L"bob").rating, 4);
    EXPECT_EQ(Player(w, L"cara").rating, 2);
    Doubles(w)->ReceiveRatings(Fields(L"rtg~-1~bob~6"));
    Doubles(w)->ReceiveRatings(Fields(L"rtg"));
    EXPECT_EQ(Player(w, L"bob").rating, 4);
}

TEST(LogicMessages, Awards) {
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    Doubles(w)->ReceiveAward(Fields(L"awd~3~250~1"));
    // Numbers are read from their leading part: " 7x" gives 7, and a field too many is ignored.
    // The first log line repeats the text as it came, the second shows the parsed values. The
    // message after this one lacks its quantity and adds nothing.
    Doubles(w)->ReceiveAward(Fields(L"awd~ 7x~-5~2~extra"));
    Doubles(w)->ReceiveAward(Fields(L"awd~1~2"));
    ASSERT_EQ(Doubles(w)->_awards.size(), 2u);
    EXPECT_EQ(Doubles(w)->_awards[1].type, 7);
    EXPECT_EQ(Doubles(w)->_awards[1].amount, -5);
    EXPECT_EQ(Doubles(w)->_awards[1].quantity, 2);
    EXPECT_TRUE(w.harness.LogContains(L"Received award  7x - -5"));
    EXPECT_TRUE(w.harness.LogContains(L"   Type = 3, amount = 250, qty = 1"));
    EXPECT_TRUE(w.harness.LogContains(L"   Type = 7, amount = -5, qty = 2"));

    for (int i = 0; i < 100; ++i)
        Doubles(w)->ReceiveAward(Fields(L"awd~2~" + std::to_wstring(i) + L"~1"));
    ASSERT_EQ(Doubles(w)->_awards.size(), ZarnLogic::MAX_AWARDS);
    // Two awards were in the list before the loop, so the entry at index n holds the amount n - 2.
    // The last index is MAX_AWARDS - 1, which gives MAX_AWARDS - 3; any other amount would mean
    // that a late award had pushed out an earlier one.
    EXPECT_EQ(Doubles(w)->_awards.back().amount, static_cast<int>(ZarnLogic::MAX_AWARDS) - 3) << "the first ones kept";
    EXPECT_TRUE(w.harness.LogContains(L"awards already: award 2 - 99 dropped"));
}
