// Team totals and averages, leaders and winners, answer times, the wrong-answer history and
// the waiting prompts of the game logic.

#include "tests/support/PrivateRunTree.h"
#include "framework/audio/Sound.h"
#include "framework/testing/LogCapture.h"
#include "shell/ZarnMPConfigFile.h"
#include "tests/game/LogicDoubles.h"

#include <string>
#include <vector>

using gameworld::GameWorld;
using logictest::AddPlaying;
using logictest::Doubles;
using logictest::Room;

namespace {

// A room of players of one team, all included in scoring, with their points; the local
// player "anna" takes the first entry.
struct Seat {
    const wchar_t* name;
    int points;
};

void FillRoom(GameWorld& w, const std::vector<Seat>& seats, int team = 0) {
    for (const Seat& s : seats) {
        // The local player is in the roster from the start, so adding anna again would make a
        // second record; her team is set directly further down.
        if (std::wstring(s.name) != L"anna")
            AddPlaying(w, s.name, team);
        w.app._roster.SetIncludedInScoring(s.name, true);
        w.app._roster.SetPoints(s.name, s.points);
    }
    for (PlayerRecord& p : w.app._roster.players)
        if (p.name == L"anna")
            p.team = team;
    // As the game flow does after the messages that set them.
    w.app._script->GetGameScreen()->PlayersChanged();
}

bool IsWinner(GameWorld& w, const std::wstring& name) {
    for (const PlayerRecord& p : w.app._roster.players)
        if (p.name == name)
            return p.isWinner;
    // A name missing from the roster also gives false, so a misspelt name in a test looks like a
    // loser.
    return false;
}

} // namespace

TEST(LogicScores, AnswerTimeByChoiceAndRound) {
    struct Case {
        int choice;
        bool rushpot;
        int seconds;
    };
    // The choices 1 to 3 have their own times in normal and Rushpot rounds. An unknown choice such
    // as 7 falls back to the times of choice 2: 15 and 45 seconds.
    const Case cases[] = {{1, false, 12}, {2, false, 15}, {3, false, 30}, {7, false, 15},
                          {1, true, 40},  {2, true, 45},  {3, true, 60},  {7, true, 45}};
    // One world serves all the rows, because each row sets both fields that the expected time
    // depends on.
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    for (const Case& c : cases) {
        SCOPED_TRACE("choice " + std::to_string(c.choice) + (c.rushpot ? " rushpot" : ""));
        Doubles(w)->_answerTime = c.choice;
        Doubles(w)->_rushpotRound = c.rushpot;
        EXPECT_EQ(Doubles(w)->GetAnswerTime(), c.seconds);
    }
}

TEST(LogicScores, TeamTotalsAndAverages) {
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    FillRoom(w, {{L"anna", 0}, {L"bob", 0}, {L"cleo", 0}}, 0);
    AddPlaying(w, L"dave", 1);
    AddPlaying(w, L"erin", 1); // blue, not included in scoring
    w.app._roster.SetIncludedInScoring(L"dave", true);
    // The players' own points are all 0, so a total of 250 can only come from the roster's team
    // field and not from adding up the players.
    w.app._roster.redTotal = 250;
    w.app._roster.blueTotal = 77;

    EXPECT_EQ(Doubles(w)->GetTeamTotal(0), 250);
    EXPECT_EQ(Doubles(w)->GetTeamTotal(1), 77);
    EXPECT_EQ(Doubles(w)->GetTeamTotal(5), 77) << "any team but 0 is blue";
    EXPECT_EQ(Doubles(w)->GetTeamPlayerCount(0), 3);
    EXPECT_EQ(Doubles(w)->GetTeamPlayerCount(1), 1);
    // 250 shared by three players is 83.33, and the fraction is dropped.
    EXPECT_EQ(Doubles(w)->GetTeamAverage(0), 83);
    // Erin is blue but out of scoring, so 77 is divided by 1; counting her would give 38.
    EXPECT_EQ(Doubles(w)->GetTeamAverage(1), 77);

    // A team without included players averages 0.
    w.app._roster.SetIncludedInScoring(L"dave", false);
    // The blue total is still 77 while the player count is now 0, so the average has to avoid the
    // division.
    EXPECT_EQ(Doubles(w)->GetTeamAverage(1), 0);
}

TEST(LogicScores, TeamWinnersAndTheWinnerFlag) {
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    FillRoom(w, {{L"anna", 0}, {L"bob", 0}}, 0);
    AddPlaying(w, L"dave", 1);
    AddPlaying(w, L"erin", 1);
    w.app._roster.SetIncludedInScoring(L"dave", true);

    // The flag goes to the included members of the team, so dave gets it and erin, on the same
    // team, does not.
    Doubles(w)->SetTeamWinners(1, true);
    EXPECT_TRUE(Doubles(w)->GetPlayerRecordFlag(L"dave"));
    EXPECT_FALSE(IsWinner(w, L"erin")) << "not included in scoring";
    EXPECT_FALSE(Doubles(w)->GetPlayerRecordFlag(L"anna"));

    Doubles(w)->SetTeamWinners(0, true);
    // Passing false takes the flag away again: dave held it from the first call and must lose it,
    // while the other team keeps its own.
    Doubles(w)->SetTeamWinners(1, false);
    EXPECT_TRUE(Doubles(w)->GetPlayerRecordFlag(L"anna"));
    EXPECT_TRUE(Doubles(w)->GetPlayerRecordFlag(L"bob"));
    EXPECT_FALSE(Doubles(w)->GetPlayerRecordFlag(L"dave"));

    // Only included players of the player's own team count; names compare exactly.
    w.app._roster.SetIncludedInScoring(L"bob", false);
    // Bob still carries the winner flag from above; being out of scoring alone is enough to turn
    // the answer to false.
    EXPECT_FALSE(Doubles(w)->GetPlayerRecordFlag(L"bob"));
    EXPECT_FALSE(Doubles(w)->GetPlayerRecordFlag(L"Anna"));
    EXPECT_FALSE(Doubles(w)->GetPlayerRecordFlag(L"nobody"));
}

TEST(LogicScores, SoloWinnersAreTheUpperHalf) {
    struct Case {
        const char* name;
        std::vector<Seat> seats;
        // Runs parallel to seats: entry i is the result expected for seat i, in seating order and
        // not by rank.
        std::vector<bool> won;
    };
    // The cut is a score, not a number of players. From 50, 40, 30, 30 it falls at 40 and both 30s
    // lose. From 90, 80, 80, 80, 10 it falls at 80, so four of the five win. When the scores are
    // all equal, everyone reaches the cut, even at 0.
    const Case cases[] = {
        {"ties at the cut win", {{L"anna", 80}, {L"bob", 90}, {L"cleo", 80}, {L"dave", 10}, {L"erin", 80}},
         {true, true, true, false, true}},
        {"below the cut loses", {{L"anna", 30}, {L"bob", 50}, {L"cleo", 40}, {L"dave", 30}},
         {false, true, true, false}},
        {"two players", {{L"anna", 5}, {L"bob", 7}}, {false, true}},
        {"all equal", {{L"anna", 0}, {L"bob", 0}, {L"cleo", 0}}, {true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameWorld w{Room()};
        ASSERT_TRUE(w.booted);
        FillRoom(w, c.seats);
        // Old flags are replaced, not kept.
        for (const Seat& s : c.seats)
            w.app._roster.SetWinner(s.name, true);
        // Started after the room is set up and anew for each row, so the counts below cover this
        // one call to SetSoloWinners.
        fw::test::LogCapture log;
        Doubles(w)->SetSoloWinners();
        EXPECT_TRUE(log.Contains(L"ZarnLogic::SetSoloWinners()"));
        for (size_t i = 0; i < c.seats.size(); ++i) {
            SCOPED_TRACE(Debug::WS2S(c.seats[i].name));
            EXPECT_EQ(IsWinner(w, c.seats[i].name), c.won[i]);
            const std::wstring line = std::wstring(L"   ... ") + c.seats[i].name + L" has " +
                                      (c.won[i] ? L"won" : L"lost") + L" rushpot with " +
                                      std::to_wstring(c.seats[i].points);
            // One line for each player, losers included, such as "   ... bob has won rushpot with
            // 90".
            EXPECT_EQ(log.Count(line), 1) << Debug::WS2S(line);
        }
    }
}

TEST(LogicScores, LonePlayerAgainstTheExpectedScore) {
    struct Case {
        int score;
        int expected;
        bool won;
        int expectedAfter;
    };
    // A tie goes to the player: the expected total is lowered first.
    const Case cases[] = {{300, 300, true, 299}, {301, 300, true, 300}, {299, 300, false, 300}};
    // At 300 against 300 the expected total drops to 299, and the player then wins by one point.
    // At 301 or 299 there is no tie and the expected total stays at 300.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.score) + " vs " + std::to_string(c.expected));
        GameWorld w{Room()};
        ASSERT_TRUE(w.booted);
        FillRoom(w, {{L"anna", c.score}});
        // Starts the flag at the opposite of the expected result, so the call has to write it in
        // each row.
        w.app._roster.SetWinner(L"anna", !c.won);
        // The same score goes into the roster and into this field, so the two agree whichever one
        // the comparison reads.
        Doubles(w)->_playerScore = c.score;
        Doubles(w)->_expectedTotal = c.expected;
        Doubles(w)->SetSoloWinners();
        EXPECT_EQ(IsWinner(w, L"anna"), c.won);
        EXPECT_EQ(Doubles(w)->_expectedTotal, c.expectedAfter);
    }
}

TEST(LogicScores, SoloWinnersOfAnEmptyRoomChangeNothing) {
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    // This test puts nobody into scoring, so the call has to cope with having no players to rank.
    Doubles(w)->SetSoloWinners();
    EXPECT_FALSE(IsWinner(w, L"anna"));
}

TEST(LogicScores, LocalPlayerLeading) {
    struct Case {
        const char* name;
        std::vector<Seat> seats;
        int expected;
        bool leading;
    };
    // Alone, the player is measured against the expected score, and reaching it is enough: 120 of
    // 120 leads, 119 does not. With others in scoring the expected score is ignored, as the 999 in
    // the last row shows, and a tie for the best still counts as leading.
    const Case cases[] = {
        {"alone at the expected score", {{L"anna", 120}}, 120, true},
        {"alone below the expected score", {{L"anna", 119}}, 120, false},
        {"level with the best", {{L"anna", 50}, {L"bob", 50}, {L"cleo", 20}}, 0, true},
        {"someone ahead", {{L"anna", 50}, {L"bob", 51}}, 0, false},
        {"ahead of everyone", {{L"anna", 60}, {L"bob", 51}}, 999, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameWorld w{Room()};
        ASSERT_TRUE(w.booted);
        FillRoom(w, c.seats);
        Doubles(w)->_expectedTotal = c.expected;
        EXPECT_EQ(Doubles(w)->IsLocalPlayerLeading(), c.leading);
    }

    // A player out of scoring does not count.
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    FillRoom(w, {{L"anna", 10}, {L"bob", 5}, {L"cleo", 90}});
    // Cleo's 90 would beat anna's 10; out of scoring, she leaves bob's 5 as the best rival score.
    w.app._roster.SetIncludedInScoring(L"cleo", false);
    EXPECT_TRUE(Doubles(w)->IsLocalPlayerLeading());
}

TEST(LogicScores, WrongAnswersAreListedFilteredByTheSetting) {
    struct Case {
        int enabled;
        const wchar_t* stored;
    };
    const Case cases[] = {{1, L"anna: you ??? SAYS"}, {0, L"anna: you ass SAYS"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.enabled);
        testsupport::PrivateRunTree tree; // the setting is saved into cfg/ZarnMP.cfg
        // Declared after the tree and therefore destroyed before it, so the private tree is in
        // place for the whole life of the world.
        GameWorld w{Room()};
        ASSERT_TRUE(w.booted);
        ZarnMPConfigFile* config = w.app.GetConfig();
        ASSERT_NE(config, nullptr);
        // Written after the boot, so ShowAnswerAsChat has to follow a setting changed while the
        // game is running.
        config->Write(L"cussfilter", L"enabled", c.enabled);
        Doubles(w)->ShowAnswerAsChat(L"anna", L"you ass SAYS");
        Doubles(w)->ShowAnswerAsChat(L"anna", L"hello");
        ASSERT_EQ(Doubles(w)->_roundProgress.size(), 2u);
        const std::wstring& line = Doubles(w)->_roundProgress[0];
        // The filter swaps each letter for one symbol, so the length stays the same. "anna: you "
        // takes 10 characters, the symbols stand at 10 to 12, and the rest starts at 13, which the
        // fixed offsets below depend on.
        ASSERT_EQ(line.size(), std::wstring(c.stored).size());
        if (c.enabled) {
            // The symbols are drawn at random: only their places are fixed.
            EXPECT_EQ(line.substr(0, 10), L"anna: you ");
            EXPECT_EQ(line.find(L"ass"), std::wstring::npos);
            EXPECT_EQ(line.substr(13), L" SAYS");
        } else {
            EXPECT_EQ(line, c.stored);
        }
        EXPECT_EQ(Doubles(w)->_roundProgress[1], L"anna: hello");

        Doubles(w)->ClearRoundProgress();
        EXPECT_TRUE(Doubles(w)->_roundProgress.empty());
    }
}

TEST(LogicScores, PromptsComeFromTheFirstSetThenTheSecond) {
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    Sound::Define(L"T_PROMPT_A", {L"sounds/vo/a1.wav", L"sounds/vo/a2.wav"}, 500);
    Sound::Define(L"T_PROMPT_B", {L"sounds/vo/b1.wav", L"sounds/vo/b2.wav"}, 500);

    // Picks the prompts out by id, in playing order, so the think music and the first voice-over
    // don't get into the comparison.
    auto prompts = [&w]() {
        std::vector<std::wstring> files;
        for (const SoundEvent& e : Audio::PlayedSounds())
            if (e.id == L"T_PROMPT_A" || e.id == L"T_PROMPT_B")
                files.push_back(e.file);
        return files;
    };

    Doubles(w)->PlayThinkMusic(L"VO_PLAYERWAITROUND", L"T_PROMPT_A", L"T_PROMPT_B");
    const int music = Doubles(w)->_thinkChannel;
    EXPECT_GE(music, 0);
    EXPECT_TRUE(w.Played(L"VO_PLAYERWAITROUND"));
    // The interval is exclusive: at exactly 12000 ms there is still silence, and one millisecond
    // more brings the first prompt.
    w.Run(12000);
    EXPECT_TRUE(prompts().empty()) << "no prompt before the interval has passed";
    w.Run(1);
    // Four more runs, each just past the interval, bring the total to five prompts.
    for (int i = 0; i < 4; ++i)
        w.Run(12001);
    // The first three prompts come from the first set, whose two files take turns, hence a1, a2,
    // a1. From the fourth on the second set is used, starting at its own first file.
    const std::vector<std::wstring> first = {L"sounds/vo/a1.wav", L"sounds/vo/a2.wav", L"sounds/vo/a1.wav",
                                             L"sounds/vo/b1.wav", L"sounds/vo/b2.wav"};
    EXPECT_EQ(prompts(), first);
    EXPECT_EQ(Doubles(w)->_waitReminderCount, 5);

    Audio::ClearPlayedSounds();
    Doubles(w)->StopThinkMusic(false);
    // The value -2 marks that no think music is playing; a started one has a channel of 0 or
    // above.
    EXPECT_EQ(Doubles(w)->_thinkChannel, -2);
    EXPECT_FALSE(w.Played(L"AU_WIN_MUSIC"));
    EXPECT_TRUE(Doubles(w)->_waitReminder.empty());
    EXPECT_TRUE(Doubles(w)->_waitReminderLate.empty());
    // Long enough for two more prompts had the interval still been running.
    w.Run(30000);
    EXPECT_TRUE(prompts().empty()) << "prompting stops with the music";

    // A new wait starts the first set over.
    Doubles(w)->PlayThinkMusic(L"VO_PLAYERWAITROUND", L"T_PROMPT_A", L"T_PROMPT_B");
    // Getting a1 again shows that both the prompt count and the place within the set were reset; a
    // kept count of 5 would have chosen the second set.
    w.Run(12001);
    EXPECT_EQ(prompts(), std::vector<std::wstring>{L"sounds/vo/a1.wav"});

    Audio::ClearPlayedSounds();
    Doubles(w)->StopThinkMusic(true);
    EXPECT_TRUE(w.Played(L"AU_WIN_MUSIC"));

    // Without music playing the prompts still stop and nothing fades or plays.
    Audio::ClearPlayedSounds();
    // Set by hand to get a pending prompt without any music, a state PlayThinkMusic would not
    // leave.
    Doubles(w)->_waitReminder = L"T_PROMPT_A";
    Doubles(w)->StopThinkMusic(true);
    EXPECT_TRUE(Doubles(w)->_waitReminder.empty());
    EXPECT_FALSE(w.Played(L"AU_WIN_MUSIC"));
    EXPECT_EQ(Doubles(w)->_thinkChannel, -2);
}
