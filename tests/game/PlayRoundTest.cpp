// The play round as a player lives it, on the fake clock with the real script: a right
// answer, three strikes, a pass, the clock running out, an answer already on the board, a
// full board, the multiplier intros of rounds 3 and 4, a practice player's early end, and the
// operator commands at the buzzer and in round 1.

#include "tests/support/GameWorld.h"
#include "tests/support/PrivateRunTree.h"

#include "framework/cast/CastMemberTextImage.h"
#include "framework/config/ConfigFile.h"
#include "framework/gfx/Image.h"
#include "game/CastMemberCountdownTimer.h"
#include "game/CastMemberNameLabel.h"
#include "game/CastMemberRoundScore.h"
#include "game/LogicRound.h"
#include "game/LogicScoreSummary.h"
#include "shell/ZarnMPConfigFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>

using gameworld::GameWorld;
using gameworld::QuestionTopFirst;

namespace {

// Plays whole rounds through a GameWorld. StartRound sets the round number, delivers a question
// and switches to the play round, ToAnswering runs on until the answer field opens, and then a
// test answers, passes, types without submitting or lets the clock run. The outcome is read from
// the script state, the messages sent and the sounds played. Sent hands over the messages gathered
// so far and empties the list, so a call whose result is dropped, like ClearPlayedSounds, marks
// where a test starts counting.
const std::vector<std::pair<std::string, int>> kFour = {
    {"SPOONS", 31}, {"BATTERIES", 17}, {"TAPE", 12}, {"PENS", 8}};

// A solo room of anna and bob in round `round`, with the question of that round received and
// the play round running up to the answer field.
void StartRound(GameWorld& w, int round = 1,
                const std::vector<std::pair<std::string, int>>& answers = kFour) {
    // Bob joins anna, who is already in the room.
    w.AddPlayer(L"bob", 0);
    w.logic->_round = round;
    // Both counters stand one below the round number, as in a room that has finished the rounds
    // before: round 3 gives 2. They are set before the question arrives and the play round starts.
    w.logic->_roundIndex = w.logic->_questionCount = round - 1;
    w.Deliver(QuestionTopFirst(answers));
    w.logic->ChangeState(ZarnLogic::PLAY_ROUND_STATE);
}

// A room of the team lobby, or of the solo lobby.
gameworld::Setup Room(bool team) {
    gameworld::Setup s;
    s.lobby = team ? 2 : 1;
    return s;
}

void ToAnswering(GameWorld& w) {
    // A failed ASSERT leaves only this helper, not the calling test, so the state is added to the
    // message to explain the failures that follow.
    ASSERT_TRUE(w.RunUntil([&] { return (w.ScriptState() == LogicRound::ANSWERING); })) << "state " << w.ScriptState();
}

int StrikeColumn(LogicRound* r) {
    CastMemberImage* strike = r->GetStrike();
    // The first strike uses column 0, so -1 is free to mean that no strike image is there.
    return strike && strike->GetImage() ? strike->GetImage()->GetFrameColumn() : -1;
}

} // namespace

TEST(PlayRound, RightAnswerIsRevealedCountedAndAnsweredAgain) {
    GameWorld w;
    ASSERT_TRUE(w.booted);
    StartRound(w, 3);
    ToAnswering(w);
    EXPECT_EQ(w.logic->GetCurrentQuestion()->GetId(), L"Q1");
    EXPECT_EQ(w.logic->_multiplier, 2);
    w.Sent();
    Audio::ClearPlayedSounds();

    w.Answer(L"batteries");
    // State 25 is the reveal. The answer text and its points are on the board here, but the score
    // changes only by the time the answer field opens again.
    ASSERT_TRUE(w.NextScript(25));
    // The board arrays are indexed by the answer's place from 1, so BATTERIES, second in kFour, is
    // entry 2. The same place appears as A2 in the message.
    CastMemberTextImage* text = w.logic->_topAnswerTexts[2];
    EXPECT_EQ(text->_textMark, 2);
    EXPECT_EQ(text->GetText(), L"BATTERIES");
    EXPECT_EQ(w.logic->_topAnswerPoints[2]->GetText(), L"17");
    EXPECT_EQ(w.Sent(), std::vector<std::string>{"srac~Q1~A2"});
    EXPECT_EQ(w.logic->_playerScore, 0) << "points come with the count-up";
    EXPECT_FALSE(w.logic->_allRevealed);

    ASSERT_TRUE(w.NextScript(LogicRound::ANSWERING));
    EXPECT_EQ(w.logic->_playerScore, 34) << "17 points times round 3's 2";
    EXPECT_EQ(w.ScriptAs<LogicRound>()->GetRoundScore()->GetScore(), 34);
    EXPECT_EQ(w.ScriptAs<LogicRound>()->GetRoundScore()->_textMark, 2);
    EXPECT_EQ(w.Played(L"AU_ANSWER_REVEAL_DING"), 1);
    // Either of two kinds of praise may be spoken, so the test asks for one in total rather than
    // for a particular one.
    EXPECT_EQ(w.Played(L"VO_RIGHT_ANSWER") + w.Played(L"VO_MISC_POSITIVE"), 1);
    EXPECT_EQ(w.Played(L"VO_TRY_AGAIN"), 1);
    EXPECT_EQ(w.ScriptAs<LogicRound>()->GetStrikes(), 0);
    EXPECT_TRUE(w.harness.LogContains(L"LogicRound::DoState( 30 ) - Restart time [immed]"));
    // The local player's answer is marked in the roster at once, as "ra" would.
    std::vector<PlayerRecord> players;
    w.app._roster.GetPlayers(players, false, false);
    ASSERT_EQ(players[0].name, L"anna");
    // The roster's flags count from 0, unlike the board arrays: the second answer is flag 1.
    EXPECT_TRUE(players[0].answerFound[1]);
    EXPECT_EQ(w.UnknownSounds(), 0);
}

TEST(PlayRound, ThreeWrongAnswersEndTheRound) {
    GameWorld w;
    ASSERT_TRUE(w.booted);
    StartRound(w);
    ToAnswering(w);
    w.Sent();
    Audio::ClearPlayedSounds();
    for (int strike = 1; strike <= 3; ++strike) {
        SCOPED_TRACE(strike);
        w.Answer(L"forks");
        // At state 33 the strike is already counted, but its image is read one step later. The
        // columns then run 0, 1, 2 for strikes 1 to 3.
        ASSERT_TRUE(w.RunUntil([&] { return (w.ScriptState() == 33); }));
        EXPECT_EQ(w.ScriptAs<LogicRound>()->GetStrikes(), strike);
        w.Step();
        EXPECT_EQ(StrikeColumn(w.ScriptAs<LogicRound>()), strike - 1);
        // After the third strike the answer field does not open again; the round runs on to END
        // instead.
        if (strike < 3) {
            ASSERT_TRUE(w.NextScript(LogicRound::ANSWERING));
        }
    }
    ASSERT_TRUE(w.RunUntil([&] { return (w.ScriptState() == LogicRound::END); }));
    w.Run(200);
    EXPECT_EQ(w.logic->GetState(), ZarnLogic::ONE_CUE_STATE) << "the round's cue";
    // The same wrong answer is sent and punished each time. Only answers already revealed on the
    // board are turned away without a strike.
    EXPECT_EQ(w.Sent(), (std::vector<std::string>{"srai~Q1~FORKS", "srai~Q1~FORKS", "srai~Q1~FORKS"}));
    EXPECT_EQ(w.Played(L"AU_ANSWER_AWWW"), 3);
    EXPECT_EQ(w.Played(L"VO_WRONG_ANSWER") + w.Played(L"VO_MISC_NEGATIVE"), 2) << "none on the third";
    EXPECT_EQ(w.Played(L"VO_STRIKE_ONE") + w.Played(L"VO_STRIKE_TWO") + w.Played(L"VO_STRIKE_THREE"), 3);
    EXPECT_EQ(w.Played(L"VO_STRIKE_THREE"), 1);
    // The label may still have state 100 pending or may already be in it, so both are accepted.
    EXPECT_EQ(w.ScriptAs<LogicRound>()->GetNameLabel()->GetNextState() == 100 ||
                  w.ScriptAs<LogicRound>()->GetNameLabel()->GetState() == 100,
              true);
}

TEST(PlayRound, APassIsOneBlankAndNoWrongAnswerComment) {
    GameWorld w;
    ASSERT_TRUE(w.booted);
    StartRound(w);
    ToAnswering(w);
    w.Sent();
    Audio::ClearPlayedSounds();
    w.PressPass();
    ASSERT_TRUE(w.NextScript(LogicRound::ANSWERING));
    // A pass goes out as a single blank, while a clock that runs out on an empty field sends
    // nothing after the last tilde. This keeps the two apart in the message.
    EXPECT_EQ(w.Sent(), std::vector<std::string>{"srai~Q1~ "});
    EXPECT_EQ(w.ScriptAs<LogicRound>()->GetStrikes(), 1);
    EXPECT_EQ(w.Played(L"VO_WRONG_ANSWER") + w.Played(L"VO_MISC_NEGATIVE") + w.Played(L"VO_TIME_UP"), 0);
    EXPECT_EQ(w.Played(L"VO_STRIKE_ONE"), 1);
    EXPECT_EQ(w.Played(L"VO_TRY_AGAIN_AFTER_STRIKE"), 1);
}

TEST(PlayRound, TheClockRunsOut) {
    struct Case {
        const wchar_t* typed;
        std::vector<std::string> sent;
        bool timeUp;
        bool strike;
    };
    // Text left in the field at the end is judged as if submitted: SPOONS is revealed without a
    // strike, LADLES costs one. Three blanks count as an empty field, and the time-up voice
    // belongs to the empty cases alone.
    const Case cases[] = {
        {L"", {"srai~Q1~"}, true, true},
        {L"   ", {"srai~Q1~"}, true, true},
        {L"SPOONS", {"srac~Q1~A1"}, false, false},
        {L"LADLES", {"srai~Q1~LADLES"}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed, c.typed + wcslen(c.typed)));
        GameWorld w;
        ASSERT_TRUE(w.booted);
            StartRound(w);
        ToAnswering(w);
        w.Sent();
        Audio::ClearPlayedSounds();
        // Typed but never submitted: the clock takes it.
        w.Type(c.typed);
        // The limit is large because the whole countdown has to pass before the round leaves
        // ANSWERING.
        ASSERT_TRUE(w.RunUntil([&] { return w.ScriptState() > LogicRound::ANSWERING; }, 60000));
        // The verdict shows in the state that comes first: 25 for a right answer, 33 for a strike.
        ASSERT_TRUE(w.RunUntil([&] { return (w.ScriptState() == 25) || (w.ScriptState() == 33); }));
        EXPECT_EQ(w.Sent(), c.sent);
        EXPECT_EQ((w.ScriptState() == 33), c.strike);
        if (c.strike) {
            // The time-up voice is checked at state 35, since it need not have started when the
            // strike is counted at 33.
            ASSERT_TRUE(w.RunUntil([&] { return (w.ScriptState() == 35); }));
            EXPECT_EQ(w.Played(L"VO_TIME_UP"), c.timeUp ? 1 : 0);
        }
    }
}

TEST(PlayRound, AnAnswerAlreadyOnTheBoard) {
    for (bool lastSecond : {false, true}) {
        SCOPED_TRACE(lastSecond ? "in the last second" : "with time left");
        GameWorld w;
        ASSERT_TRUE(w.booted);
            StartRound(w);
        ToAnswering(w);
        w.Answer(L"spoons");
        // Waiting for state 30 first makes sure that the next ANSWERING is the one after the
        // reveal.
        ASSERT_TRUE(w.NextScript(30));
        ASSERT_TRUE(w.NextScript(LogicRound::ANSWERING));
        w.Run(1000);
        w.Sent();
        Audio::ClearPlayedSounds();
        // Starting the countdown at 0 brings on the last second without playing through the rest.
        if (lastSecond)
            w.logic->GetCountdown()->Start(0);
        w.Answer(L"spoons");
        w.Step();
        w.Step();
        EXPECT_EQ(w.Played(L"AU_GOT_THAT_ANSWER"), 1);
        // With time left a repeated answer costs nothing: no strike, no message, and the field
        // stays open. At the end of the clock there is no time for another try, so the turn closes
        // as a time-out with one strike and an empty answer.
        if (!lastSecond) {
            EXPECT_EQ(w.ScriptState(), LogicRound::ANSWERING);
            EXPECT_EQ(w.Played(L"VO_GOT_THAT_ANSWER"), 1);
            EXPECT_EQ(w.ScriptAs<LogicRound>()->GetStrikes(), 0);
            EXPECT_TRUE(w.Sent().empty());
            EXPECT_GT(w.logic->GetCountdown()->GetSecondsLeft(), 1) << "no fresh countdown, the old one runs";
        } else {
            ASSERT_TRUE(w.RunUntil([&] { return (w.ScriptState() == 35); }));
            EXPECT_EQ(w.ScriptAs<LogicRound>()->GetStrikes(), 1);
            EXPECT_EQ(w.Sent(), std::vector<std::string>{"srai~Q1~"}) << "sent once, as running out of time";
            EXPECT_EQ(w.Played(L"VO_TIME_UP"), 1);
        }
    }
}

TEST(PlayRound, TheLastAnswerFillsTheBoardAndEndsTheRound) {
    GameWorld w;
    ASSERT_TRUE(w.booted);
    // The points add up to 60, which is also the final score because round 1 does not multiply.
    StartRound(w, 1, {{"SPOONS", 31}, {"TAPE", 20}, {"PENS", 9}});
    ToAnswering(w);
    // Three answers: blanks 4 to 8 stand in the empty places.
    for (int p = 4; p <= 8; ++p)
        EXPECT_TRUE(w.logic->_topAnswerBlanks[p]->IsVisible()) << p;
    EXPECT_EQ(w.Played(L"VO_SURVEY_TOP3_ANSWERS"), 1);
    w.Answer(L"spoons");
    ASSERT_TRUE(w.NextScript(LogicRound::ANSWERING));
    Audio::ClearPlayedSounds();
    w.Answer(L"tape");
    ASSERT_TRUE(w.NextScript(LogicRound::ANSWERING));
    // Two of three answers are out here. The flag picks the voice for the last answer and has to
    // be off again once the board is full.
    EXPECT_TRUE(w.logic->_oneLeft);
    EXPECT_EQ(w.Played(L"VO_TRY_AGAIN_LAST_ANSWER"), 1);
    Audio::ClearPlayedSounds();
    w.Answer(L"pens");
    ASSERT_TRUE(w.RunUntil([&] { return (w.ScriptState() == LogicRound::END_OF_ROUND); }));
    EXPECT_TRUE(w.logic->_allRevealed);
    EXPECT_FALSE(w.logic->_oneLeft);
    EXPECT_EQ(w.Played(L"AU_APPLAUSE_WITH_MUSIC"), 1);
    EXPECT_EQ(w.Played(L"VO_GOT_ALL"), 1);
    EXPECT_EQ(w.Played(L"VO_TRY_AGAIN") + w.Played(L"VO_TRY_AGAIN_LAST_ANSWER"), 0);
    EXPECT_EQ(w.logic->_playerScore, 60);
    ASSERT_TRUE(w.RunUntil([&] { return w.logic->GetState() == ZarnLogic::ONE_CUE_STATE; }, 2000));
}

TEST(PlayRound, RoundsThreeAndFourAnnounceTheirMultiplier) {
    struct Case {
        int round;
        bool team;
        int red, blue; // team totals; in solo play anna's and bob's points
        const wchar_t* voice;
        const wchar_t* banner;
    };
    // In solo play the voice depends on anna's points against bob's, so 90 to 40 is ahead and 40
    // to 90 behind. In team play it names the leading team, and a tie has no voice, though the
    // banner still plays.
    const Case cases[] = {
        {3, false, 0, 0, L"VO_ROUND3_INTRO", L"VO_ROUND3_DOUBLE_POINTS"},
        {4, false, 90, 40, L"VO_ROUND4_AHEAD", L"VO_ROUND4_TRIPLE_POINTS"},
        {4, false, 40, 90, L"VO_ROUND4_BEHIND", L"VO_ROUND4_TRIPLE_POINTS"},
        {4, true, 300, 100, L"VO_RED_LEADING", L"VO_ROUND4_TRIPLE_POINTS"},
        {4, true, 100, 300, L"VO_BLUE_LEADING", L"VO_ROUND4_TRIPLE_POINTS"},
        {4, true, 200, 200, nullptr, L"VO_ROUND4_TRIPLE_POINTS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.round) + (c.team ? " team " : " solo ") + std::to_string(c.red) + ":" +
                     std::to_string(c.blue));
        GameWorld w{Room(c.team)};
        ASSERT_TRUE(w.booted);
        // StartRound is not used here, because bob's team changes with the case and the question
        // carries survey group 3.
        w.AddPlayer(L"bob", c.team ? 1 : 0);
        if (c.team) {
            w.app._roster.redTotal = c.red;
            w.app._roster.blueTotal = c.blue;
        } else {
            w.app._roster.SetPoints(L"anna", c.red);
            w.app._roster.SetPoints(L"bob", c.blue);
        }
        w.logic->_round = c.round;
        w.logic->_roundIndex = w.logic->_questionCount = c.round - 1;
        w.Deliver(QuestionTopFirst(kFour, 3));
        // The most sparkles of the burst on the board at once.
        ConfigFile* burstConfig = w.app._script->_sparkleBurstConfig;
        ASSERT_NE(burstConfig, nullptr);
        int burst = 0;
        // The callback counts, after a frame, the images animated from the burst's config and
        // keeps the highest count. A single look at state 12 could miss sparkles that have gone by
        // then.
        w.harness.SetAfterFrame([&] {
            int n = 0;
            for (CastMember* m : w.harness.Members())
                if (auto* image = dynamic_cast<CastMemberImage*>(m))
                    n += image->AnimConfig() == burstConfig;
            burst = std::max(burst, n);
        });
        w.logic->ChangeState(ZarnLogic::PLAY_ROUND_STATE);
        ASSERT_TRUE(w.RunUntil([&] { return (w.ScriptState() == 12); }));
        EXPECT_EQ(w.Played(L"VO_NEXT_ROUND"), 1);
        // Going through the five voices checks the wrong ones too: the expected voice must have
        // played once and the others not at all. For a tie the null voice makes all five expect 0.
        for (const wchar_t* vo : {L"VO_ROUND3_INTRO", L"VO_ROUND4_AHEAD", L"VO_ROUND4_BEHIND",
                                  L"VO_RED_LEADING", L"VO_BLUE_LEADING"})
            EXPECT_EQ(w.Played(vo), c.voice && std::wstring(vo) == c.voice ? 1 : 0)
                << std::wstring(vo).size();
        EXPECT_EQ(w.Played(c.banner), 1);
        // The callback refers to burst and burstConfig, locals of this loop pass, so it is taken
        // off as soon as the peak is known.
        w.harness.SetAfterFrame(nullptr);
        // The expected number is read from the config the burst itself uses, so changing
        // NUM_SPARKLES there needs no change here.
        EXPECT_EQ(burst, burstConfig->Value(L"Defines", L"NUM_SPARKLES", L"0").AsInt()) << "the multiplier's burst";
        EXPECT_EQ(w.Played(L"VO_SURVEY_WOMEN"), 1) << "survey group 3";
        // The round number's image uses the round itself as its column, so round 3 shows column 3.
        EXPECT_EQ(w.ScriptAs<LogicRound>()->GetRoundNum()->GetImage()->GetFrameColumn(), c.round);
        if (!c.voice) {
            EXPECT_TRUE(w.harness.LogContains(L"   Team play, teams are tied (no VO)"));
        }
        // Nothing of the announcement stays over the board.
        ASSERT_TRUE(w.RunUntil([&] { return (w.ScriptState() == LogicRound::ANSWERING); }));
        for (const wchar_t* name : {L"RoundFlyIn", L"RoundNum", L"ScoresDoubled", L"ScoresDoubledSchw",
                                    L"ScoresTripled", L"ScoresTripledSchw"}) {
            CastMember* m = w.harness.Member(name);
            // The lookup has to find the member first; a missing one would otherwise be
            // dereferenced below.
            ASSERT_NE(m, nullptr) << std::string(name, name + wcslen(name));
            EXPECT_FALSE(m->IsVisible()) << std::string(name, name + wcslen(name));
        }
    }
}

TEST(PlayRound, RoundOneAndTwoIntros) {
    struct Case {
        int round;
        bool team;
        bool practice;
        const wchar_t* voice;
    };
    // Round 1 has an intro for team play and another for solo play, and round 2 the general one.
    // The practice case plays none of the three and stays longer in state 1.
    const Case cases[] = {{1, true, false, L"VO_REDVSBLUE_INTRO"},
                          {1, false, false, L"VO_SOLO_INTRO"},
                          {2, false, false, L"VO_NEXT_ROUND"},
                          {2, false, true, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.round);
        GameWorld w{Room(c.team)};
        ASSERT_TRUE(w.booted);
        // The mode is set before StartRound, so the round begins with it and can choose its intro
        // and waiting time.
        w.logic->_practiceMode = c.practice;
        StartRound(w, c.round);
        ASSERT_TRUE(w.RunUntil([&] { return (w.ScriptState() == 1); }));
        // The stay in state 1 is measured on the fake clock, 2000 for practice and 1000 otherwise.
        // The margin of 40 allows for state changes being seen only at a step.
        const unsigned at = w.harness.Now();
        ASSERT_TRUE(w.RunUntil([&] { return (w.ScriptState() == 2); }));
        const unsigned waited = w.harness.Now() - at;
        EXPECT_NEAR(static_cast<int>(waited), c.practice ? 2000 : 1000, 40);
        for (const wchar_t* vo : {L"VO_REDVSBLUE_INTRO", L"VO_SOLO_INTRO", L"VO_NEXT_ROUND"})
            EXPECT_EQ(w.Played(vo), c.voice && std::wstring(vo) == c.voice ? 1 : 0);
    }
}

TEST(PlayRound, APracticePlayersEndRequestWaitsForTheAnswerField) {
    GameWorld w;
    ASSERT_TRUE(w.booted);
    w.logic->_practiceMode = true;
    StartRound(w);
    ASSERT_TRUE(w.RunUntil([&] { return (w.ScriptState() == 12); }));
    // The request is made at state 12, while the round is still bringing in the board. It has to
    // be remembered until the answer field opens, and only then does it lock the answer and lead
    // on to ANNOUNCE_JOIN.
    w.ScriptAs<LogicRound>()->RequestEnd();
    w.Run(500);
    EXPECT_EQ(w.logic->GetState(), ZarnLogic::PLAY_ROUND_STATE) << "not while the board comes in";
    ToAnswering(w);
    EXPECT_FALSE(w.logic->GetSubmitButton()->IsEnabled()) << "the answer is locked at once";
    ASSERT_TRUE(w.RunUntil([&] { return (w.ScriptState() == LogicRound::ANNOUNCE_JOIN); }, 30000));
    ASSERT_TRUE(w.RunUntil([&] { return w.logic->GetState() == ZarnLogic::SCORE_SUMMARY_STATE; }, 10000))
        << "both cues come from the script";
    EXPECT_EQ(w.Played(L"VO_WE_ARE_IN"), 1);
    EXPECT_EQ(w.logic->_playerScore, 0) << "a practice player scores nothing";
    EXPECT_TRUE(w.ScriptAs<LogicScoreSummary>() != nullptr);
}

TEST(PlayRound, OperatorCommandsAtTheBuzzer) {
    for (bool commands : {true, false}) {
        SCOPED_TRACE(commands ? "commands on" : "commands off");
        testsupport::PrivateRunTree tree; // the setting is saved into cfg/ZarnMP.cfg
        GameWorld w;
        ASSERT_TRUE(w.booted);
        // The flag is set on the loaded config directly, and the next line confirms that the round
        // reads it from there.
        w.app._config->_operatorCommands = commands;
        ASSERT_EQ(LogicRound::OperatorCommandsOn(), commands);
            StartRound(w, 2);
        ToAnswering(w);
        w.Sent();
        Audio::ClearPlayedSounds();
        w.Type(L"..ZKYON");
        ASSERT_TRUE(w.RunUntil([&] { return (w.ScriptState() == 33); }, 60000));
        // With commands on, the typed text is held back, so the turn counts as an empty time-out
        // and the time-up voice plays. With commands off the same text is an ordinary wrong answer
        // and is sent as typed.
        EXPECT_EQ(w.Sent(), std::vector<std::string>{commands ? "srai~Q1~" : "srai~Q1~..ZKYON"});
        ASSERT_TRUE(w.RunUntil([&] { return (w.ScriptState() == 35); }));
        EXPECT_EQ(w.Played(L"VO_TIME_UP"), commands ? 1 : 0);
        EXPECT_FALSE(w.app._script->_showQuestionId) << "never run at the buzzer";
    }
}

TEST(PlayRound, ALeapInRoundOneClearsTheRoundsDisplays) {
    testsupport::PrivateRunTree tree;
    GameWorld w;
    ASSERT_TRUE(w.booted);
    w.app._config->_operatorCommands = true;
    StartRound(w, 1);
    ToAnswering(w);
    w.Answer(L"spoons");
    ASSERT_TRUE(w.NextScript(LogicRound::ANSWERING));
    // The round is fetched before the command, so that its displays can be checked straight after
    // it, before the next step changes the logic state.
    LogicRound* round = w.ScriptAs<LogicRound>();
    w.Answer(L"..LEAP3");
    // The casts give the list a single element type, as a range over braces needs. State 100 may
    // be running or still pending.
    for (CastMember* m : {static_cast<CastMember*>(round->GetRoundScore()), static_cast<CastMember*>(round->GetNameLabel())})
        EXPECT_TRUE(m->GetState() == 100 || m->GetNextState() == 100);
    EXPECT_FALSE(w.logic->GetSubmitButton()->IsEnabled());
    w.Step();
    EXPECT_EQ(w.logic->GetState(), ZarnLogic::FINISH_ROUND_STATE);
    // The leap to round 3 passes through the normal finish of a round, with _round standing at 2
    // at this point.
    EXPECT_EQ(w.logic->_round, 2);
}

// The server's "apf" can come while the player still answers: the answer, the pass and the
// clock still reach the round, and the summary follows the round's end in either order.
TEST(PlayRound, AllPlayersFinishedWhileThePlayerAnswers) {
    enum Turn { ANSWER, PASS, CLOCK };
    struct Case {
        const char* name;
        Turn turn;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {"a right answer", ANSWER, {"srac~Q1~A1"}},
        {"a pass", PASS, {"srai~Q1~ "}},
        {"the clock running out", CLOCK, {"srai~Q1~"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameWorld w;
        ASSERT_TRUE(w.booted);
        StartRound(w);
        ToAnswering(w);
        w.Sent();
        // The message moves the logic to ONE_CUE_STATE, where it waits for the second cue, while
        // the round's own script stays in ANSWERING and must still receive input.
        w.Deliver(L"apf");
        w.Step();
        ASSERT_EQ(w.LogicState(), ZarnLogic::ONE_CUE_STATE);
        if (c.turn == ANSWER)
            w.Answer(L"spoons");
        else if (c.turn == PASS)
            w.PressPass();
        // For the clock case nothing is pressed, so this waits out the whole countdown, hence the
        // large limit.
        ASSERT_TRUE(w.RunUntil([&] { return w.ScriptState() != LogicRound::ANSWERING; }, 60000))
            << "the round never took it";
        // The reveal (25) or the strike (32) comes once the verdict is sent.
        ASSERT_TRUE(w.RunUntil([&] { return w.ScriptState() == 25 || w.ScriptState() == 32; }, 20000));
        EXPECT_EQ(w.Sent(), c.sent);
        // The rest of the round: passes up to the third strike.
        LogicRound* round = w.ScriptAs<LogicRound>();
        ASSERT_NE(round, nullptr);
        // The right answer leaves three passes to go, the pass and the time-out two, since those
        // already cost a strike.
        while (round->GetStrikes() < 3) {
            ASSERT_TRUE(w.UntilScript(LogicRound::ANSWERING)) << "round state " << w.ScriptState();
            w.PressPass();
            // Waiting for the round to leave ANSWERING keeps the next pass of the loop from taking
            // the old state for a newly opened field and pressing twice.
            ASSERT_TRUE(w.RunUntil([&] { return w.ScriptState() != LogicRound::ANSWERING; }));
        }
        // The server's cue came first here, so the round's end supplies the second one and brings
        // on the summary.
        ASSERT_TRUE(w.RunUntil([&] { return w.LogicState() == ZarnLogic::SCORE_SUMMARY_STATE; }))
            << "logic state " << w.LogicState() << ", round state " << w.ScriptState();
        EXPECT_NE(w.ScriptAs<LogicScoreSummary>(), nullptr);
        EXPECT_FALSE(w.harness.LogContains(L"Unhandled state"));
    }
}

TEST(PlayRound, AllPlayersFinishedAfterTheRoundsEnd) {
    GameWorld w;
    ASSERT_TRUE(w.booted);
    StartRound(w);
    // Three passes end the round with no message from the server, which gives the opposite order
    // to the test above.
    for (int strike = 1; strike <= 3; ++strike) {
        ToAnswering(w);
        w.PressPass();
        ASSERT_TRUE(w.RunUntil([&] { return w.ScriptState() != LogicRound::ANSWERING; }));
    }
    // The round's cue alone must leave the logic waiting; the summary may come only after the
    // message delivered next.
    ASSERT_TRUE(w.RunUntil([&] { return w.LogicState() == ZarnLogic::ONE_CUE_STATE; }));
    w.Deliver(L"apf");
    ASSERT_TRUE(w.RunUntil([&] { return w.LogicState() == ZarnLogic::SCORE_SUMMARY_STATE; }, 1000));
    EXPECT_NE(w.ScriptAs<LogicScoreSummary>(), nullptr);
}
