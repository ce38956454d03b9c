// The game logic's states on the fake clock with round-script doubles: a whole game, the two
// cues of the play round, the polls, the practice player's way back into scoring, game over
// with and without its sound, and the countdown, sound and animation cues.

#include "tests/game/LogicDoubles.h"

#include "framework/audio/Channel.h"
#include "framework/audio/Sound.h"
#include "game/CastMemberCountdownTimer.h"
#include "game/LogicRushpot.h"
#include "game/QuestionRecord.h"
#include "shell/LobbyListener.h"

#include <gtest/gtest.h>

#include <algorithm>

using gameworld::GameWorld;
using logictest::AddPlaying;
using logictest::Doubles;
using logictest::Room;
using logictest::ScriptDouble;

namespace {

// Consecutive repeats (the polls) folded into one.
std::vector<int> Folded(std::vector<int> states) {
    // Only neighbouring repeats are dropped, so a state entered again in a later round stays in
    // the list. std::unique just moves the kept values forward, so the erase is needed to cut off
    // the remainder.
    states.erase(std::unique(states.begin(), states.end()), states.end());
    return states;
}

int Count(const std::vector<std::wstring>& ids, const std::wstring& id) {
    return static_cast<int>(std::count(ids.begin(), ids.end(), id));
}

// The server's round question has arrived (what the question handler counts).
void QuestionArrives(ZarnLogic& logic) {
    // The waiting state goes on once the count has caught up with the round number, so making the
    // two equal is enough to release it.
    logic._questionCount = logic._round;
}

// The round-over handler's work in states 7 and 10.
void RoundOver(ZarnLogic& logic) {
    if (logic.GetState() == ZarnLogic::FINISH_ROUND_STATE) {
        // After the fourth round the Rushpot follows at once and _round is left alone here;
        // entering the Rushpot state is what raises it to 5.
        if (logic._round == 4) {
            logic.ChangeState(ZarnLogic::RUSHPOT_STATE);
        } else {
            ++logic._round;
            // The round number goes up before the change, so the waiting state looks for the next
            // question and not for the one already counted. The second argument delays the change
            // by 1000 ms.
            logic.ChangeState(ZarnLogic::WAIT_FOR_QUESTION_STATE, 1000);
        }
    } else if (logic.GetState() == ZarnLogic::RUSHPOT_WRAP_UP_STATE) {
        // Without an argument ChangeState asks for the following state, here 10 to 11. In states
        // other than these two the helper does nothing.
        logic.ChangeState();
    }
}

// The all-players-finished handler for a live player in a question round.
void AllFinished(ZarnLogic& logic) {
    // One of the two cues that end a round; the round script's end is the other. Each moves the
    // logic on by one state, so the first leads from 4 to 5 and the second from 5 to 6, in either
    // order.
    logic._gotAllFinished = true;
    logic.ChangeState();
}

} // namespace

TEST(LogicStates, AWholeGameFromRoundOneToTheSurvey) {
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    AddPlaying(w, L"bob", -1);
    // With bob in scoring this is not a solo game, which is what makes the wait after the round
    // script play think music.
    w.app._roster.SetIncludedInScoring(L"bob", true);
    ZarnLogic& logic = *Doubles(w);
    w.Step(10);
    // The idle mode asks for state 2, which runs on into the wait for a question within the next
    // step.
    logic.InitMode(0, false, 0);
    w.Step(10);
    EXPECT_EQ(w.LogicState(), ZarnLogic::WAIT_FOR_QUESTION_STATE);
    EXPECT_TRUE(w.harness.LogContains(L"ZarnLogic::DoState( 2 ) - Starting a game at "));

    for (int round = 1; round <= 4; ++round) {
        SCOPED_TRACE(round);
        QuestionArrives(logic);
        // The next poll finds it.
        ASSERT_TRUE(w.RunUntil([&] { return w.LogicState() == ZarnLogic::PLAY_ROUND_STATE; }, 200));
        EXPECT_TRUE(w.app._roster.IsIncludedInScoring(L"anna"));
        ScriptDouble* play = Doubles(w)->Running();
        ASSERT_NE(play, nullptr);
        EXPECT_EQ(play->kind, "round");
        EXPECT_TRUE(play->started);
        // The script was started in the frame that entered the play state but has not run yet; it
        // takes its own state 0 when the logic next ticks it.
        w.Run(1);
        EXPECT_EQ(play->entered, std::vector<int>{0}) << "the logic ticks its round script";

        play->Finish();
        w.Step(10);
        EXPECT_EQ(w.LogicState(), ZarnLogic::ONE_CUE_STATE);
        EXPECT_GE(logic._thinkChannel, 0) << "others still play: think music";
        AllFinished(logic);
        w.Step(10);
        ASSERT_EQ(w.LogicState(), ZarnLogic::SCORE_SUMMARY_STATE);
        EXPECT_EQ(logic._thinkChannel, -2);
        // Lobby updates are held back while the score summary runs and released when it ends, so
        // the roster doesn't change under the scores on show.
        EXPECT_TRUE(w.app._listener.IsCaching());
        ASSERT_NE(Doubles(w)->Running(), nullptr);
        Doubles(w)->Running()->Finish();
        w.Step(10);
        ASSERT_EQ(w.LogicState(), ZarnLogic::FINISH_ROUND_STATE);
        EXPECT_FALSE(w.app._listener.IsCaching());
        // Sent() returns just what went out since its last call; otherwise the second round would
        // find two entries here.
        EXPECT_EQ(w.Sent(), std::vector<std::string>{"rro~"});
        EXPECT_TRUE(w.app._roster.players[0].finished) << "signed in as Anna, listed as anna";
        RoundOver(logic);
        // RoundOver asked for the next state with a delay of 1000 ms. At 999 ms the rounds 1 to 3
        // are still in the finish state, and the last millisecond releases them; round 4 has no
        // delay.
        w.Run(999);
        EXPECT_EQ(w.LogicState(), round < 4 ? ZarnLogic::FINISH_ROUND_STATE : ZarnLogic::RUSHPOT_STATE);
        w.Run(1);
    }
    ASSERT_EQ(w.LogicState(), ZarnLogic::RUSHPOT_STATE);
    EXPECT_EQ(logic._round, 5);
    EXPECT_TRUE(logic._rushpotRound);
    Doubles(w)->Running()->Finish();
    w.Step(10);
    EXPECT_EQ(w.LogicState(), ZarnLogic::WAIT_FOR_RUSHPOT_SCORES_STATE);
    // Leaving the Rushpot raises the round once more, from 5 to 6.
    EXPECT_EQ(logic._round, 6);
    logic._gotRushpotScores = true;
    ASSERT_TRUE(w.RunUntil([&] { return w.LogicState() == ZarnLogic::RUSHPOT_WRAP_UP_STATE; }, 300))
        << "the next poll finds the scores";
    EXPECT_FALSE(logic._rushpotRound);
    RoundOver(logic);
    // With no sound to wait for, a single step runs through the game-over states 11, 12 and 13 and
    // on into the survey.
    w.Step(10);
    ASSERT_EQ(w.LogicState(), ZarnLogic::SURVEY_QUESTION_STATE) << "no game-over sound after a wrap-up";
    ASSERT_NE(Doubles(w)->Running(), nullptr);
    // The double asks for the reset state directly, as the outcome of the survey script; the reset
    // then passes on to the new-game state in the same step.
    Doubles(w)->Running()->FinishTo(ZarnLogic::RESET_GAME_STATE);
    w.Step(10);
    EXPECT_EQ(w.LogicState(), ZarnLogic::NEW_GAME_STATE);
    w.Run(500);
    EXPECT_EQ(w.LogicState(), ZarnLogic::WAIT_FOR_QUESTION_STATE) << "the next game waits for its question";

    // Each round contributes 3 to 7, the bonus part 8 to 10, and the end of the game 11 to 16
    // before it returns to 2 and 3. Folding is needed because the polled states enter themselves
    // again until their data has come.
    EXPECT_EQ(Folded(Doubles(w)->entered),
              (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 3,  4,  5,  6,  7,  3,  4,  5, 6,
                                7, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 2, 3}));
    // The 0 after "summary" marks a live player; the practice test below gets 1. The survey is
    // "solo" although bob is playing, because that word follows the team mode and not the number
    // of players.
    EXPECT_EQ(
        Doubles(w)->launched,
        (std::vector<std::string>{"round", "summary 0", "round", "summary 0", "round", "summary 0", "round",
                                  "summary 0", "rushpot won=0 mode=0", "wrapup", "survey 20 15 solo"}));
    EXPECT_EQ(logic._round, 1);
    EXPECT_TRUE(logic._questionSlots.empty());
    EXPECT_EQ(logic._questionCount, 0);
}

TEST(LogicStates, BothCuesOfTheRoundInOneFrameReachTheSummary) {
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    AddPlaying(w, L"bob", -1);
    w.app._roster.SetIncludedInScoring(L"bob", true);
    Doubles(w)->ChangeState(ZarnLogic::PLAY_ROUND_STATE);
    w.Step(10);
    Doubles(w)->entered.clear();
    // Both cues arrive before the logic runs again. The second has to build on the change still
    // pending from the first, so the logic goes from 4 to 6 without entering state 5, and the
    // think music never starts.
    AllFinished(*Doubles(w));
    Doubles(w)->Running()->Finish();
    w.Step(10);
    EXPECT_EQ(Doubles(w)->entered, std::vector<int>{ZarnLogic::SCORE_SUMMARY_STATE});
    EXPECT_EQ(Doubles(w)->launched.back(), "summary 0");
    EXPECT_EQ(Count(w.SoundIds(), L"AU_THINK25") + Count(w.SoundIds(), L"AU_THINK20"), 0);
}

TEST(LogicStates, AllFinishedBeforeOrAfterTheRoundsEnd) {
    struct Case {
        bool allFinishedFirst;
        bool alone;
        bool thinkMusic;
    };
    // Music plays in one case only: the local player's round ends first and somebody else is still
    // answering. If the others are done already, or there are none, just the script's end or a
    // message is awaited.
    const Case cases[] = {
        {true, false, false}, {false, false, true}, {true, true, false}, {false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.allFinishedFirst ? "apf first" : "round first") +
                     (c.alone ? ", alone" : ""));
        GameWorld w{Room()};
        ASSERT_TRUE(w.booted);
        if (!c.alone) {
            AddPlaying(w, L"bob", -1);
            w.app._roster.SetIncludedInScoring(L"bob", true);
        }
        Doubles(w)->ChangeState(ZarnLogic::PLAY_ROUND_STATE);
        w.Step(10);
        // Checks the setup: the expected music in the row depends on whether the logic sees a solo
        // game.
        ASSERT_EQ(Doubles(w)->IsSoloGame(), c.alone);
        ScriptDouble* play = Doubles(w)->Running();
        if (c.allFinishedFirst)
            AllFinished(*Doubles(w));
        else
            play->Finish();
        w.Step(10);
        EXPECT_EQ(w.LogicState(), ZarnLogic::ONE_CUE_STATE);
        // Either of the two think sounds will do, as the test doesn't fix which one is chosen.
        const bool music = Count(w.SoundIds(), L"AU_THINK25") + Count(w.SoundIds(), L"AU_THINK20") > 0;
        EXPECT_EQ(music, c.thinkMusic);
        // The prompts are armed together with the music, so a stored prompt set without music, or
        // the reverse, is an error.
        EXPECT_EQ(Doubles(w)->_waitReminder.empty(), !c.thinkMusic);
        if (c.allFinishedFirst)
            play->Finish();
        else
            AllFinished(*Doubles(w));
        w.Step(10);
        EXPECT_EQ(w.LogicState(), ZarnLogic::SCORE_SUMMARY_STATE);
        EXPECT_TRUE(Doubles(w)->_waitReminder.empty()) << "the summary stops the waiting prompts";
    }
}

TEST(LogicStates, PracticePlayerEndsTheRoundAfterAllFinished) {
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    Doubles(w)->_practiceMode = true;
    Doubles(w)->ChangeState(ZarnLogic::PLAY_ROUND_STATE);
    w.Step(10);
    // Entering the play state is what takes a practice player out of scoring; a live player is put
    // in at the same point.
    EXPECT_FALSE(w.app._roster.IsIncludedInScoring(L"anna"));
    Doubles(w)->_gotAllFinished = true; // a practice player's "apf" only hurries the script
    Doubles(w)->Running()->Finish();
    w.Step(10);
    EXPECT_EQ(w.LogicState(), ZarnLogic::SCORE_SUMMARY_STATE) << "state 5 moves on by itself";
    EXPECT_EQ(Doubles(w)->launched.back(), "summary 1");
}

// The game times of the frames that entered the state, over ms of frames.
std::vector<unsigned> PollTimes(GameWorld& w, int state, unsigned ms) {
    std::vector<unsigned> at;
    const unsigned end = w.harness.Now() + ms;
    // The difference is taken unsigned and then read as signed, so the loop still ends correctly
    // when the clock value wraps past its maximum.
    while (static_cast<int>(end - w.harness.Now()) > 0) {
        // Cleared before each frame, so a hit belongs to this frame and its time can be recorded
        // once.
        Doubles(w)->entered.clear();
        w.Step();
        if (std::count(Doubles(w)->entered.begin(), Doubles(w)->entered.end(), state))
            at.push_back(w.harness.Now());
    }
    return at;
}

// Each poll comes with the first frame once its period has passed.
void ExpectPolls(GameWorld& w, int state, unsigned period) {
    // Ten periods leave room for the frame rounding: every gap is a little longer than the period,
    // so fewer than ten polls may fit, but five are needed for a meaningful check.
    const std::vector<unsigned> at = PollTimes(w, state, 10 * period);
    ASSERT_GE(at.size(), 5u);
    for (size_t i = 1; i < at.size(); ++i) {
        EXPECT_GE(at[i] - at[i - 1], period) << i;
        // A poll can only happen on a frame, so the gap may exceed the period by less than one
        // frame. Later than that means a frame was missed; earlier means the poll ran too often.
        EXPECT_LT(at[i] - at[i - 1], period + w.FrameMs()) << i;
    }
}

TEST(LogicStates, QuestionAndBonusScoresArePolled) {
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    Doubles(w)->ChangeState(ZarnLogic::WAIT_FOR_QUESTION_STATE);
    // The first entry happens here, outside the measured time, so what PollTimes records are
    // repeated entries.
    w.Step();
    ExpectPolls(w, ZarnLogic::WAIT_FOR_QUESTION_STATE, 100);
    // The joined flag stays down while the question is awaited and goes up with the play state, as
    // the check below the wait shows.
    EXPECT_FALSE(ZarnMP::_joinedGame);
    QuestionArrives(*Doubles(w));
    ASSERT_TRUE(w.RunUntil([&] { return w.LogicState() == ZarnLogic::PLAY_ROUND_STATE; }, 200));
    EXPECT_TRUE(ZarnMP::_joinedGame);

    Doubles(w)->ChangeState(ZarnLogic::WAIT_FOR_RUSHPOT_SCORES_STATE);
    w.Step();
    ExpectPolls(w, ZarnLogic::WAIT_FOR_RUSHPOT_SCORES_STATE, 200);
    Doubles(w)->_gotRushpotScores = true;
    EXPECT_TRUE(w.RunUntil([&] { return w.LogicState() == ZarnLogic::RUSHPOT_WRAP_UP_STATE; }, 300));
}

TEST(LogicStates, PracticePlayerWithTheRoundOverGoesLive) {
    for (int round : {2, 5}) {
        SCOPED_TRACE(round);
        GameWorld w{Room()};
        ASSERT_TRUE(w.booted);
        // At 500 s the join time is long past, so mode 7 and mode 3 both lead to practice: the
        // first in the bonus round, the second in round 2.
        Doubles(w)->InitMode(round == 5 ? 7 : 3, false, 500);
        ASSERT_TRUE(Doubles(w)->_practiceMode);
        // Needed for the bonus case, because entering by mode 7 leaves the round at 1.
        Doubles(w)->_round = round;
        // The server's round-over came while the player was still practising. The finish state
        // finds the flag and acts on it at once, instead of reporting the round and waiting.
        Doubles(w)->_gotRoundOver = true;
        Doubles(w)->ChangeState(ZarnLogic::FINISH_ROUND_STATE);
        w.Step();
        if (round == 5)
            w.Step(); // on to the Rushpot at once
        EXPECT_FALSE(Doubles(w)->_practiceMode);
        EXPECT_FALSE(Doubles(w)->_gotRoundOver);
        EXPECT_TRUE(w.app._roster.IsIncludedInScoring(L"anna"));
        CastMember* practice = Doubles(w)->_practiceText;
        // The notice may have taken its leaving state 100 already or still have it pending,
        // depending on whether it was ticked after the logic.
        EXPECT_TRUE(practice->GetState() == 100 || practice->GetNextState() == 100) << "the practice notice goes";
        // The practice join sent nothing, so this is the player's first "ing~", sent on going
        // live.
        EXPECT_EQ(w.Sent(), std::vector<std::string>{"ing~"}) << "no rro~ for the practice round";
        if (round == 5) {
            EXPECT_EQ(w.LogicState(), ZarnLogic::RUSHPOT_STATE);
        } else {
            EXPECT_EQ(Doubles(w)->GetNextState(), ZarnLogic::WAIT_FOR_QUESTION_STATE);
            // The way back into a question round takes the same 1000 ms as the normal change
            // between rounds.
            w.Run(999);
            EXPECT_EQ(w.LogicState(), ZarnLogic::FINISH_ROUND_STATE);
            w.Run(1);
            EXPECT_EQ(w.LogicState(), ZarnLogic::WAIT_FOR_QUESTION_STATE);
        }
    }
}

TEST(LogicStates, StartGameDialogOnlyForALiveTeamPlayerInRoundOne) {
    struct Case {
        bool team, practice, started;
        int round;
        bool waits;
    };
    // The first row is the one that waits. Each of the others differs from it in a single field,
    // so every condition is shown to be enough on its own to skip the dialog.
    const Case cases[] = {{true, false, false, 1, true},
                          {false, false, false, 1, false},
                          {true, true, false, 1, false},
                          {true, false, true, 1, false},
                          {true, false, false, 2, false}};
    for (const Case& c : cases) {
        GameWorld w{Room()};
        ASSERT_TRUE(w.booted);
        w.app._script->_teamMode = c.team;
        Doubles(w)->_practiceMode = c.practice;
        Doubles(w)->_gameStarted = c.started;
        Doubles(w)->_round = c.round;
        Doubles(w)->ChangeState(ZarnLogic::START_GAME_STATE);
        w.Step(10);
        EXPECT_EQ(w.LogicState(), c.waits ? ZarnLogic::START_GAME_STATE : ZarnLogic::WAIT_FOR_QUESTION_STATE)
            << c.team << c.practice << c.started << c.round;
        EXPECT_EQ(w.harness.LogContains(L"   ... waiting for player anna to push start button"), c.waits);
    }
}

TEST(LogicStates, GameOverWaitsForItsSound) {
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    // Given a length of ten minutes, so the sound can't run out by itself during the test and
    // EndSound alone decides when it is over.
    Sound::Define(L"AU_GAME_OVER", {L"sounds/au/au_game_over.wav"}, 600000);
    QuestionRecord* q = new QuestionRecord();
    // The slot list and _currentQuestion point at the same record. The logic takes it over here,
    // so the test must not delete it, and game over has to clear both places or _currentQuestion
    // would be left pointing at a dropped question.
    Doubles(w)->_questionSlots.push_back(q);
    Doubles(w)->_currentQuestion = q;
    Doubles(w)->_questionCount = Doubles(w)->_roundIndex = 1;
    Doubles(w)->_awards.push_back(LogicAward{1, 2, 3});
    // The sound belongs to a game that ends with this flag still set. The whole-game test arrives
    // after the wrap-up has cleared it and passes through without the sound.
    Doubles(w)->_rushpotRound = true;
    Doubles(w)->_gameOverChannel = 5; // a channel from another game must not hold state 13
    Doubles(w)->ChangeState(ZarnLogic::GAME_OVER_STATE);
    w.Step(10);
    EXPECT_EQ(Doubles(w)->_currentQuestion, nullptr);
    EXPECT_TRUE(Doubles(w)->_questionSlots.empty());
    EXPECT_EQ(Doubles(w)->_questionCount, 0);
    EXPECT_EQ(Doubles(w)->_roundIndex, 0);
    EXPECT_TRUE(Doubles(w)->_awards.empty());
    const int channel = Doubles(w)->_gameOverChannel;
    ASSERT_GE(channel, 0);
    EXPECT_EQ(Doubles(w)->GetNextState(), ZarnLogic::GAME_OVER_PART1_STATE);
    // Time enough to leave the first part and reach the state that waits for the sound.
    w.Run(1400);
    EXPECT_EQ(w.LogicState(), ZarnLogic::GAME_OVER_SOUND_STATE);
    w.Run(300);
    EXPECT_EQ(w.LogicState(), ZarnLogic::GAME_OVER_SOUND_STATE) << "polling while the sound plays";
    w.harness.EndSound(channel);
    // The end of the sound is noticed by the next poll, not at once, so the clock has to move on
    // before the survey can start.
    w.Run(100);
    EXPECT_EQ(w.LogicState(), ZarnLogic::SURVEY_QUESTION_STATE);
}

// A practice player hears no game-over sound, and a stale channel number is not waited on.
TEST(LogicStates, GameOverWithoutItsSoundGoesOnAtOnce) {
    GameWorld p{Room()};
    ASSERT_TRUE(p.booted);
    // This sound keeps playing to the end of the test. Had the logic waited for the channel number
    // stored below, the survey would not be reached.
    const int other = Sound::Play(L"AU_THINK20", -1, nullptr, -1, 1);
    ASSERT_GE(other, 0);
    // Set so that the practice mode is the one reason left for the missing sound.
    Doubles(p)->_rushpotRound = true;
    Doubles(p)->_practiceMode = true;
    Doubles(p)->_gameOverChannel = other;
    Doubles(p)->ChangeState(ZarnLogic::GAME_OVER_STATE);
    p.Step(10);
    EXPECT_EQ(p.LogicState(), ZarnLogic::SURVEY_QUESTION_STATE);
    EXPECT_FALSE(p.Played(L"AU_GAME_OVER"));
}

TEST(LogicStates, ResetFreesTheSurveyQuestion) {
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    Doubles(w)->_surveyQuestion = new QuestionRecord();
    // Both pointers name the same record, so the reset has to free it once and then clear both.
    Doubles(w)->_currentQuestion = Doubles(w)->_surveyQuestion;
    Doubles(w)->_teamScores[1] = 300;
    w.app._roster.blueTotal = 300;
    Doubles(w)->_noPass = true;
    // All three are raised by hand, so a flag that the reset overlooks shows up in the combined
    // check below.
    Doubles(w)->_practiceMode = Doubles(w)->_joinSummary = Doubles(w)->_gotRoundOver = true;
    Doubles(w)->ChangeState(ZarnLogic::RESET_GAME_STATE);
    w.Step(10);
    EXPECT_EQ(Doubles(w)->_surveyQuestion, nullptr);
    EXPECT_EQ(Doubles(w)->_currentQuestion, nullptr);
    EXPECT_EQ(Doubles(w)->_teamScores[1], 0);
    EXPECT_EQ(w.app._roster.blueTotal, 0);
    EXPECT_FALSE(Doubles(w)->_noPass);
    EXPECT_FALSE(Doubles(w)->_practiceMode || Doubles(w)->_joinSummary || Doubles(w)->_gotRoundOver);
    EXPECT_EQ(w.LogicState(), ZarnLogic::NEW_GAME_STATE);
}

TEST(LogicStates, WaitingPromptsComeEveryTwelveSeconds) {
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    // The start states are over before the timing begins, so the frames that follow contain
    // nothing but the prompts.
    w.Step(10);
    Sound::Define(L"VO_TEST_NOW", {L"now.wav"}, 100);
    Sound::Define(L"VO_TEST_A", {L"a1.wav", L"a2.wav"}, 100);
    Sound::Define(L"VO_TEST_B", {L"b1.wav"}, 100);
    Doubles(w)->PlayThinkMusic(L"VO_TEST_NOW", L"VO_TEST_A", L"VO_TEST_B");
    // Removes the music's own first voice-over, so the list sizes below count prompts alone.
    Audio::ClearPlayedSounds();
    std::vector<std::wstring> files;
    for (int i = 0; i < 5; ++i) {
        w.Run(12000);
        // Before round i of the loop there have been i prompts, and the run to exactly 12000 ms
        // must not add another. The single millisecond after it does.
        EXPECT_EQ(Audio::PlayedSounds().size(), static_cast<std::size_t>(i))
            << "not before the interval passed";
        w.Run(1);
        ASSERT_EQ(Audio::PlayedSounds().size(), static_cast<std::size_t>(i + 1));
        files.push_back(Audio::PlayedSounds().back().id);
    }
    // Three prompts from the first set, then the second set for the rest of the wait; it does not
    // return to the first.
    EXPECT_EQ(files, (std::vector<std::wstring>{L"VO_TEST_A", L"VO_TEST_A", L"VO_TEST_A", L"VO_TEST_B",
                                                L"VO_TEST_B"}));
    Doubles(w)->StopThinkMusic(false);
    Audio::ClearPlayedSounds();
    w.Run(30000);
    EXPECT_TRUE(Audio::PlayedSounds().empty());
}

// The countdown's expiry ends the answering only while nothing is typed; the Rushpot takes
// the notice itself, typed answer or not.
TEST(LogicCues, CountdownExpiry) {
    struct Case {
        int logicState;
        const char* typed;
        int scriptState; // -1: the script is left alone
        bool handedOn;   // the script's own countdown handler gets the notice
    };
    // With nothing typed, the play round's script is sent to 31 and the survey's to 14. A typed
    // "CAT" leaves the script alone so that the answer can be completed. The Rushpot gets the
    // notice even with a blank typed, and the score summary ignores it.
    const Case cases[] = {
        {ZarnLogic::PLAY_ROUND_STATE, "", 31, false},       {ZarnLogic::RUSHPOT_STATE, "", -1, true},
        {ZarnLogic::SURVEY_QUESTION_STATE, "", 14, false},  {ZarnLogic::PLAY_ROUND_STATE, "CAT", -1, false},
        {ZarnLogic::RUSHPOT_STATE, " ", -1, true},          {ZarnLogic::SCORE_SUMMARY_STATE, "", -1, false}};
    for (const Case& c : cases) {
        // Joins the state and the length of the typed text into one number: state 4 with "CAT"
        // shows as 403.
        SCOPED_TRACE(c.logicState * 100 + static_cast<int>(std::string(c.typed).size()));
        GameWorld w{Room()};
        ASSERT_TRUE(w.booted);
        std::unique_ptr<CastMemberCountdownTimer> own;
        // If the logic has no timer in this setup, the test lends it one and keeps the ownership;
        // otherwise the logic's own timer is used and own stays empty.
        if (!Doubles(w)->_countdown) {
            own = std::make_unique<CastMemberCountdownTimer>(
                w.app._script, L"cfg/animations/countdowntimer.cfg", nullptr, nullptr);
            Doubles(w)->_countdown = own.get();
        }
        CastMember* countdown = Doubles(w)->_countdown;
        Doubles(w)->ChangeState(c.logicState);
        w.Step(10);
        ScriptDouble* script = Doubles(w)->Running();
        ASSERT_NE(script, nullptr);
        Doubles(w)->_typedAnswer = Debug::S2WS(c.typed);

        // Two notices that must be ignored: one with the right code but no sender, and one from
        // the countdown with the wrong code.
        Doubles(w)->Cue(nullptr, 0, 0);
        Doubles(w)->Cue(countdown, 1, 0);
        EXPECT_TRUE(script->requested.empty()) << "only code 0 from the countdown counts";
        Doubles(w)->Cue(countdown, 0, 0);
        if (c.scriptState >= 0) {
            EXPECT_EQ(script->requested, std::vector<int>{c.scriptState});
        } else {
            EXPECT_TRUE(script->requested.empty());
        }
        EXPECT_EQ(script->countdownCues, c.handedOn ? 1 : 0);
        if (own) {
            // The borrowed timer is taken out of the logic before it is destroyed, since the world
            // outlives it and would otherwise be left with a pointer to a dead object.
            Doubles(w)->_countdown = nullptr;
            own.reset();
        }
    }
}

TEST(LogicCues, SoundEndOfGameOverAndOtherTextCues) {
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    w.Step(10);
    Doubles(w)->SetState(ZarnLogic::GAME_OVER_PART1_STATE);
    // The text cue with code 11 asks for the state that waits for the sound, provided that the
    // logic is in the first part of game over.
    Doubles(w)->Cue(nullptr, 11, std::wstring(L"AU_GAME_OVER"));
    EXPECT_EQ(Doubles(w)->GetNextState(), ZarnLogic::GAME_OVER_SOUND_STATE);

    Doubles(w)->ChangeState(ZarnLogic::SURVEY_QUESTION_STATE, 5000);
    // SetState moves the logic without touching the change already pending. The two cues that
    // follow come in a state that has no use for them and must leave that pending change alone.
    Doubles(w)->SetState(ZarnLogic::FINISH_ROUND_STATE);
    Doubles(w)->Cue(nullptr, 11, std::wstring(L"x"));
    Doubles(w)->Cue(nullptr, 12, std::wstring(L"x"));
    EXPECT_EQ(Doubles(w)->GetNextState(), ZarnLogic::SURVEY_QUESTION_STATE) << "a pending change survives";

    // Unlike the cues above, this call replaces the pending change: state 9 is now next in place
    // of the survey.
    Doubles(w)->ChangeStateSound(9, 40);
    EXPECT_EQ(Doubles(w)->GetNextState(), 9);
}

TEST(LogicCues, LastWordOfABonusQuestion) {
    struct Case {
        int scriptState;
        int next; // -1: left alone
        const wchar_t* log;
    };
    // In the two removing states the last word's end moves the script on: to the end of the
    // question in play, or to the end of the review in the recap. In any other state, such as 30,
    // the notice is logged and nothing is requested.
    const Case cases[] = {
        {LogicRushpot::REMOVE_QUESTION, LogicRushpot::QUESTION_DONE, L"so we cue it to QUESTION_DONE"},
        {LogicRushpot::REMOVE_RECAP_QUESTION, LogicRushpot::END_REVIEW, L"so we cue it to END_REVIEW"},
        {30, -1, L"some other state that we don't care about: 30"}};
    for (const Case& c : cases) {
        GameWorld w{Room()};
        ASSERT_TRUE(w.booted);
        Doubles(w)->ChangeState(ZarnLogic::RUSHPOT_STATE);
        w.Step(10);
        ScriptDouble* rushpot = Doubles(w)->Running();
        ASSERT_NE(rushpot, nullptr);
        w.Run(1); // the script takes its state 0
        CastMemberImage word;
        CastMemberImage otherWord;
        // The double presents this image as the last word of its question, which is how CuePoint
        // tells it from the other words.
        rushpot->value = &word;
        rushpot->SetState(c.scriptState);

        // Each of these two calls has one thing wrong, first the sender and then the code, so both
        // are shown to be required.
        Doubles(w)->CuePoint(&otherWord, 13, 0);
        Doubles(w)->CuePoint(&word, 12, 0);
        EXPECT_EQ(rushpot->GetNextState(), -1);
        Doubles(w)->CuePoint(&word, 13, 0);
        EXPECT_EQ(rushpot->GetNextState(), c.next);
        EXPECT_TRUE(w.harness.LogContains(c.log));
        EXPECT_TRUE(w.harness.LogContains(L"   ... and it's from the last word in a question..."));
    }
}

TEST(LogicButtons, PassGoesToTheScriptOnlyWhileAnswering) {
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    Doubles(w)->ChangeState(ZarnLogic::PLAY_ROUND_STATE);
    w.Step(10);
    ScriptDouble* play = Doubles(w)->Running();
    // States 19 and 20 lie on either side of the point where answering opens, so the same button
    // is ignored in the first and passed on in the second.
    play->SetState(19);
    Doubles(w)->ButtonClicked(501, 0);
    EXPECT_EQ(play->passes, 0);
    play->SetState(20);
    Doubles(w)->ButtonClicked(501, 0);
    Doubles(w)->ButtonClicked(502, 0);
    // Still 1 after three clicks: the first came too early, and the last was a different button.
    EXPECT_EQ(play->passes, 1);
}
