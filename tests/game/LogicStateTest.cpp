// The game logic's states on the fake clock with round-script doubles: a whole game, the two
// cues of the play round, the polls, the practice player's way back into scoring, game over
// with and without its sound, and the countdown, sound and animation cues.

#include "LogicTestApp.h"

#include "framework/audio/Channel.h"
#include "framework/audio/Sound.h"
#include "game/CastMemberCountdownTimer.h"
#include "game/LogicRushpot.h"
#include "game/QuestionRecord.h"
#include "shell/LobbyListener.h"

#include <gtest/gtest.h>

#include <algorithm>

using logictest::LogicWorld;
using logictest::ScriptDouble;

namespace {

// Consecutive repeats (the polls) folded into one.
std::vector<int> Folded(std::vector<int> states) {
    states.erase(std::unique(states.begin(), states.end()), states.end());
    return states;
}

int Count(const std::vector<std::wstring>& ids, const std::wstring& id) {
    return static_cast<int>(std::count(ids.begin(), ids.end(), id));
}

// The server's round question has arrived (what the question handler counts).
void QuestionArrives(ZarnLogic& logic) {
    logic._questionCount = logic._round;
}

// The round-over handler's work in states 7 and 10.
void RoundOver(ZarnLogic& logic) {
    if (logic.GetState() == ZarnLogic::FINISH_ROUND_STATE) {
        if (logic._round == 4) {
            logic.ChangeState(ZarnLogic::RUSHPOT_STATE);
        } else {
            ++logic._round;
            logic.ChangeState(ZarnLogic::WAIT_FOR_QUESTION_STATE, 1000);
        }
    } else if (logic.GetState() == ZarnLogic::RUSHPOT_WRAP_UP_STATE) {
        logic.ChangeState();
    }
}

// The all-players-finished handler for a live player in a question round.
void AllFinished(ZarnLogic& logic) {
    logic._gotAllFinished = true;
    logic.ChangeState();
}

} // namespace

TEST(LogicStates, AWholeGameFromRoundOneToTheSurvey) {
    LogicWorld w;
    ASSERT_TRUE(w.booted);
    w.AddPlayer(L"bob", -1);
    w.app._roster.SetIncludedInScoring(L"bob", true);
    w.Connect();
    ZarnLogic& logic = *w.logic;
    w.Settle();
    logic.InitMode(0, false, 0);
    w.Settle();
    EXPECT_EQ(w.State(), ZarnLogic::WAIT_FOR_QUESTION_STATE);
    EXPECT_TRUE(w.harness.LogContains(L"ZarnLogic::DoState( 2 ) - Starting a game at "));

    for (int round = 1; round <= 4; ++round) {
        SCOPED_TRACE(round);
        QuestionArrives(logic);
        w.Wait(100);
        ASSERT_EQ(w.State(), ZarnLogic::PLAY_ROUND_STATE);
        EXPECT_TRUE(w.app._roster.IsIncludedInScoring(L"anna"));
        ScriptDouble* play = w.logic->Running();
        ASSERT_NE(play, nullptr);
        EXPECT_EQ(play->kind, "round");
        EXPECT_TRUE(play->started);
        w.Wait(1);
        EXPECT_EQ(play->entered, std::vector<int>{0}) << "the logic ticks its round script";

        play->Finish();
        w.Settle();
        EXPECT_EQ(w.State(), ZarnLogic::ONE_CUE_STATE);
        EXPECT_GE(logic._thinkChannel, 0) << "others still play: think music";
        AllFinished(logic);
        w.Settle();
        ASSERT_EQ(w.State(), ZarnLogic::SCORE_SUMMARY_STATE);
        EXPECT_EQ(logic._thinkChannel, -2);
        EXPECT_TRUE(w.app._listener.IsCaching());
        ASSERT_NE(w.logic->Running(), nullptr);
        w.logic->Running()->Finish();
        w.Settle();
        ASSERT_EQ(w.State(), ZarnLogic::FINISH_ROUND_STATE);
        EXPECT_FALSE(w.app._listener.IsCaching());
        EXPECT_EQ(w.Sent(), std::vector<std::string>{"rro~"});
        EXPECT_TRUE(w.app._roster.players[0].finished) << "signed in as Anna, listed as anna";
        RoundOver(logic);
        w.Wait(999);
        EXPECT_EQ(w.State(), round < 4 ? ZarnLogic::FINISH_ROUND_STATE : ZarnLogic::RUSHPOT_STATE);
        w.Wait(1);
    }
    ASSERT_EQ(w.State(), ZarnLogic::RUSHPOT_STATE);
    EXPECT_EQ(logic._round, 5);
    EXPECT_TRUE(logic._rushpotRound);
    w.logic->Running()->Finish();
    w.Settle();
    EXPECT_EQ(w.State(), ZarnLogic::WAIT_FOR_RUSHPOT_SCORES_STATE);
    EXPECT_EQ(logic._round, 6);
    logic._gotRushpotScores = true;
    w.Wait(200);
    ASSERT_EQ(w.State(), ZarnLogic::RUSHPOT_WRAP_UP_STATE);
    EXPECT_FALSE(logic._rushpotRound);
    RoundOver(logic);
    w.Settle();
    ASSERT_EQ(w.State(), ZarnLogic::SURVEY_QUESTION_STATE) << "no game-over sound after a wrap-up";
    ASSERT_NE(w.logic->Running(), nullptr);
    w.logic->Running()->FinishTo(ZarnLogic::RESET_GAME_STATE);
    w.Settle();
    EXPECT_EQ(w.State(), ZarnLogic::NEW_GAME_STATE);
    w.Wait(500);
    EXPECT_EQ(w.State(), ZarnLogic::WAIT_FOR_QUESTION_STATE) << "the next game waits for its question";

    EXPECT_EQ(Folded(w.logic->entered),
              (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 3,  4,  5,  6,  7,  3,  4,  5, 6,
                                7, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 2, 3}));
    EXPECT_EQ(
        w.logic->launched,
        (std::vector<std::string>{"round", "summary 0", "round", "summary 0", "round", "summary 0", "round",
                                  "summary 0", "rushpot won=0 mode=0", "wrapup", "survey 20 15 solo"}));
    EXPECT_EQ(logic._round, 1);
    EXPECT_TRUE(logic._questionSlots.empty());
    EXPECT_EQ(logic._questionCount, 0);
}

TEST(LogicStates, BothCuesOfTheRoundInOneFrameReachTheSummary) {
    LogicWorld w;
    ASSERT_TRUE(w.booted);
    w.AddPlayer(L"bob", -1);
    w.app._roster.SetIncludedInScoring(L"bob", true);
    w.logic->ChangeState(ZarnLogic::PLAY_ROUND_STATE);
    w.Settle();
    w.logic->entered.clear();
    AllFinished(*w.logic);
    w.logic->Running()->Finish();
    w.Settle();
    EXPECT_EQ(w.logic->entered, std::vector<int>{ZarnLogic::SCORE_SUMMARY_STATE});
    EXPECT_EQ(w.logic->launched.back(), "summary 0");
    EXPECT_EQ(Count(w.SoundIds(), L"AU_THINK25") + Count(w.SoundIds(), L"AU_THINK20"), 0);
}

TEST(LogicStates, AllFinishedBeforeOrAfterTheRoundsEnd) {
    struct Case {
        bool allFinishedFirst;
        bool alone;
        bool thinkMusic;
    };
    const Case cases[] = {
        {true, false, false}, {false, false, true}, {true, true, false}, {false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.allFinishedFirst ? "apf first" : "round first") +
                     (c.alone ? ", alone" : ""));
        LogicWorld w;
        ASSERT_TRUE(w.booted);
        if (!c.alone) {
            w.AddPlayer(L"bob", -1);
            w.app._roster.SetIncludedInScoring(L"bob", true);
        }
        w.logic->ChangeState(ZarnLogic::PLAY_ROUND_STATE);
        w.Settle();
        ASSERT_EQ(w.logic->IsSoloGame(), c.alone);
        ScriptDouble* play = w.logic->Running();
        if (c.allFinishedFirst)
            AllFinished(*w.logic);
        else
            play->Finish();
        w.Settle();
        EXPECT_EQ(w.State(), ZarnLogic::ONE_CUE_STATE);
        const bool music = Count(w.SoundIds(), L"AU_THINK25") + Count(w.SoundIds(), L"AU_THINK20") > 0;
        EXPECT_EQ(music, c.thinkMusic);
        EXPECT_EQ(w.logic->_waitReminder.empty(), !c.thinkMusic);
        if (c.allFinishedFirst)
            play->Finish();
        else
            AllFinished(*w.logic);
        w.Settle();
        EXPECT_EQ(w.State(), ZarnLogic::SCORE_SUMMARY_STATE);
        EXPECT_TRUE(w.logic->_waitReminder.empty()) << "the summary stops the waiting prompts";
    }
}

TEST(LogicStates, PracticePlayerEndsTheRoundAfterAllFinished) {
    LogicWorld w;
    ASSERT_TRUE(w.booted);
    w.logic->_practiceMode = true;
    w.logic->ChangeState(ZarnLogic::PLAY_ROUND_STATE);
    w.Settle();
    EXPECT_FALSE(w.app._roster.IsIncludedInScoring(L"anna"));
    w.logic->_gotAllFinished = true; // a practice player's "apf" only hurries the script
    w.logic->Running()->Finish();
    w.Settle();
    EXPECT_EQ(w.State(), ZarnLogic::SCORE_SUMMARY_STATE) << "state 5 moves on by itself";
    EXPECT_EQ(w.logic->launched.back(), "summary 1");
}

TEST(LogicStates, QuestionAndBonusScoresArePolled) {
    LogicWorld w;
    ASSERT_TRUE(w.booted);
    w.logic->ChangeState(ZarnLogic::WAIT_FOR_QUESTION_STATE);
    w.Settle();
    for (int poll = 0; poll < 3; ++poll) {
        w.logic->entered.clear();
        w.Wait(99);
        EXPECT_TRUE(w.logic->entered.empty());
        w.Wait(1);
        EXPECT_EQ(w.logic->entered, std::vector<int>{3});
    }
    EXPECT_FALSE(ZarnMP::_joinedGame);
    QuestionArrives(*w.logic);
    w.Wait(100);
    EXPECT_EQ(w.State(), ZarnLogic::PLAY_ROUND_STATE);
    EXPECT_TRUE(ZarnMP::_joinedGame);

    w.logic->ChangeState(ZarnLogic::WAIT_FOR_RUSHPOT_SCORES_STATE);
    w.Settle();
    for (int poll = 0; poll < 3; ++poll) {
        w.logic->entered.clear();
        w.Wait(199);
        EXPECT_TRUE(w.logic->entered.empty());
        w.Wait(1);
        EXPECT_EQ(w.logic->entered, std::vector<int>{9});
    }
    w.logic->_gotRushpotScores = true;
    w.Wait(200);
    EXPECT_EQ(w.State(), ZarnLogic::RUSHPOT_WRAP_UP_STATE);
}

TEST(LogicStates, PracticePlayerWithTheRoundOverGoesLive) {
    for (int round : {2, 5}) {
        SCOPED_TRACE(round);
        LogicWorld w;
        ASSERT_TRUE(w.booted);
        w.Connect();
        w.logic->InitMode(round == 5 ? 7 : 3, false, 500);
        ASSERT_TRUE(w.logic->_practiceMode);
        w.logic->_round = round;
        w.logic->_gotRoundOver = true;
        w.logic->ChangeState(ZarnLogic::FINISH_ROUND_STATE);
        w.Settle();
        EXPECT_FALSE(w.logic->_practiceMode);
        EXPECT_FALSE(w.logic->_gotRoundOver);
        EXPECT_TRUE(w.app._roster.IsIncludedInScoring(L"anna"));
        EXPECT_EQ(w.logic->_practiceText->GetNextState(), 100);
        EXPECT_EQ(w.Sent(), std::vector<std::string>{"ing~"}) << "no rro~ for the practice round";
        if (round == 5) {
            EXPECT_EQ(w.State(), ZarnLogic::RUSHPOT_STATE);
        } else {
            EXPECT_EQ(w.logic->GetNextState(), ZarnLogic::WAIT_FOR_QUESTION_STATE);
            w.Wait(999);
            EXPECT_EQ(w.State(), ZarnLogic::FINISH_ROUND_STATE);
            w.Wait(1);
            EXPECT_EQ(w.State(), ZarnLogic::WAIT_FOR_QUESTION_STATE);
        }
    }
}

TEST(LogicStates, StartGameDialogOnlyForALiveTeamPlayerInRoundOne) {
    struct Case {
        bool team, practice, started;
        int round;
        bool waits;
    };
    const Case cases[] = {{true, false, false, 1, true},
                          {false, false, false, 1, false},
                          {true, true, false, 1, false},
                          {true, false, true, 1, false},
                          {true, false, false, 2, false}};
    for (const Case& c : cases) {
        LogicWorld w;
        ASSERT_TRUE(w.booted);
        w.app._script->_teamMode = c.team;
        w.logic->_practiceMode = c.practice;
        w.logic->_gameStarted = c.started;
        w.logic->_round = c.round;
        w.logic->ChangeState(ZarnLogic::START_GAME_STATE);
        w.Settle();
        EXPECT_EQ(w.State(), c.waits ? ZarnLogic::START_GAME_STATE : ZarnLogic::WAIT_FOR_QUESTION_STATE)
            << c.team << c.practice << c.started << c.round;
        EXPECT_EQ(w.harness.LogContains(L"   ... waiting for player anna to push start button"), c.waits);
    }
}

TEST(LogicStates, GameOverWaitsForItsSound) {
    LogicWorld w;
    ASSERT_TRUE(w.booted);
    Sound::Define(L"AU_GAME_OVER", {L"sounds/au/au_game_over.wav"}, 600000);
    QuestionRecord* q = new QuestionRecord();
    w.logic->_questionSlots.push_back(q);
    w.logic->_currentQuestion = q;
    w.logic->_questionCount = w.logic->_roundIndex = 1;
    w.logic->_awards.push_back(LogicAward{1, 2, 3});
    w.logic->_rushpotRound = true;
    w.logic->_gameOverChannel = 5; // a channel from another game must not hold state 13
    w.logic->ChangeState(ZarnLogic::GAME_OVER_STATE);
    w.Settle();
    EXPECT_EQ(w.logic->_currentQuestion, nullptr);
    EXPECT_TRUE(w.logic->_questionSlots.empty());
    EXPECT_EQ(w.logic->_questionCount, 0);
    EXPECT_EQ(w.logic->_roundIndex, 0);
    EXPECT_TRUE(w.logic->_awards.empty());
    const int channel = w.logic->_gameOverChannel;
    ASSERT_GE(channel, 0);
    EXPECT_EQ(w.logic->GetNextState(), ZarnLogic::GAME_OVER_PART1_STATE);
    w.Wait(1400);
    EXPECT_EQ(w.State(), ZarnLogic::GAME_OVER_SOUND_STATE);
    w.Wait(300);
    EXPECT_EQ(w.State(), ZarnLogic::GAME_OVER_SOUND_STATE) << "polling while the sound plays";
    w.harness.EndSound(channel);
    Audio::DeliverEndNotices();
    w.Wait(100);
    EXPECT_EQ(w.State(), ZarnLogic::SURVEY_QUESTION_STATE);
}

// A practice player hears no game-over sound, and a stale channel number is not waited on.
TEST(LogicStates, GameOverWithoutItsSoundGoesOnAtOnce) {
    LogicWorld p;
    ASSERT_TRUE(p.booted);
    const int other = Sound::Play(L"AU_THINK20", -1, nullptr, -1, 1);
    ASSERT_GE(other, 0);
    p.logic->_rushpotRound = true;
    p.logic->_practiceMode = true;
    p.logic->_gameOverChannel = other;
    p.logic->ChangeState(ZarnLogic::GAME_OVER_STATE);
    p.Settle();
    EXPECT_EQ(p.State(), ZarnLogic::SURVEY_QUESTION_STATE);
    EXPECT_FALSE(p.Played(L"AU_GAME_OVER"));
}

TEST(LogicStates, ResetFreesTheSurveyQuestion) {
    LogicWorld w;
    ASSERT_TRUE(w.booted);
    w.logic->_surveyQuestion = new QuestionRecord();
    w.logic->_currentQuestion = w.logic->_surveyQuestion;
    w.logic->_teamScores[1] = 300;
    w.app._roster.blueTotal = 300;
    w.logic->_noPass = true;
    w.logic->_practiceMode = w.logic->_joinSummary = w.logic->_gotRoundOver = true;
    w.logic->ChangeState(ZarnLogic::RESET_GAME_STATE);
    w.Settle();
    EXPECT_EQ(w.logic->_surveyQuestion, nullptr);
    EXPECT_EQ(w.logic->_currentQuestion, nullptr);
    EXPECT_EQ(w.logic->_teamScores[1], 0);
    EXPECT_EQ(w.app._roster.blueTotal, 0);
    EXPECT_FALSE(w.logic->_noPass);
    EXPECT_FALSE(w.logic->_practiceMode || w.logic->_joinSummary || w.logic->_gotRoundOver);
    EXPECT_EQ(w.State(), ZarnLogic::NEW_GAME_STATE);
}

TEST(LogicStates, WaitingPromptsComeEveryTwelveSeconds) {
    LogicWorld w;
    ASSERT_TRUE(w.booted);
    w.Settle();
    Sound::Define(L"VO_TEST_NOW", {L"now.wav"}, 100);
    Sound::Define(L"VO_TEST_A", {L"a1.wav", L"a2.wav"}, 100);
    Sound::Define(L"VO_TEST_B", {L"b1.wav"}, 100);
    w.logic->PlayThinkMusic(L"VO_TEST_NOW", L"VO_TEST_A", L"VO_TEST_B");
    Audio::ClearPlayedSounds();
    std::vector<std::wstring> files;
    for (int i = 0; i < 5; ++i) {
        w.Wait(12000);
        EXPECT_EQ(Audio::PlayedSounds().size(), static_cast<std::size_t>(i))
            << "not before the interval passed";
        w.Wait(1);
        ASSERT_EQ(Audio::PlayedSounds().size(), static_cast<std::size_t>(i + 1));
        files.push_back(Audio::PlayedSounds().back().id);
    }
    EXPECT_EQ(files, (std::vector<std::wstring>{L"VO_TEST_A", L"VO_TEST_A", L"VO_TEST_A", L"VO_TEST_B",
                                                L"VO_TEST_B"}));
    w.logic->StopThinkMusic(false);
    Audio::ClearPlayedSounds();
    w.Wait(30000);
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
    const Case cases[] = {
        {ZarnLogic::PLAY_ROUND_STATE, "", 31, false},       {ZarnLogic::RUSHPOT_STATE, "", -1, true},
        {ZarnLogic::SURVEY_QUESTION_STATE, "", 14, false},  {ZarnLogic::PLAY_ROUND_STATE, "CAT", -1, false},
        {ZarnLogic::RUSHPOT_STATE, " ", -1, true},          {ZarnLogic::SCORE_SUMMARY_STATE, "", -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logicState * 100 + static_cast<int>(std::string(c.typed).size()));
        LogicWorld w;
        ASSERT_TRUE(w.booted);
        std::unique_ptr<CastMemberCountdownTimer> own;
        if (!w.logic->_countdown) {
            own = std::make_unique<CastMemberCountdownTimer>(
                w.app._script, L"cfg/animations/countdowntimer.cfg", nullptr, nullptr);
            w.logic->_countdown = own.get();
        }
        CastMember* countdown = w.logic->_countdown;
        w.logic->ChangeState(c.logicState);
        w.Settle();
        ScriptDouble* script = w.logic->Running();
        ASSERT_NE(script, nullptr);
        w.logic->_typedAnswer = Debug::S2WS(c.typed);

        w.logic->Cue(nullptr, 0, 0);
        w.logic->Cue(countdown, 1, 0);
        EXPECT_TRUE(script->requested.empty()) << "only code 0 from the countdown counts";
        w.logic->Cue(countdown, 0, 0);
        if (c.scriptState >= 0) {
            EXPECT_EQ(script->requested, std::vector<int>{c.scriptState});
        } else {
            EXPECT_TRUE(script->requested.empty());
        }
        EXPECT_EQ(script->countdownCues, c.handedOn ? 1 : 0);
        if (own) {
            w.logic->_countdown = nullptr;
            own.reset();
        }
    }
}

TEST(LogicCues, SoundEndOfGameOverAndOtherTextCues) {
    LogicWorld w;
    ASSERT_TRUE(w.booted);
    w.Settle();
    w.logic->SetState(ZarnLogic::GAME_OVER_PART1_STATE);
    w.logic->Cue(nullptr, 11, std::wstring(L"AU_GAME_OVER"));
    EXPECT_EQ(w.logic->GetNextState(), ZarnLogic::GAME_OVER_SOUND_STATE);

    w.logic->ChangeState(ZarnLogic::SURVEY_QUESTION_STATE, 5000);
    w.logic->SetState(ZarnLogic::FINISH_ROUND_STATE);
    w.logic->Cue(nullptr, 11, std::wstring(L"x"));
    w.logic->Cue(nullptr, 12, std::wstring(L"x"));
    EXPECT_EQ(w.logic->GetNextState(), ZarnLogic::SURVEY_QUESTION_STATE) << "a pending change survives";

    w.logic->ChangeStateSound(9, 40);
    EXPECT_EQ(w.logic->GetNextState(), 9);
}

TEST(LogicCues, LastWordOfABonusQuestion) {
    struct Case {
        int scriptState;
        int next; // -1: left alone
        const wchar_t* log;
    };
    const Case cases[] = {
        {LogicRushpot::REMOVE_QUESTION, LogicRushpot::QUESTION_DONE, L"so we cue it to QUESTION_DONE"},
        {LogicRushpot::REMOVE_RECAP_QUESTION, LogicRushpot::END_REVIEW, L"so we cue it to END_REVIEW"},
        {30, -1, L"some other state that we don't care about: 30"}};
    for (const Case& c : cases) {
        LogicWorld w;
        ASSERT_TRUE(w.booted);
        w.logic->ChangeState(ZarnLogic::RUSHPOT_STATE);
        w.Settle();
        ScriptDouble* rushpot = w.logic->Running();
        ASSERT_NE(rushpot, nullptr);
        w.Wait(1); // the script takes its state 0
        CastMemberImage word;
        CastMemberImage otherWord;
        rushpot->value = &word;
        rushpot->SetState(c.scriptState);

        w.logic->CuePoint(&otherWord, 13, 0);
        w.logic->CuePoint(&word, 12, 0);
        EXPECT_EQ(rushpot->GetNextState(), -1);
        w.logic->CuePoint(&word, 13, 0);
        EXPECT_EQ(rushpot->GetNextState(), c.next);
        EXPECT_TRUE(w.harness.LogContains(c.log));
        EXPECT_TRUE(w.harness.LogContains(L"   ... and it's from the last word in a question..."));
    }
}

TEST(LogicButtons, PassGoesToTheScriptOnlyWhileAnswering) {
    LogicWorld w;
    ASSERT_TRUE(w.booted);
    w.logic->ChangeState(ZarnLogic::PLAY_ROUND_STATE);
    w.Settle();
    ScriptDouble* play = w.logic->Running();
    play->SetState(19);
    w.logic->ButtonClicked(501, 0);
    EXPECT_EQ(play->passes, 0);
    play->SetState(20);
    w.logic->ButtonClicked(501, 0);
    w.logic->ButtonClicked(502, 0);
    EXPECT_EQ(play->passes, 1);
}
