// The game logic's question messages: the question table a "q" fills (late joiners, multipliers,
// the expected total), the survey question of "sq", the right answers of "ra", and the table's
// slot and survey helpers.

#include "tests/game/LogicDoubles.h"

#include "comm/PC1.h"
#include "game/QuestionRecord.h"
#include "shell/ZarnMPConfigFile.h"

#include <climits>

using gameworld::GameWorld;
using logictest::AddPlaying;
using logictest::Doubles;
using logictest::Room;

namespace {

// Works only once SetUp has given PC1 its key, so call it from a test body and not from static
// data. The cipher text is widened because game messages are wide strings.
std::wstring Enc(const std::string& plain) {
    return Debug::S2WS(PC1::Encrypt(plain));
}

// A question "id" with the answers (id, points) in message order; the record works out its average.
std::wstring Question(const std::wstring& id, const std::vector<std::pair<std::wstring, int>>& answers) {
    // For the id Q1 and the one answer (a, 20) this gives q~Q1~1~, the two enciphered texts, ~1
    // for the answer count, then ~a~, the enciphered CAT and ~20. The count comes from the vector,
    // so the messages built here are always complete; short ones are written out by hand in the
    // tests.
    std::wstring m = L"q~" + id + L"~1~" + Enc("name a pet") + L"~" + Enc("someone") + L"~" +
                     std::to_wstring(answers.size());
    for (const auto& a : answers)
        m += L"~" + a.first + L"~" + Enc("CAT") + L"~" + std::to_wstring(a.second);
    return m;
}

// Compares names exactly, so pass the name as the roster holds it. The result points into the
// roster's own list and is null for an unknown name; callers that use it directly must have added
// the player first.
const PlayerRecord* Find(GameWorld& w, const std::wstring& name) {
    for (const PlayerRecord& p : w.app._roster.players)
        if (p.name == name)
            return &p;
    return nullptr;
}

// Each test's world with the cipher key the "q" keys are written in.
class LogicQuestions : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running with no key. TearDown drops the key
    // again so that it does not carry over into tests outside this fixture.
    void SetUp() override { ASSERT_TRUE(PC1::SetKey("testkey-16chars!")); }
    void TearDown() override { PC1::ClearKey(); }
};

} // namespace

TEST_F(LogicQuestions, LateJoinerFillsTheSlotOfItsRound) {
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    AddPlaying(w, L"bob", 0);
    ZarnLogic& logic = *Doubles(w);
    // Two rounds are over but the table is still empty, as for a player who joins in round 3. The
    // question must land at index 2, with blank records put in at 0 and 1 to keep slot and round
    // in step.
    logic._round = 3;
    logic._roundIndex = logic._questionCount = 2;
    w.app._roster.SetQuestionFlag(L"bob", 1);
    logic.ReceiveQuestion(Question(L"Q7", {{L"a1", 30}, {L"a2", 10}}));
    ASSERT_EQ(logic._questionSlots.size(), 3u);
    EXPECT_EQ(logic._questionSlots[0]->GetId(), L"");
    EXPECT_EQ(logic._questionSlots[1]->GetId(), L"");
    EXPECT_EQ(logic._questionSlots[2]->GetId(), L"Q7");
    EXPECT_EQ(logic._questionSlots[2]->GetName(), L"Question");
    EXPECT_EQ(logic._questionCount, 3);
    EXPECT_EQ(logic._multiplier, 2);
    const int average = logic._questionSlots[2]->GetAverage();
    // Without this check an average of 0 would let the total below match as 0 == 0, whatever the
    // multiplier.
    ASSERT_GT(average, 0);
    EXPECT_EQ(logic._expectedTotal, average * 2);
    EXPECT_FALSE(logic._gameStarted);
    EXPECT_FALSE(Find(w, L"bob")->answerFound[1]) << "a new question clears the answer flags";
    EXPECT_TRUE(w.harness.LogContains(L"   ReceiveIndex is 3"));
    EXPECT_TRUE(w.harness.LogContains(L"   Average: " + std::to_wstring(average) + L" x2 = " +
                                      std::to_wstring(average * 2)));
}

TEST_F(LogicQuestions, MultiplierByRound) {
    struct Case {
        int round, before, multiplier;
        bool started;
    };
    // Rounds 1 to 4 start from a multiplier other than the expected one, so those rows prove that
    // it is set. Rounds 5 and 6 start with the expected value and show that it comes out the same:
    // 3 for round 5 and 2 for round 6.
    const Case cases[] = {{1, 7, 1, true},  {2, 7, 1, true},  {3, 7, 2, false},
                          {4, 1, 3, false}, {5, 3, 3, false}, {6, 2, 2, false}};
    for (const Case& c : cases) {
        GameWorld x{Room()};
        ASSERT_TRUE(x.booted);
        Doubles(x)->_round = c.round;
        Doubles(x)->_multiplier = c.before;
        Doubles(x)->_expectedTotal = 5;
        Doubles(x)->ReceiveQuestion(Question(L"Q1", {{L"a", 20}}));
        EXPECT_EQ(Doubles(x)->_multiplier, c.multiplier) << c.round;
        // A single answer of 20 points averages 18 in the record. The start value of 5 shows that
        // the question is added to the total and does not replace it: round 3 gives 5 + 18 * 2 =
        // 41, round 4 gives 5 + 18 * 3 = 59.
        EXPECT_EQ(Doubles(x)->_expectedTotal, 5 + 18 * c.multiplier) << c.round;
        EXPECT_EQ(Doubles(x)->_gameStarted, c.started) << c.round;
    }
}

TEST_F(LogicQuestions, HugeAverageDoesNotOverflowTheExpectedTotal) {
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    AddPlaying(w, L"bob", 0);
    Doubles(w)->_round = 4;
    Doubles(w)->_expectedTotal = 100;
    Doubles(w)->ReceiveQuestion(Question(L"Q1", {{L"a", INT_MAX}}));
    // Confirms the premise of the test: round 4 triples the average, so anything above a third of
    // INT_MAX cannot be held in an int. The total must then stop at INT_MAX instead of wrapping
    // round.
    EXPECT_GT(Doubles(w)->_questionSlots[0]->GetAverage(), INT_MAX / 3);
    EXPECT_EQ(Doubles(w)->_expectedTotal, INT_MAX);
}

TEST_F(LogicQuestions, TheTableHoldsAGamesNineQuestions) {
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    AddPlaying(w, L"bob", 0);
    int total = 0;
    for (int i = 0; i < 12; ++i) {
        // Taken after the ninth question (i = 8) and before the tenth, so it is the total that the
        // three surplus questions must leave alone.
        if (i == 9)
            total = Doubles(w)->_expectedTotal;
        // Set anew before each message because an accepted question clears it. After the loop it
        // can only still be set if the last question was dropped before the clearing step.
        w.app._roster.SetQuestionFlag(L"bob", 1);
        Doubles(w)->ReceiveQuestion(Question(L"Q" + std::to_wstring(i), {{L"a1", 10}}));
    }
    ASSERT_EQ(Doubles(w)->_questionSlots.size(), 9u);
    EXPECT_EQ(Doubles(w)->_questionCount, 9);
    EXPECT_EQ(Doubles(w)->_questionSlots[8]->GetId(), L"Q8");
    EXPECT_EQ(Doubles(w)->_expectedTotal, total) << "a dropped question adds nothing";
    EXPECT_TRUE(w.harness.LogContains(L"   ... the game's 9 questions are in: question dropped"));
    EXPECT_TRUE(Find(w, L"bob")->answerFound[1]) << "a dropped question clears no flags";
}

TEST_F(LogicQuestions, UndecipherableQuestionChangesNothing) {
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    AddPlaying(w, L"bob", 0);
    // The count starts at 1 and not 0, so a handler that reset it on failure would be noticed as
    // well as one that raised it.
    Doubles(w)->_questionCount = 1;
    // The three ways to fail: the message ends before its enciphered fields, the field is there
    // but is no cipher text, and the command stands alone.
    for (const wchar_t* bad : {L"q~Q1~2", L"q~Q1~2~not a cipher", L"q"}) {
        Doubles(w)->ReceiveQuestion(bad);
        EXPECT_TRUE(Doubles(w)->_questionSlots.empty()) << bad;
        EXPECT_EQ(Doubles(w)->_questionCount, 1) << bad;
    }
    EXPECT_TRUE(w.harness.LogContains(L"   Question could not be deciphered!"));
}

TEST_F(LogicQuestions, DumpSwitchLogsTheKeysOnlyWithOperatorCommands) {
    for (bool commands : {false, true}) {
        SCOPED_TRACE(commands ? "operator commands on" : "operator commands off");
        // Each pass needs its own world, since the check for CAT searches the whole log and would
        // find the other pass's output.
        GameWorld w{Room()};
        ASSERT_TRUE(w.booted);
        AddPlaying(w, L"bob", 0);
        w.app._config->_operatorCommands = commands;
        w.app._script->_questionDump = true;
        Doubles(w)->ReceiveQuestion(Question(L"Q1", {{L"a9", 25}}));
        // The answer id and its points are logged in both passes; the operator switch decides only
        // about the deciphered text.
        EXPECT_TRUE(w.harness.LogContains(L"   (a9) 25"));
        EXPECT_EQ(w.harness.LogContains(L"CAT"), commands) << "the deciphered key";
    }
}

TEST_F(LogicQuestions, RightAnswers) {
    struct Case {
        const char* what;
        const wchar_t* player;
        const wchar_t* question;
        const wchar_t* answer;
        bool current, rushpot;
        int flagged; // the flag of bob set, -1 none
    };
    // Answers are kept in reverse message order: a2 is index 0, a1 index 1.
    const Case cases[] = {
        {"mixed-case name", L"BoB", L"Q5", L"a1", true, false, 1},
        {"other question", L"bob", L"Q6", L"a1", true, false, -1},
        {"unknown answer", L"bob", L"Q5", L"zz", true, false, -1},
        {"no current question", L"bob", L"Q5", L"a1", false, false, -1},
        {"bonus round", L"bob", L"Q5", L"a2", true, true, -1},
    };
    for (const Case& c : cases) {
        GameWorld x{Room()};
        ASSERT_TRUE(x.booted);
        AddPlaying(x, L"bob", 0);
        Doubles(x)->ReceiveQuestion(Question(L"Q5", {{L"a1", 30}, {L"a2", 10}}));
        // The table's only record is the current question, or there is none. An answer counts only
        // when its question id matches the current record, which is why Q6 sets nothing.
        Doubles(x)->_currentQuestion = c.current ? Doubles(x)->_questionSlots[0] : nullptr;
        Doubles(x)->_rushpotRound = c.rushpot;
        Doubles(x)->ReceiveRightAnswer(c.player, c.question, c.answer);
        const PlayerRecord* bob = Find(x, L"bob");
        // All seven flags are compared, so a right answer stored under a wrong index fails too.
        // The bonus round row names a known answer, a2, and must still set no flag.
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(bob->answerFound[i], i == c.flagged) << c.what << " flag " << i;
    }
    GameWorld x{Room()};
    ASSERT_TRUE(x.booted);
    Doubles(x)->ReceiveQuestion(Question(L"Q5", {{L"a1", 30}}));
    Doubles(x)->_currentQuestion = Doubles(x)->_questionSlots[0];
    // An answer id that the question lacks is looked up as -1, and that index reaches the log
    // line; the "unknown answer" row above shows that no flag follows from it.
    Doubles(x)->ReceiveRightAnswer(L"bob", L"Q5", L"nope");
    EXPECT_TRUE(x.harness.LogContains(L"   Setting answer -1 for bob"));
}

TEST_F(LogicQuestions, AdvanceQuestionSlotWalksBothPanels) {
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    ZarnLogic& logic = *Doubles(w);
    for (int i = 0; i < 9; ++i)
        logic._questionSlots.push_back(new QuestionRecord());
    struct Case {
        int index;
        int slot; // -1: nothing to advance to
    };
    // Indexes 0 to 8 lead to the slot of the same number. From 9 on the second panel reuses the
    // later slots at index - 5: 9 gives 4 and 13 gives 8. Index 14 is past the end, and a negative
    // one is refused too.
    const Case cases[] = {{0, 0}, {3, 3}, {8, 8}, {9, 4}, {13, 8}, {14, -1}, {20, -1}, {-1, -1}};
    for (const Case& c : cases) {
        logic._roundIndex = c.index;
        // Cleared for each case, so a pointer left by the previous one cannot pass for a result. A
        // refused move must leave both the pointer and the index as they were.
        logic._currentQuestion = nullptr;
        const bool moved = logic.AdvanceQuestionSlot();
        EXPECT_EQ(moved, c.slot >= 0) << c.index;
        if (c.slot >= 0) {
            EXPECT_EQ(logic._currentQuestion, logic._questionSlots[static_cast<std::size_t>(c.slot)])
                << c.index;
            EXPECT_EQ(logic._roundIndex, c.index + 1);
        } else {
            EXPECT_EQ(logic._currentQuestion, nullptr) << c.index;
            EXPECT_EQ(logic._roundIndex, c.index);
        }
    }
}

// A slot the table has not filled yet.
TEST_F(LogicQuestions, AdvanceQuestionSlotStopsAtAnUnfilledSlot) {
    GameWorld x{Room()};
    ASSERT_TRUE(x.booted);
    Doubles(x)->_questionSlots.push_back(new QuestionRecord());
    // Index 1 is valid for a game but equals the table's size here, so the bound must come from
    // the records present and not from the nine a full table has.
    Doubles(x)->_roundIndex = 1;
    EXPECT_FALSE(Doubles(x)->AdvanceQuestionSlot());
}

TEST_F(LogicQuestions, SurveyQuestionReplacesTheOneOnDisplay) {
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    AddPlaying(w, L"bob", 0);
    ZarnLogic& logic = *Doubles(w);
    logic._surveyQuestion = new QuestionRecord();
    logic._currentQuestion = logic._surveyQuestion;
    // The old record is replaced while _currentQuestion still points at it, so the pointer has to
    // be reset to null. The new question is not put on display by this call; the test does that
    // itself on the next lines.
    logic.ReceiveSurveyQuestion(L"sq~S1~favourite colour?~-");
    ASSERT_NE(logic._surveyQuestion, nullptr);
    EXPECT_EQ(logic._surveyQuestion->GetId(), L"S1");
    EXPECT_EQ(logic._currentQuestion, nullptr);
    logic._currentQuestion = logic._surveyQuestion;
    EXPECT_EQ(logic.GetCurrentQuestionId(), L"S1");
    EXPECT_TRUE(w.Sent().empty());

    logic._currentQuestion = logic._surveyQuestion;
    // Too short to decipher, yet the old survey question goes all the same: both pointers end up
    // null, the id reads as empty, and a request for a new question is sent.
    logic.ReceiveSurveyQuestion(L"sq~S2");
    EXPECT_EQ(logic._surveyQuestion, nullptr);
    EXPECT_EQ(logic._currentQuestion, nullptr);
    EXPECT_EQ(logic.GetCurrentQuestionId(), L"");
    EXPECT_EQ(w.Sent(), (std::vector<std::string>{"rsq~"})) << "asks for another one";
    EXPECT_TRUE(w.harness.LogContains(L"   Question could not be deciphered!"));
}

TEST_F(LogicQuestions, AdvanceToPendingQuestion) {
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    AddPlaying(w, L"bob", 0);
    ZarnLogic& logic = *Doubles(w);
    logic._surveyQuestion = new QuestionRecord();
    logic._currentQuestion = logic._surveyQuestion;
    QuestionRecord* pending = new QuestionRecord();
    logic._pendingSurveyQuestion = pending;
    logic.AdvanceToPendingQuestion();
    // The same record moves over, it is not copied, so the pending pointer must be null afterwards
    // or two members would hold one record.
    EXPECT_EQ(logic._surveyQuestion, pending);
    EXPECT_EQ(logic._pendingSurveyQuestion, nullptr);
    EXPECT_EQ(logic._currentQuestion, nullptr);
    // Nothing is pending this time, so the survey question becomes null. The request still goes
    // out, which makes two in the list below.
    logic.AdvanceToPendingQuestion();
    EXPECT_EQ(logic._surveyQuestion, nullptr);
    EXPECT_EQ(w.Sent(), (std::vector<std::string>{"rsq~", "rsq~"})) << "sent in every case";
}
