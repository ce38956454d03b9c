// The game logic's life cycle and its entry into a running game by the server's mode: live or
// practice by the join time, the summary joiner, the survey and the bonus round, the mode
// message's fields, and what the logic's end leaves behind.

#include "framework/core/StringUtils.h"
#include "tests/game/LogicDoubles.h"

#include "framework/audio/Channel.h"
#include "framework/audio/Sound.h"
#include "shell/LobbyListener.h"

#include <gtest/gtest.h>

using gameworld::GameWorld;
using logictest::AddPlaying;
using logictest::Doubles;
using logictest::Room;

namespace {

// The fields of a game message, split as the dispatcher splits them.
std::vector<std::wstring> Fields(const std::wstring& message) {
    // The message type stays in the list as field 0, so ReceiveMode gets the whole message, with
    // its first value at index 1.
    std::vector<std::wstring> out;
    StringUtils::SplitString(message, L"~", out);
    return out;
}

} // namespace

TEST(LogicInit, ReadsSettingsAndEntersTheHoldingPen) {
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    ZarnLogic& logic = *Doubles(w);
    EXPECT_EQ(logic._localName, L"anna");
    EXPECT_EQ(logic._answerTime, 2);
    EXPECT_EQ(logic._joinTime, 30);
    EXPECT_EQ(logic._round, 1);
    // Booting only asks for the start state. The one Step further down enters it and moves
    // straight on to the holding pen, which is why the entered list holds both 0 and 1.
    EXPECT_EQ(logic.GetNextState(), ZarnLogic::START_STATE);
    ZarnMP::_chatAllowed = true;
    // Cleared first, so the check after the step proves that entering the states turned it on.
    w.app._lockEnabled = false;
    w.Step(10);
    EXPECT_EQ(Doubles(w)->entered, (std::vector<int>{0, 1}));
    EXPECT_EQ(w.LogicState(), ZarnLogic::HOLDING_PEN_STATE);
    EXPECT_TRUE(w.app._matcher->IsReceiving()) << "the pump runs from the start state on";
    EXPECT_TRUE(w.app._lockEnabled);
    EXPECT_TRUE(w.Sent().empty());
}

TEST(LogicInit, NobodySignedInGivesAnEmptyName) {
    GameWorld w{Room(false)};
    ASSERT_TRUE(w.booted);
    w.app._script->GetLoginRecord()->Logout();
    // Init runs again by hand after the logout; the name it leaves must be empty, whatever the
    // boot stored.
    Doubles(w)->Init();
    EXPECT_EQ(Doubles(w)->_localName, L"");
}

// Every server mode, each in a fresh room: anna alone with bob, 30 s join time.
TEST(LogicInitMode, EveryServerMode) {
    struct Case {
        const char* what;
        int mode;
        // A summary joiner practises even well inside the join time: round 2 with 2 s gone goes to
        // state 6, keeps its scoring flag and hears no voice-over.
        bool summary;
        int seconds;
        int nextState;        // -1: no state change asked for
        const char* launched; // the round script started at once, "" for none
        bool practice;
        bool ingSent;
        int included; // -1 unchanged, 0 out of scoring, 1 in scoring
        bool notice;
        const wchar_t* voice; // voice-over played, null for none
        // In modes 2 to 5 the round is the mode less 1 and the index one less again, so mode 4
        // gives round 3 and index 2. The bonus modes 6 and 7 leave the round at 1 and set the
        // index to 4.
        int round, roundIndex;
        bool scoresZeroed;
    };
    // The first number in a survey launch is the time left: 20 less the seconds gone, so 9 s gone
    // leaves 11. With 10 s gone no survey starts and state 2 is asked for instead. The join limit
    // is inclusive: 30 s gone still plays live, 31 s practises.
    const Case cases[] = {
        {"idle", 0, false, 500, 2, "", false, false, -1, false, nullptr, 1, 0, false},
        {"game over", 8, true, 500, 2, "", false, false, -1, false, nullptr, 1, 0, false},
        {"survey, 9 s gone", 1, false, 9, -1, "survey 11 15 solo", false, true, 1, false, nullptr, 1, 0,
         true},
        {"survey, 0 s gone", 1, false, 0, -1, "survey 20 15 solo", false, true, 1, false, nullptr, 1, 0,
         true},
        {"survey, 10 s gone", 1, false, 10, 2, "", false, false, -1, false, nullptr, 1, 0, false},
        {"round 1 in time", 2, false, 30, 2, "", false, true, 1, false, nullptr, 1, 0, false},
        {"round 3 one second late", 4, false, 31, 2, "", true, false, 0, true, L"VO_GAME_IN_PROGRESS", 3, 2,
         false},
        {"round 4 in time", 5, false, 3, 2, "", false, true, 1, false, nullptr, 4, 3, false},
        {"round 2 during its summary", 3, true, 2, 6, "", true, false, -1, true, nullptr, 2, 1, false},
        {"bonus round in time", 6, false, 12, 8, "", false, true, 1, false, nullptr, 1, 4, false},
        {"bonus round late", 7, false, 90, 8, "", true, false, 0, true, L"VO_RP_JOIN_NO_POINTS", 1, 4, false},
        {"bonus round wrap-up", 6, true, 3, -1, "survey 49 15 solo", false, false, -1, false, nullptr, 1, 4,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameWorld w{Room()};
        ASSERT_TRUE(w.booted);
        AddPlaying(w, L"bob", -1);
        w.app._roster.SetPoints(L"bob", 120);
        w.app._roster.SetFinished(L"anna", true);
        // Rows that expect a change start from the opposite value, so they can't pass by accident.
        // The unchanged rows start at false, which the last branch of the scoring check relies on.
        w.app._roster.SetIncludedInScoring(L"anna", c.included == 0);
        w.app._roster.redTotal = 40;
        Doubles(w)->_teamScores[0] = 40;
        // This uses up the start state left pending by the boot; without it, the next state read
        // after InitMode could be a leftover instead of InitMode's own request.
        w.Step(10); // the holding pen
        Doubles(w)->entered.clear();
        ZarnMP::_joinedGame = false;
        // Any sound played before the mode entry would spoil the comparison of the whole sound
        // list below.
        Audio::ClearPlayedSounds();

        Doubles(w)->InitMode(c.mode, c.summary, c.seconds);

        EXPECT_TRUE(ZarnMP::_joinedGame);
        EXPECT_EQ(Doubles(w)->GetNextState(), c.nextState);
        const std::vector<std::string> launched = Doubles(w)->launched;
        if (*c.launched) {
            EXPECT_EQ(launched, std::vector<std::string>{c.launched});
        } else {
            EXPECT_TRUE(launched.empty());
        }
        EXPECT_EQ(Doubles(w)->_practiceMode, c.practice);
        const std::vector<std::string> sent = w.Sent();
        // In this table "ing~" goes out in exactly the rows that put the player into scoring; a
        // practice joiner sends nothing.
        EXPECT_EQ(sent, c.ingSent ? std::vector<std::string>{"ing~"} : std::vector<std::string>{});
        if (c.included >= 0) {
            EXPECT_EQ(w.app._roster.IsIncludedInScoring(L"anna"), c.included == 1);
        } else {
            EXPECT_EQ(w.app._roster.IsIncludedInScoring(L"anna"), false) << "left as it was";
        }
        EXPECT_EQ(Doubles(w)->_practiceText != nullptr, c.notice);
        EXPECT_EQ(w.CountMembers(L"PracticeText"), c.notice ? 1 : 0);
        if (c.voice) {
            EXPECT_EQ(w.SoundIds(), std::vector<std::wstring>{c.voice});
        } else {
            EXPECT_TRUE(w.SoundIds().empty());
        }
        EXPECT_EQ(Doubles(w)->_round, c.round);
        EXPECT_EQ(Doubles(w)->_roundIndex, c.roundIndex);
        // A joiner counts as having had the questions of the earlier rounds. Joining round 3
        // starts the count at 2, so the arrival of that round's own question brings it level with
        // the round and ends the wait for a question.
        EXPECT_EQ(Doubles(w)->_questionCount, c.roundIndex);
        // Idle and game over drop the summary flag: the game over row passes true and must still
        // end with false.
        EXPECT_EQ(Doubles(w)->_joinSummary, c.summary && c.mode != 8 && c.mode != 0);
        if (c.scoresZeroed) {
            EXPECT_EQ(w.app._roster.GetPoints(L"bob"), 0);
            EXPECT_EQ(w.app._roster.redTotal, 0);
            EXPECT_EQ(Doubles(w)->_teamScores[0], 0);
        }
        if (c.mode == 0 || c.mode == 8) {
            EXPECT_EQ(w.app._roster.GetPoints(L"bob"), 0) << "idle and game over reset every player's points";
            EXPECT_EQ(w.app._roster.redTotal, 40) << "but not the team totals";
        }
        // With _gameStarted set, the start-game state goes straight on to the question wait
        // instead of waiting for the start button. LogicStateTest.cpp covers that side.
        if (c.mode >= 2 && c.mode <= 5 && !c.summary) {
            EXPECT_EQ(Doubles(w)->_gameStarted, !c.practice);
        }
    }
}

TEST(LogicInitMode, LocalPlayerNotFinishedUnlessPractising) {
    struct Case {
        int mode;
        int seconds;
        bool finishedAfter;
    };
    // The flag is raised before each entry, so false means InitMode cleared it. The two joins at
    // 500 s are far past the 30 s limit and must leave the player finished.
    const Case cases[] = {{0, 0, false}, {2, 5, false}, {2, 500, true}, {6, 5, false}, {7, 500, true}};
    for (const Case& c : cases) {
        // Packs both inputs into one number for the failure text: mode 7 with 500 s shows as 7500.
        SCOPED_TRACE(c.mode * 1000 + c.seconds);
        GameWorld w{Room()};
        ASSERT_TRUE(w.booted);
        w.app._roster.SetFinished(L"anna", true);
        Doubles(w)->InitMode(c.mode, false, c.seconds);
        std::vector<PlayerRecord> players;
        w.app._roster.GetPlayers(players, false, false);
        // The room holds anna alone, so the first record is the local player; the assertion also
        // guards the index used next.
        ASSERT_EQ(players.size(), 1u);
        EXPECT_EQ(players[0].finished, c.finishedAfter);
    }
}

TEST(LogicInitMode, ModesOutsideTheRangeAreLoggedAndIgnored) {
    // One past the highest mode, one below the lowest, and one far outside.
    for (int mode : {9, -1, 1000}) {
        GameWorld w{Room()};
        ASSERT_TRUE(w.booted);
        w.Step(10);
        // Reset so that it would show if InitMode set it before rejecting the mode. The true
        // summary argument below serves the same purpose for _joinSummary.
        ZarnMP::_joinedGame = false;
        Doubles(w)->InitMode(mode, true, 0);
        EXPECT_TRUE(w.harness.LogContains(L"ZarnLogic::InitMode() - Other server mode"));
        EXPECT_EQ(Doubles(w)->GetNextState(), -1);
        EXPECT_FALSE(Doubles(w)->_joinSummary);
        EXPECT_FALSE(ZarnMP::_joinedGame);
        EXPECT_TRUE(Doubles(w)->launched.empty());
    }
}

TEST(LogicInitMode, NegativeSecondsCountAsNone) {
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    Doubles(w)->InitMode(1, false, -30);
    EXPECT_EQ(Doubles(w)->launched, std::vector<std::string>{"survey 20 15 solo"}) << "not a 50-second survey";
    // With a join time of 0 nothing but 0 s gone is in time. The -1 counts as 0, and 0 is not past
    // 0, so the entry stays live.
    Doubles(w)->_joinTime = 0;
    Doubles(w)->InitMode(3, false, -1);
    EXPECT_FALSE(Doubles(w)->_practiceMode);
}

TEST(LogicInitMode, SecondPracticeEntryReplacesTheNotice) {
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    Doubles(w)->InitMode(3, false, 100);
    ASSERT_EQ(w.CountMembers(L"PracticeText"), 1);
    // The three entries take different ways into practice: late for a round, during a summary, and
    // late for the bonus round. Each must take the earlier notice down before adding its own.
    Doubles(w)->InitMode(3, true, 100);
    Doubles(w)->InitMode(7, false, 100);
    EXPECT_EQ(w.CountMembers(L"PracticeText"), 1);
    w.DeleteLogic();
    EXPECT_EQ(w.CountMembers(L"PracticeText"), 0) << "the notice goes with the logic";
}

TEST(LogicInitMode, TeamGameSurveyIsNotSolo) {
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    w.app._script->_teamMode = true;
    // With 5 s gone, 20 - 5 leaves the 15 that comes first in the launch text.
    Doubles(w)->InitMode(1, false, 5);
    EXPECT_EQ(Doubles(w)->launched, std::vector<std::string>{"survey 15 15 team"});
    EXPECT_TRUE(Doubles(w)->_surveyActive);
    EXPECT_EQ(Doubles(w)->_currentQuestion, nullptr);
}

TEST(LogicReceiveMode, TotalsThenTheModeChange) {
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    // Twelve fields: the type, the mode, the summary flag, the seconds gone, then four scores for
    // the first team and four for the second. Here the sums are 10 + 0 + 0 + 0 and 5 + 0 + 0 + 0.
    Doubles(w)->ReceiveMode(Fields(L"m~2~0~25~10~0~0~0~5~0~0~0"));
    EXPECT_EQ(Doubles(w)->_teamScores[0], 10);
    EXPECT_EQ(Doubles(w)->_teamScores[1], 5);
    EXPECT_EQ(w.app._roster.redTotal, 10);
    EXPECT_EQ(w.app._roster.blueTotal, 5);
    EXPECT_TRUE(w.harness.LogContains(L"ZarnLogic::ReceiveMode() - Team scores so far are 10:5"));
    EXPECT_EQ(Doubles(w)->GetNextState(), ZarnLogic::START_GAME_STATE);
    EXPECT_FALSE(Doubles(w)->_practiceMode) << "25 s is within the join time";
    EXPECT_EQ(w.Sent(), std::vector<std::string>{"ing~"});

    // Only "1" is the summary flag; numbers take their leading digits; a trailing "~" is harmless.
    Doubles(w)->ReceiveMode(Fields(L"m~4~true~ 31s~1~2~3~4~x~-5~+6~7~"));
    // The sums replace the earlier totals. Here 1 + 2 + 3 + 4 is 10; adding to the first message's
    // 10 would have given 20.
    EXPECT_EQ(Doubles(w)->_teamScores[0], 10);
    // The x reads as 0, so the second team gets 0 - 5 + 6 + 7 = 8.
    EXPECT_EQ(Doubles(w)->_teamScores[1], 8);
    EXPECT_FALSE(Doubles(w)->_joinSummary);
    EXPECT_TRUE(Doubles(w)->_practiceMode) << "31 s is past the join time";
    EXPECT_EQ(Doubles(w)->_round, 3);
}

TEST(LogicReceiveMode, ShortMessagesAreSkipped) {
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    w.Step(10);
    // A marker value: the longest message below carries a 10 for this team, so a message handled
    // in part would overwrite the 7.
    Doubles(w)->_teamScores[0] = 7;
    // The last of these has eleven fields, one short of the twelve needed, and must be dropped
    // whole: neither the totals nor the state may change.
    for (const wchar_t* message : {L"m", L"m~2", L"m~2~0~25~10~0~0~0~5~0~0"}) {
        Doubles(w)->ReceiveMode(Fields(message));
        EXPECT_EQ(Doubles(w)->_teamScores[0], 7) << message;
        EXPECT_EQ(Doubles(w)->GetNextState(), -1) << message;
    }
    EXPECT_TRUE(w.harness.LogContains(L"message skipped"));
}

TEST(LogicReceiveMode, HugeScoresDoNotOverflow) {
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    // The third score is first cut to the int maximum, and the sum then stays at that maximum
    // instead of wrapping. The second team starts at the int minimum, and the three -9 must not
    // push it round to a positive number.
    Doubles(w)->ReceiveMode(Fields(L"m~0~0~0~2147483647~2147483647~99999999999999~1~-2147483648~-9~-9~-9"));
    EXPECT_EQ(Doubles(w)->_teamScores[0], 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so the minimum can't be
    // formed by negating it.
    EXPECT_EQ(Doubles(w)->_teamScores[1], -2147483647 - 1);
}

TEST(LogicFields, NumbersReadAsTheProtocolSays) {
    // Leading blanks and one sign are accepted, and reading stops at the first character that is
    // not a digit. A sign must touch its digits, so " - 3" gives 0. Values outside the int range
    // stop at its nearest end.
    const struct {
        const wchar_t* text;
        int value;
    } cases[] = {{L"42", 42},
                 {L"  42", 42},
                 {L"-7", -7},
                 {L"+7", 7},
                 {L"12abc", 12},
                 {L"abc", 0},
                 {L"", 0},
                 {L"-", 0},
                 {L" - 3", 0},
                 {L"\t5", 5},
                 {L"007", 7},
                 {L"2147483647", 2147483647},
                 {L"2147483648", 2147483647},
                 {L"-2147483648", -2147483647 - 1},
                 {L"-99999999999999999999", -2147483647 - 1},
                 {L"1e5", 1}};
    for (const auto& c : cases)
        EXPECT_EQ(ZarnLogic::FieldToInt(c.text), c.value) << c.text;
}

TEST(LogicLifeCycle, DestructionDropsHeldUpdatesAndKeepsOtherListenersNotices) {
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    // With caching on, the lobby update below is held back instead of being handled. The logic's
    // destruction has to empty that store, or carl's entry would remain after the logic is gone.
    w.app._listener.SetCaching(true);
    w.app._listener.receivedMatcherLobbyAdd("carl", 0, -1, 0, 1500, 0);
    ASSERT_EQ(w.app._listener.GetCache().size(), 1u);

    struct Listener : CueListener {
        int ends = 0;
        void Cue(CastMember*, int, const std::wstring&) override { ++ends; }
    } other;
    const int mine = Sound::Play(L"AU_GAME_OVER", static_cast<CueListener*>(w.logic), 13, 1);
    const int theirs = Sound::Play(L"AU_GAME_OVER", &other, -1, 1);
    ASSERT_GE(mine, 0);
    ASSERT_GE(theirs, 0);
    // Both recordings have ended; their notices wait for the next frame.
    w.harness.EndSound(mine);
    w.harness.EndSound(theirs);

    // The deletion falls between the end of the sounds and the frame that delivers their notices.
    // A notice still queued for the logic would reach a destroyed object in the Step below, while
    // the other listener's must still arrive.
    w.DeleteLogic();
    EXPECT_TRUE(w.app._listener.GetCache().empty());
    EXPECT_TRUE(w.harness.LogContains(L"ZarnLogic::~ZarnLogic() - Cleaning up anims"));
    w.Step();
    EXPECT_EQ(other.ends, 1) << "the logic drops its own notices only";
}
