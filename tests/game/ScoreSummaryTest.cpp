// The score summary on the fake clock with the real script: its paths by play mode and game,
// who found each answer and what is said about it, the team averages, the winners after
// round 4 and the clean sweeps.

#include "tests/game/RoundRecorders.h"

#include "framework/audio/Sound.h"
#include "framework/cast/CastMemberTextImage.h"

#include <gtest/gtest.h>

#include <cwchar>

using gameworld::GameWorld;
using gameworld::QuestionTopFirst;
using roundtest::Room;
using roundtest::RoundLogic;
using roundtest::Summary;

namespace {

// Highest score first, so answer 1 is SPOONS with 31. All three together are worth 60 points
// before a round's multiplier.
const std::vector<std::pair<std::string, int>> kThree = {{"SPOONS", 31}, {"TAPE", 20}, {"PENS", 9}};

// Team 0 is red and team 1 is blue; in a solo room everybody has team 0. The points are the
// player's score before the summary adds to it.
struct Player {
    const wchar_t* name;
    int team;
    std::vector<int> found; // 1-based answers
    int points = 0;
};

// The room, the round's question made current and each player's found answers marked as the
// round left them; the local player's finds are on the board.
void SetUpRound(GameWorld& w, int round, bool team, const std::vector<Player>& players,
                const std::vector<std::pair<std::string, int>>& answers = kThree) {
    // The team mode comes from the Room the world was built with. The argument only checks that
    // the test and its room agree.
    EXPECT_EQ(w.app._script->_teamMode, team) << "the room's lobby";
    for (const Player& p : players) {
        w.AddPlayer(p.name, p.team);
        w.app._roster.SetPoints(p.name, p.points);
    }
    w.logic->_round = round;
    // Index and count both stand just before the round, so the delivered question takes the next
    // slot and AdvanceQuestionSlot can move on to it. For round 3 both start at 2.
    w.logic->_roundIndex = w.logic->_questionCount = round - 1;
    w.Deliver(QuestionTopFirst(answers));
    ASSERT_TRUE(w.logic->AdvanceQuestionSlot());
    for (const Player& p : players)
        for (int a : p.found) {
            // The roster's flags count from 0 and the board's texts from 1: a found answer 3 sets
            // flag 2 and marks text 3.
            w.app._roster.SetQuestionFlag(p.name, a - 1);
            // Only the local player's finds are marked on the board. What the others found is
            // known from their roster flags alone.
            if (std::wstring(p.name) == L"anna")
                w.logic->_topAnswerTexts[a]->_textMark = 2;
        }
}

// Runs the summary from the logic's state 6 to its end (the logic in state 7).
bool RunSummary(GameWorld& w) {
    // Everything the summary reads has to be set before this call. Tests therefore change scores
    // and flags between SetUpRound and RunSummary, or earlier.
    w.logic->ChangeState(ZarnLogic::SCORE_SUMMARY_STATE);
    return w.RunUntil([&] { return w.logic->GetState() == ZarnLogic::FINISH_ROUND_STATE; }, 400000);
}

int Points(GameWorld& w, const std::wstring& name) {
    return w.app._roster.GetPoints(name);
}

// The states outside the per-answer review (8 to 17), repeats folded.
std::vector<int> Outline(const std::vector<int>& entered) {
    // A state is compared with the last one kept, not the last one entered, so 7, 8, 12, 7, 18
    // becomes 7, 18. A sequence such as 26, 27, 28, 26, 27, 28 stays whole, because no two
    // neighbours are equal.
    std::vector<int> out;
    for (int s : entered)
        if ((s < 8 || s > 17) && (out.empty() || out.back() != s))
            out.push_back(s);
    return out;
}

} // namespace

TEST(ScoreSummary, PathsByPlayModeAndGame) {
    struct Case {
        const char* name;
        // 0 is a live game, 1 is practice and 2 is a player who joined during the summary. Mode 2
        // also counts as practice, since it sets both flags below.
        int mode;
        bool team;
        bool single;
        int round;
        std::vector<int> outline;
    };
    // The outlines part at a few points. Team games go through 26 to 28 twice, while practice and
    // joining skip 24. Round 4 goes on from 31 to 32 and then splits: 33 and 34 for solo, 35 and
    // 36 for teams, 37 to 43 for a lone player. A joined player passes 1 to 5 in place of 7. A
    // change to the script's state numbers or its order has to be carried over here.
    const Case cases[] = {
        {"live solo r1", 0, false, false, 1, {0, 7, 18, 19, 20, 21, 22, 24, 25, 31, 44}},
        {"live team r2",
         0,
         true,
         false,
         2,
         {0, 7, 18, 19, 20, 21, 22, 24, 25, 26, 27, 28, 26, 27, 28, 29, 30, 31, 44}},
        {"live team r4", 0, true, false, 4, {0,  7,  18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
                                             28, 26, 27, 28, 29, 30, 31, 32, 35, 36, 44}},
        {"live solo r4", 0, false, false, 4, {0, 7, 18, 19, 20, 21, 22, 24, 25, 31, 32, 33, 34, 44}},
        {"alone r3", 0, false, true, 3, {0, 7, 18, 19, 20, 21, 22, 24, 31, 44}},
        {"alone r4", 0, false, true, 4, {0, 7, 18, 19, 20, 21, 22, 24, 31, 32, 37, 39, 40, 41, 42, 43, 44}},
        {"practice", 1, false, false, 2, {0, 7, 18, 19, 20, 21, 22, 31, 44}},
        {"joined during the summary", 2, true, false, 2, {0, 1, 2, 3, 4, 5, 18, 19, 20, 21, 22, 31, 44}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameWorld w{Room(c.team)};
        // Swaps in the logic whose summary script records the states it enters;
        // Summary(w)->entered below depends on it.
        w.UseLogic<RoundLogic>();
        ASSERT_TRUE(w.booted);
        // Anna finds answer 1 and bob answer 2, while nobody finds answer 3, so a live game with
        // company has both found and missed answers to go through.
        std::vector<Player> players = {{L"anna", 0, {1}, 40}};
        if (!c.single) {
            players.push_back({L"bob", c.team ? 1 : 0, {2}, 30});
            players.push_back({L"cid", 0, {}, 10});
        }
        w.logic->_practiceMode = c.mode != 0;
        w.logic->_joinSummary = c.mode == 2;
        // SetUpRound cannot be used here, because it delivers the question before the summary
        // starts. The same fields are set by hand and the message is held back.
        if (c.mode == 2) {
            // The question comes only once the summary waits for it.
            for (const Player& p : players)
                w.AddPlayer(p.name, p.team);
            w.logic->_round = c.round;
            w.logic->_roundIndex = w.logic->_questionCount = c.round - 1;
            w.logic->_allRevealed = true; // left over from an earlier round
            w.logic->ChangeState(ZarnLogic::SCORE_SUMMARY_STATE);
            // With no question yet, the summary keeps re-entering state 1. A second has room for
            // about ten repeats, and asking for four leaves slack for the states before it and for
            // frame timing.
            w.Run(1000);
            ASSERT_NE(Summary(w), nullptr);
            EXPECT_GE(std::count(Summary(w)->entered.begin(), Summary(w)->entered.end(), 1),
                      4)
                << "state 1 repeats every 100 ms";
            // The summary itself must drop the stale flag, as a set flag would make it treat the
            // board as complete and pass over missed answers.
            EXPECT_FALSE(w.logic->_allRevealed);
            w.Deliver(QuestionTopFirst(kThree));
            ASSERT_TRUE(
                w.RunUntil([&] { return w.logic->GetState() == ZarnLogic::FINISH_ROUND_STATE; }, 400000));
        } else {
            SetUpRound(w, c.round, c.team, players);
            ASSERT_TRUE(RunSummary(w));
        }
        ASSERT_NE(Summary(w), nullptr);
        EXPECT_EQ(Outline(Summary(w)->entered), c.outline);
        // The board is cleared on every path.
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(w.logic->_topAnswerTexts[i]->_textMark, 0);
        EXPECT_EQ(w.UnknownSounds(), 0);
        if (c.mode == 2) {
            // Only the sum is checked: three review lines for three answers. The players of this
            // path have no finds set, yet the answers get the review lines rather than the reveal
            // ones.
            EXPECT_EQ(w.Played(L"VO_REVIEW_1_ANSWER") + w.Played(L"VO_REVIEW_2_ANSWER") +
                          w.Played(L"VO_REVIEW_3_ANSWER"),
                      3)
                << "every answer announced";
            EXPECT_EQ(w.Played(L"AU_ANSWER_REVEAL_DING"), 3) << "and revealed";
        }
    }
}

// Each case marks finds for answer 1 only and checks two things: which count lines are spoken and
// whose points go up. The expected lines show the order of preference, with one line for the whole
// room when all, none or only the local player found it, and otherwise one line per team or a
// count of the others.
TEST(ScoreSummary, WhoFoundTheAnswer) {
    struct Case {
        const char* name;
        bool team;
        std::vector<Player> players;
        // Lines that must be heard at least once. More is allowed, because answers 2 and 3 may use
        // the same recording.
        std::vector<const wchar_t*> voices;
        std::vector<const wchar_t*> awarded;
    };
    // Answer 1 (31 points) only; nobody found answers 2 and 3.
    const Case cases[] = {
        {"solo, none",
         false,
         {{L"anna", 0, {}}, {L"bob", 0, {}}, {L"cid", 0, {}}},
         {L"VO_SOLO_GOT_NONE"},
         {}},
        {"solo, only you",
         false,
         {{L"anna", 0, {1}}, {L"bob", 0, {}}, {L"cid", 0, {}}},
         {L"VO_YOURETHEONLYONE"},
         {L"anna"}},
        {"solo, one other",
         false,
         {{L"anna", 0, {}}, {L"bob", 0, {1}}, {L"cid", 0, {}}},
         {L"VO_SOLO_GOT_1"},
         {L"bob"}},
        {"solo, two others",
         false,
         {{L"anna", 0, {}}, {L"bob", 0, {1}}, {L"cid", 0, {1}}},
         {L"VO_SOLO_GOT_2"},
         {L"bob", L"cid"}},
        {"solo, all",
         false,
         {{L"anna", 0, {1}}, {L"bob", 0, {1}}, {L"cid", 0, {1}}},
         {L"VO_SOLO_GOT_ALL"},
         {L"anna", L"bob", L"cid"}},
        {"team, all",
         true,
         {{L"anna", 0, {1}}, {L"cid", 0, {1}}, {L"dan", 0, {1}}, {L"bob", 1, {1}}, {L"eve", 1, {1}}},
         {L"VO_SOLO_GOT_ALL"},
         {L"anna", L"cid", L"dan", L"bob", L"eve"}},
        {"team, only you",
         true,
         {{L"anna", 0, {1}}, {L"cid", 0, {}}, {L"dan", 0, {}}, {L"bob", 1, {}}, {L"eve", 1, {}}},
         {L"VO_YOURETHEONLYONE"},
         {L"anna"}},
        {"team, all blue and no red",
         true,
         {{L"anna", 0, {}}, {L"cid", 0, {}}, {L"dan", 0, {}}, {L"bob", 1, {1}}, {L"eve", 1, {1}}},
         {L"VO_RED_GOT_NONE", L"VO_ENTIREBLUETEAMGOTIT"},
         {L"bob", L"eve"}},
        {"team, some of each",
         true,
         {{L"anna", 0, {}}, {L"cid", 0, {1}}, {L"dan", 0, {}}, {L"bob", 1, {1}}, {L"eve", 1, {}}},
         {L"VO_RED_GOT_1", L"VO_BLUE_GOT_1"},
         {L"cid", L"bob"}},
        {"team, all red",
         true,
         {{L"anna", 0, {1}}, {L"cid", 0, {1}}, {L"dan", 0, {1}}, {L"bob", 1, {}}, {L"eve", 1, {}}},
         {L"VO_ENTIREREDTEAMGOTIT", L"VO_BLUE_GOT_NONE"},
         {L"anna", L"cid", L"dan"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameWorld w{Room(c.team)};
        w.UseLogic<RoundLogic>();
        ASSERT_TRUE(w.booted);
        // Round 3 is used because it doubles the points, so the award also proves the multiplier.
        SetUpRound(w, 3, c.team, c.players);
        ASSERT_TRUE(RunSummary(w));
        // Answers 2 and 3, which nobody found, add their own "none" lines.
        for (const wchar_t* vo : c.voices)
            EXPECT_GE(w.Played(vo), 1) << std::string(vo, vo + wcslen(vo));
        // Answers 2 and 3 always bring this line once each, in team rooms too. The third one is
        // heard only when answer 1 has no finder either.
        EXPECT_EQ(w.Played(L"VO_SOLO_GOT_NONE"), c.awarded.empty() ? 3 : 2);
        for (const Player& p : c.players) {
            const bool awarded = std::find_if(c.awarded.begin(), c.awarded.end(), [&](const wchar_t* n) {
                                     // The name is wrapped in a wstring so that the text is
                                     // compared; two plain pointers would be compared by address.
                                     return std::wstring(n) == p.name;
                                 }) != c.awarded.end();
            // The players start with 0 points, so the total is the award alone: 31 x 2 = 62, or
            // still 0 for those who missed it.
            EXPECT_EQ(Points(w, p.name), awarded ? 62 : 0) << "31 points times 2 in round 3";
        }
    }
}

// A team's gain is its members' points of the round divided by their number, with the fraction
// dropped, and is added to the running game total.
TEST(ScoreSummary, TeamAveragesAreAddedToTheGameTotals) {
    // Red: anna and cid earn 15 + 15 + 15 = 45 between them, 22 each on average.
    for (bool blueTeam : {true, false}) {
        SCOPED_TRACE(blueTeam ? "with a blue team" : "without blue players");
        GameWorld w{Room(true)};
        w.UseLogic<RoundLogic>();
        ASSERT_TRUE(w.booted);
        std::vector<Player> players = {{L"anna", 0, {1, 2}}, {L"cid", 0, {1}}};
        if (blueTeam)
            players.push_back({L"bob", 1, {3}});
        // Different starting totals show that the average is added to the old score and does not
        // replace it.
        w.logic->_teamScores[0] = 100;
        w.logic->_teamScores[1] = 50;
        // Red's 45 points are odd on purpose for two players: 45 / 2 gives 22, so red goes from
        // 100 to 122. Bob's 7 points are divided by 1, which takes blue from 50 to 57.
        SetUpRound(w, 1, true, players, {{"SPOONS", 15}, {"TAPE", 15}, {"PENS", 7}});
        ASSERT_TRUE(RunSummary(w));
        EXPECT_TRUE(w.harness.LogContains(L"   ... 45 team score divided by 2 players = 22 average"));
        EXPECT_EQ(w.logic->_teamScores[0], 122);
        EXPECT_EQ(w.app._roster.redTotal, 122);
        if (blueTeam) {
            EXPECT_EQ(w.logic->_teamScores[1], 57);
        } else {
            // A team without players is divided by 1 instead of 0. Its average is 0 and its total
            // stays at 50.
            EXPECT_TRUE(w.harness.LogContains(L"   ... 0 team score divided by 1 players = 0 average"));
            EXPECT_EQ(w.logic->_teamScores[1], 50);
        }
        // The roster keeps its own copy of both totals, which has to follow the logic's scores in
        // either case.
        EXPECT_EQ(w.app._roster.blueTotal, w.logic->_teamScores[1]);
    }
}

TEST(ScoreSummary, SoloWinnersAfterRoundFour) {
    struct Case {
        int players;
        const wchar_t* voice;
    };
    // The number of players decides which winners' line is spoken: five, four and two players lead
    // to three different recordings.
    const Case cases[] = {{5, L"VO_RP_SOLO_3"}, {4, L"VO_RP_SOLO_2"}, {2, L"VO_RP_SOLO_1"}};
    const wchar_t* names[] = {L"anna", L"bob", L"cid", L"dan", L"eve"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.players);
        GameWorld w{Room(false)};
        w.UseLogic<RoundLogic>();
        ASSERT_TRUE(w.booted);
        std::vector<Player> players;
        // Scores fall by 10 from 100, so there are no ties and anna leads in every case. Nobody
        // finds an answer, so the summary leaves this order alone.
        for (int i = 0; i < c.players; ++i)
            players.push_back({names[i], 0, {}, 100 - 10 * i});
        SetUpRound(w, 4, false, players);
        ASSERT_TRUE(RunSummary(w));
        EXPECT_EQ(w.Played(c.voice), 1);
        EXPECT_EQ(w.Played(L"AU_APPLAUSE_LONG"), 3) << "after the answers, with the winners, and for anna";
        EXPECT_TRUE(w.logic->GetPlayerRecordFlag(L"anna"));
    }
}

// Both teams start at 200 and have one player with the same find, so the averages are equal and
// the tie survives the summary.
TEST(ScoreSummary, TeamsTieAfterRoundFour) {
    GameWorld w{Room(true)};
    w.UseLogic<RoundLogic>();
    ASSERT_TRUE(w.booted);
    w.logic->_teamScores[0] = w.logic->_teamScores[1] = 200;
    SetUpRound(w, 4, true, {{L"anna", 0, {1}}, {L"bob", 1, {1}}});
    ASSERT_TRUE(RunSummary(w));
    EXPECT_EQ(w.logic->_teamScores[0], w.logic->_teamScores[1]);
    EXPECT_EQ(w.Played(L"VO_RP_TEAMS_TIE"), 1);
    // In a tie nobody is left out: the record flag is set for the players of both teams.
    EXPECT_TRUE(w.logic->GetPlayerRecordFlag(L"anna"));
    EXPECT_TRUE(w.logic->GetPlayerRecordFlag(L"bob"));
    EXPECT_EQ(w.Played(L"AU_APPLAUSE_WITH_MUSIC"), 1);
    // Play counts cannot be negative, so a sum of 0 rules out both lines at once.
    EXPECT_EQ(w.Played(L"VO_RED_RP_LOSE") + w.Played(L"VO_BLUE_RP_LOSE"), 0);
    // The average panels stay with the game totals on them.
    EXPECT_EQ(Summary(w)->GetAvgScoreText(0)->GetText(), std::to_wstring(w.logic->_teamScores[0]));
}

TEST(ScoreSummary, TheLosingTeamIsToldSo) {
    GameWorld w{Room(true)};
    w.UseLogic<RoundLogic>();
    ASSERT_TRUE(w.booted);
    w.logic->_teamScores[0] = 100;
    w.logic->_teamScores[1] = 300;
    // Nobody finds anything, both averages are 0, and the preset 100 against 300 decides the game.
    SetUpRound(w, 4, true, {{L"anna", 0, {}}, {L"bob", 1, {}}});
    ASSERT_TRUE(RunSummary(w));
    EXPECT_EQ(w.Played(L"VO_BLUE_RP_WIN"), 1);
    EXPECT_EQ(w.Played(L"VO_RED_RP_LOSE"), 1);
    // The flag goes by team: anna on losing red does not get it, bob on winning blue does.
    EXPECT_FALSE(w.logic->GetPlayerRecordFlag(L"anna"));
    EXPECT_TRUE(w.logic->GetPlayerRecordFlag(L"bob"));
}

// A sweep means that one player found all the answers. One sweeper and two sweepers have different
// lines, and in the last case the board is complete only between two players, which does not
// count.
TEST(ScoreSummary, CleanSweeps) {
    struct Case {
        std::vector<Player> players;
        const wchar_t* voice;
    };
    const Case cases[] = {
        {{{L"anna", 0, {1}}, {L"bob", 0, {1, 2, 3}}, {L"cid", 0, {}}}, L"VO_SOLO_THIS_SWEPT"},
        {{{L"anna", 0, {1, 2, 3}}, {L"bob", 0, {1, 2, 3}}, {L"cid", 0, {}}}, L"VO_SOLO_THESE_SWEPT"},
        {{{L"anna", 0, {1, 2}}, {L"bob", 0, {3}}, {L"cid", 0, {}}}, nullptr},
    };
    for (const Case& c : cases) {
        GameWorld w{Room(false)};
        w.UseLogic<RoundLogic>();
        ASSERT_TRUE(w.booted);
        SetUpRound(w, 2, false, c.players);
        ASSERT_TRUE(RunSummary(w));
        // Both lines are checked in every case, so the wrong one of the pair would be noticed. The
        // null test comes first because a wstring must not be built from a null pointer.
        for (const wchar_t* vo : {L"VO_SOLO_THIS_SWEPT", L"VO_SOLO_THESE_SWEPT"})
            EXPECT_EQ(w.Played(vo), c.voice && std::wstring(vo) == c.voice ? 1 : 0);
    }
}

TEST(ScoreSummary, AFullBoardSaysNothingOfMissedAnswers) {
    for (bool all : {true, false}) {
        GameWorld w{Room(false)};
        w.UseLogic<RoundLogic>();
        ASSERT_TRUE(w.booted);
        SetUpRound(w, 1, false,
                   {{L"anna", 0, all ? std::vector<int>{1, 2, 3} : std::vector<int>{1}}, {L"bob", 0, {}}});
        // The flag is set by hand to match the finds, since no round was played that would have
        // set it.
        w.logic->_allRevealed = all;
        ASSERT_TRUE(RunSummary(w));
        EXPECT_EQ(w.Played(L"VO_REVEAL_MISSED_ANSWERS"), all ? 0 : 1);
        EXPECT_EQ(w.Played(L"VO_REVIEW_1_ANSWER"), 1) << "found answers are reviewed";
        // Answer 2 is the probe: found, it is reviewed with the other found ones; missed, it is
        // revealed after the missed-answers line.
        EXPECT_EQ(w.Played(L"VO_REVEAL_2_ANSWER"), all ? 0 : 1) << "missed ones revealed";
        // Round 1 has no multiplier: 31 + 20 + 9 = 60 for the full board, 31 for answer 1 alone.
        EXPECT_EQ(Points(w, L"anna"), all ? 60 : 31);
    }
}

TEST(ScoreSummary, ALonePlayerAgainstTheExpectedScore) {
    // The two sides of the limit: 120 meets the expected total exactly and wins, 119 is one point
    // short and loses.
    for (int score : {120, 119}) {
        SCOPED_TRACE(score);
        GameWorld w{Room(false)};
        w.UseLogic<RoundLogic>();
        ASSERT_TRUE(w.booted);
        SetUpRound(w, 4, false, {{L"anna", 0, {}}});
        // The lone player's result is decided by the logic's own score, so this is set and not the
        // roster's points. Anna has no finds, so the round adds nothing to it.
        w.logic->_playerScore = score;
        w.logic->_expectedTotal = 120;
        ASSERT_TRUE(RunSummary(w));
        const bool won = score == 120;
        EXPECT_EQ(w.Played(L"AU_WIN_MUSIC_BIG"), won ? 1 : 0);
        EXPECT_EQ(w.Played(L"VO_YOU_WIN"), won ? 1 : 0);
        EXPECT_EQ(w.Played(L"VO_YOU_LOST"), won ? 0 : 1);
        // Only a win leads on to Rushpot, so its invitation and the player's record flag go
        // together with the winning line.
        EXPECT_EQ(w.Played(L"VO_RUSH_POT_PLAY"), won ? 1 : 0);
        EXPECT_EQ(w.logic->GetPlayerRecordFlag(L"anna"), won);
    }
}

TEST(ScoreSummary, FindersAreAwardedEvenWhenTheCountIsNotHeard) {
    // Without a recording the count's notice comes at once, before the award state's delay.
    for (bool team : {false, true}) {
        SCOPED_TRACE(team ? "team" : "solo");
        GameWorld w{Room(team)};
        w.UseLogic<RoundLogic>();
        ASSERT_TRUE(w.booted);
        for (const wchar_t* id : {L"VO_SOLO_GOT_1", L"VO_RED_GOT_1", L"VO_BLUE_GOT_1"})
            Sound::Define(id, {L"sounds/vo/not-there.wav"});
        // In the team room each side has exactly one finder out of two, cid for red and bob for
        // blue, so both of the redefined team lines come into use.
        SetUpRound(
            w, 1, team,
            {{L"anna", 0, {}}, {L"bob", team ? 1 : 0, {1}}, {L"cid", 0, {1}}, {L"dan", team ? 1 : 0, {}}});
        ASSERT_TRUE(RunSummary(w));
        EXPECT_EQ(Points(w, L"bob"), 31);
        EXPECT_EQ(Points(w, L"cid"), 31);
        // The raw list is needed here because Outline leaves out 8 to 17, and the award states 13
        // and 15 are among them. State 15 is expected only in a team game.
        const std::vector<int>& entered = Summary(w)->entered;
        EXPECT_NE(std::find(entered.begin(), entered.end(), 13), entered.end());
        if (team) {
            EXPECT_NE(std::find(entered.begin(), entered.end(), 15), entered.end());
        }
        Sound::LoadTable(); // the shipped recordings again for the tests that follow
    }
}
