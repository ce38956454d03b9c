/*
 * Runs the summary that follows a round as one state machine: DoState performs a state, then
 * either schedules another with a delay or starts a voice-over or animation whose cue moves the
 * script on. The review loop takes one answer at a time through states 8 to 17, using
 * _answerIndex, the finder counts and the running team totals. After it come the clean sweeps and
 * the clearing of the board, then team averages or a reordered solo list. Round 4 in normal play
 * goes on to the winners. The last state hands control back to the owning logic.
 */
#include "game/LogicScoreSummary.h"

#include "framework/app/Framework.h"
#include "framework/audio/Sound.h"
#include "framework/cast/Cast.h"
#include "framework/cast/CastMemberImage.h"
#include "framework/cast/CastMemberTextImage.h"
#include "framework/config/ConfigFile.h"
#include "game/CastMemberGameScore.h"
#include "game/LogicRound.h"
#include "game/QuestionRecord.h"
#include "game/ZarnLogic.h"
#include "screens/GameScreen.h"
#include "screens/PlayerRecord.h"
#include "screens/PlayerRoster.h"
#include "shell/ZarnMP.h"
#include "shell/ZarnMPScript.h"

#include <algorithm>
#include <new>

namespace {

// Answers are numbered from 1 on the board, so slot 0 of the owner's arrays holds no answer and
// the usable count is one less than the array size. The question words below are counted the same
// way.
constexpr int BOARD_SLOTS = ZarnLogic::ANSWER_SLOTS - 1;
constexpr int MAX_WORDS = ZarnLogic::WORD_SLOTS - 1;

// Reads a number from the Defines section of the member's own animation config, which lets board
// positions and states live in data. A missing member or config gives 0.
int Define(const CastMemberImage* member, const std::wstring& key) {
    const ConfigFile* config = member ? member->AnimConfig() : nullptr;
    return config ? static_cast<int>(config->Value(L"Defines", key, L"NoDefault").AsDouble()) : 0;
}

// The field is nulled before the object is deleted, so code that runs during the deletion finds
// null and not a dying object. The base pointer lets one template serve the different member
// types.
template <typename T> void Drop(T*& member) {
    CastMember* m = member;
    member = nullptr;
    Cast::SafeDelete(m);
}

// This helper and the two after it accept null because the members are created with a non-throwing
// new. A panel that could not be created is skipped while the script keeps running.
void Go(CastMember* member, int state) {
    if (member)
        member->ChangeState(state);
}

void Anim(CastMemberImage* member, int animation) {
    if (member)
        member->StartAnimation(animation, false);
}

void ShowNumber(CastMemberTextImage* text, int number, bool grouped) {
    if (text)
        text->SetTextNumber(number, grouped);
}

// Answer numbers start at 1 while the player's found flags start at 0, so answer 3 reads flag 2.
// Numbers outside 1 to 7 count as not found.
bool Found(const PlayerRecord& p, int answer) {
    return answer >= 1 && answer <= 7 && p.answerFound[answer - 1];
}

} // namespace

// The mode is fixed for the whole summary: 0 is normal play with scores, teams and voices, and 2
// is a player who joined during the summary and needs the board built first. Mode 1 shares the
// short path without score lists or finder announcements.
LogicScoreSummary::LogicScoreSummary(ZarnLogic* owner, GameTime* time, int mode)
    : LogicSubScript(owner, time), _mode(mode) {
    SetName(L"LogicScoreSummary");
}

LogicScoreSummary::~LogicScoreSummary() {
    // The children of both score panels are deleted while the panels still exist; Drop then
    // deletes the panels themselves and clears the fields.
    if (_playerGameScore)
        _playerGameScore->DeleteChildren();
    if (_averageGameScore)
        _averageGameScore->DeleteChildren();
    Drop(_playerGameScore);
    Drop(_averageGameScore);
    Drop(_playerGameScoreShadow);
    Drop(_averageGameScoreShadow);
    for (int t = 0; t < 2; ++t) {
        Drop(_totalScoreBack[t]);
        Drop(_totalScoreText[t]);
        Drop(_divideScoreBack[t]);
        Drop(_divideScoreText[t]);
        Drop(_avgScoreBack[t]);
        Drop(_avgScoreText[t]);
    }
}

void LogicScoreSummary::InitAnims() {
    // This object is the listener given to the members created below, so their animation cues come
    // back through Cue and CuePoint. Several states wait for exactly those cues and set no timer
    // of their own.
    CueListener* cues = static_cast<CueListener*>(this);
    const std::wstring player = _owner ? NameBeforeAt(_owner->_localName) : std::wstring();
    _playerGameScore = new (std::nothrow)
        CastMemberGameScore(this, player, L"cfg/animations/gamescoreplayer.cfg", cues, nullptr);
    if (_playerGameScore)
        _playerGameScore->Debug::SetName(L"PlayerGameScore");
    _averageGameScore = new (std::nothrow)
        CastMemberGameScore(this, L"", L"cfg/animations/gamescoreaverage.cfg", cues, nullptr);
    if (_averageGameScore)
        _averageGameScore->Debug::SetName(L"AverageGameScore");
    auto image = [&](const wchar_t* path, const std::wstring& name) -> CastMemberImage* {
        auto* m = new (std::nothrow) CastMemberImage(path, nullptr, cues, nullptr);
        if (m)
            m->SetName(name);
        return m;
    };
    auto text = [&](const wchar_t* path, const std::wstring& name) -> CastMemberTextImage* {
        auto* m = new (std::nothrow) CastMemberTextImage(path, nullptr, cues, nullptr);
        if (m)
            m->SetName(name);
        return m;
    };
    _playerGameScoreShadow = image(L"cfg/animations/gamescoreplayershadow.cfg", L"PlayerGameScoreShadow");
    _averageGameScoreShadow = image(L"cfg/animations/gamescoreaverageshadow.cfg", L"AverageGameScoreShadow");
    // Index 0 is red and 1 is blue throughout. A panel's back and its text share one config file,
    // which is why the states start animation t + 1 for the back and t + 3 for the text: red uses
    // 1 and 3, blue 2 and 4.
    for (int t = 0; t < 2; ++t) {
        const std::wstring n = std::to_wstring(t);
        _totalScoreBack[t] = image(L"cfg/animations/summarytotal.cfg", L"TotalScoreBack" + n);
        _totalScoreText[t] = text(L"cfg/animations/summarytotal.cfg", L"TotalScoreText" + n);
        _divideScoreBack[t] = image(L"cfg/animations/summarydivide.cfg", L"DivideScoreBack" + n);
        _divideScoreText[t] = text(L"cfg/animations/summarydivide.cfg", L"DivideScoreText" + n);
        _avgScoreBack[t] = image(L"cfg/animations/summaryaverage.cfg", L"AvgScoreBack" + n);
        _avgScoreText[t] = text(L"cfg/animations/summaryaverage.cfg", L"AvgScoreText" + n);
    }
}

// ---------------------------------------------------------------------------------------------
// Helpers

void LogicScoreSummary::SayThen(const std::wstring& id, int state) {
    // The target state travels with the sound, so the end of the voice-over leads straight to it.
    // Use this when nothing else has to happen while the voice is playing.
    Sound::PlayOneOf(id, 0, static_cast<CueListener*>(this), state, 1, false);
}

// Passing -1 names no target state, so the end of the voice arrives as a text Cue with code 11 and
// moves the script on from wherever it then is. That allows a state change while the voice is
// still playing, as from 12 to 13.
void LogicScoreSummary::SayThenCue(const std::wstring& id) {
    Sound::PlayOneOf(id, 0, static_cast<CueListener*>(this), -1, 1, false);
}

void LogicScoreSummary::PlayThen(const std::wstring& id, int state) {
    Sound::Play(id, 0, static_cast<CueListener*>(this), state, 1);
}

// The clamp keeps loops from 1 to this count inside the owner's board arrays, whatever count the
// owner reports. Without an owner the count is 0.
int LogicScoreSummary::AnswerCount() const {
    return std::clamp(_owner ? _owner->GetAnswerCount() : 0, 0, BOARD_SLOTS);
}

// Without an app or a main script this answers false, so the summary falls back to the solo path.
bool LogicScoreSummary::TeamPlay() const {
    ZarnMPScript* script = MainScriptOf(_owner ? _owner->_app : nullptr);
    return script && script->IsTeamMode();
}

// An answer counts as shown when its text member carries mark 2. State 19 resets the marks to 0
// when the board is cleared, so the answers of one round do not look found in the next.
bool LogicScoreSummary::AnswerShown(int answer) const {
    if (answer < 1 || answer > BOARD_SLOTS)
        return false;
    const CastMemberTextImage* text = _owner->_topAnswerTexts[answer];
    return text && text->_textMark == 2;
}

// Team 0 gives red, 1 gives blue, and another value such as -1 gives the players of both. The
// output is cleared first, so a missing owner or app leaves it empty and not filled with old
// records.
void LogicScoreSummary::IncludedPlayers(std::vector<PlayerRecord>& out, int team) const {
    out.clear();
    if (!_owner || !_owner->_app)
        return;
    const PlayerRoster& roster = _owner->_app->_roster;
    if (team == 0)
        roster.GetRedPlayers(out, false, true);
    else if (team == 1)
        roster.GetBluePlayers(out, false, true);
    else
        roster.GetPlayers(out, false, true);
}

// The ding is tied to the result of ShowAnswerOnBoard, so it stays silent when that call reports
// false.
void LogicScoreSummary::RevealAnswer(int answer) {
    if (LogicRound::ShowAnswerOnBoard(_owner, answer, false))
        Sound::Play(L"AU_ANSWER_REVEAL_DING", nullptr, -1, 1);
}

// Adds the current answer's points to one player, in the roster and on the screen, and in team
// play also to the team's running total. It does not check that the player found the answer;
// callers do that. It must run once per finder and answer, since a second call adds the points
// again. Callers refresh the score lists afterwards.
void LogicScoreSummary::AwardPoints(const std::wstring& name) {
    QuestionRecord* q = _owner->GetCurrentQuestion();
    ZarnMP* app = _owner->_app;
    if (!q || !app || _answerIndex < 1 || _answerIndex > q->GetAnswerCount())
        return;
    PlayerRoster& roster = app->_roster;
    if (!roster.HasPlayer(name)) {
        DebugVar(-1, L"LogicScoreSummary::AwardPoints() - %s is not in the room, no points", name.c_str());
        return;
    }
    // The product is formed in 64 bits and then held between 0 and 1000000, so a large multiplier
    // cannot overflow the int. An answer worth 40 with a multiplier of 3 gives 120.
    const long long points =
        static_cast<long long>(q->GetAnswerPoints(_answerIndex - 1)) * _owner->_multiplier;
    const int p = static_cast<int>(std::clamp<long long>(points, 0, 1000000));
    const int total = roster.GetPoints(name) + p;
    roster.SetPoints(name, total);
    if (GameScreen* screen = GameScreenOf(app))
        screen->SetPlayerPoints(name, total);
    const int team = roster.GetTeam(name);
    DebugVar(0, L"Awarding %s (%s) %d points, now has %d", name.c_str(), team == 0 ? L"red" : L"blue", p,
             total);
    // The sum kept here is what state 27 later divides by the team's size, so points must go
    // through this method to count towards the average.
    if (TeamPlay() && (team == 0 || team == 1)) {
        _teamTotal[team] += p;
        ShowNumber(_totalScoreText[team], _teamTotal[team], true);
    }
}

// ---------------------------------------------------------------------------------------------
// Cues

void LogicScoreSummary::CuePoint(CastMember* member, int code, int number) {
    // These cue points chain the single player's final comparison. The player's panel reports 1
    // and starts the average panel in state 40, the average panel reports 1 and leads to the
    // verdict in 41, and its cue point 2 ends the summary.
    if (code != 13 || !member)
        return;
    if (member == _averageGameScore && number == 1)
        ChangeState(41);
    else if (member == _playerGameScore && number == 1)
        ChangeState(40);
    else if (member == _averageGameScore && number == 2)
        ChangeState(END);
}

void LogicScoreSummary::Cue(CastMember* member, int code, int /*value*/) {
    // The average panel of the red team has gone (rounds 1 to 3) or shows the totals (round 4).
    if (code == 13 && member && member == _avgScoreBack[0])
        ChangeState();
}

void LogicScoreSummary::Cue(CastMember* /*member*/, int code, const std::wstring& /*text*/) {
    if (code != 11)
        return;
    // A voice-over of state 12 or 14 that ends before its finders were awarded (a short or
    // unplayable recording) waits for them: the award state then moves on itself.
    const int state = GetState();
    // Example: state 12 starts VO_SOLO_GOT_3 and schedules 13 after a delay of 50. A voice that
    // ends within that delay finds 13 still pending and sets only the flag, so the change to 13 is
    // left in place and the finders get their points. A voice that ends once 13 has run moves on
    // directly.
    if ((state == SHOW_SCORES || state == 14) && GetNextState() == state + 1) {
        _voiceEnded = true;
        return;
    }
    ChangeState();
}

void LogicScoreSummary::ChangeStateSound(int state, int delay) {
    ChangeState(state, delay);
}

// ---------------------------------------------------------------------------------------------
// The answers

void LogicScoreSummary::SetUpBoard() {
    // Moves the answer boxes into place, starts the outline and fills the places without an answer
    // with blanks.
    const int n = AnswerCount();
    for (int i = 1; i <= n; ++i)
        if (CastMemberImage* box = _owner->_topAnswerBoxes[i])
            box->ChangeState(Define(box, L"MOVE_DOWN_STATE"));
    Anim(_owner->_topAnswerOutline, 0);
    // Places 2 and 3 have no position keys: with fewer than three answers they stay empty.
    for (int j = std::max(n + 1, 4); j <= BOARD_SLOTS + 1; ++j) {
        // With five answers the loop begins at place 6, with two it begins at 4. Each blank finds
        // its place in its own config, so place 6 reads POS6X and POS6Y.
        CastMemberImage* blank = _owner->_topAnswerBlanks[j];
        if (!blank)
            continue;
        blank->StartAnimation(0, false);
        const std::wstring slot = std::to_wstring(j);
        blank->Move(Define(blank, L"POS" + slot + L"X"), Define(blank, L"POS" + slot + L"Y"), true);
    }
}

// Decides how the current answer is presented before its finders are counted. A single player or
// mode 1 goes silently to state 12 for an answer already on the board. In a shared game an answer
// on the board is reviewed by voice and goes to 12, while a missed one is announced and goes
// through the reveal states 9, 10 and 11 first.
void LogicScoreSummary::ReviewOrReveal() {
    const bool shown = AnswerShown(_answerIndex);
    bool review;
    if (_soloSingle || _mode == 1) {
        if (shown) {
            ChangeState(SHOW_SCORES);
            return;
        }
        review = false;
    } else {
        review = shown;
    }
    // Joined during the summary: every answer is announced and revealed.
    if (!review && _mode == 2)
        review = true;
    if (!review) {
        DebugVar(0, L"   Missed this answer, so go to reveal.");
        SayThen(L"VO_REVEAL_" + std::to_wstring(_answerIndex) + L"_ANSWER", 9);
        return;
    }
    DebugVar(0, L"   Got this answer, so go to review.");
    // In mode 2 the reviewing voice is used although the answer is not up yet, so there are no
    // answer members to animate and the voice leads to the reveal in state 9, not to 12.
    if (_mode != 2) {
        Go(_owner->_topAnswerBoxes[_answerIndex], 200);
        Go(_owner->_topAnswerTexts[_answerIndex], 200);
        Go(_owner->_topAnswerPoints[_answerIndex], 200);
    }
    SayThen(L"VO_REVIEW_" + std::to_wstring(_answerIndex) + L"_ANSWER", _mode == 2 ? 9 : SHOW_SCORES);
}

// Counts who found the current answer, then picks the voice-over and the next state from the
// counts. Branches that lead to state 13 leave the awarding to HighlightFinders, and those that
// lead to 16 skip it, so they must award the points here. Keep that split when adding a branch, or
// points are lost or given twice.
void LogicScoreSummary::WhoFoundIt() {
    GameScreen* screen = GameScreenOf(_owner->_app);
    const std::wstring& local = _owner->_localName;
    const int n = AnswerCount();
    if (screen)
        screen->HighlightAll(false);
    // Both counts start afresh for each answer. The blue count has to outlive this call, because
    // state 14 reads it after red's turn is over.
    _rightCount[0] = _rightCount[1] = 0;
    _localPlayerRight = false;

    std::vector<PlayerRecord> all;
    IncludedPlayers(all, -1);
    for (const PlayerRecord& p : all) {
        DebugVar(0, L"        For %s...", p.name.c_str());
        for (int j = 1; j <= n; ++j)
            DebugVar(0, L"         %d = %s it", j, Found(p, j) ? L"got" : L"missed");
        if (!Found(p, _answerIndex))
            continue;
        if (p.name == local)
            _localPlayerRight = true;
        if (p.team == 0 || p.team == 1)
            ++_rightCount[p.team];
    }
    DebugVar(0, L"   In the end, %d got in on red and %d got it on blue", _rightCount[0], _rightCount[1]);

    auto awardLocal = [&]() {
        AwardPoints(local);
        if (screen)
            screen->RefreshScoreLists();
    };

    // With one player, or outside normal play, there is nobody to compare with: the local player's
    // points are added without a voice and the review of this answer ends.
    if (_soloSingle || _mode != 0) {
        DebugVar(0, L"   Solo play and single player, or non-normal play mode, ending review.");
        if (_localPlayerRight)
            awardLocal();
        ChangeState(16);
        return;
    }
    _teamIndex = 0;
    const int redSize = _owner->GetTeamPlayerCount(0);
    const int blueSize = _owner->GetTeamPlayerCount(1);

    // In solo play the finders are counted under team 0. With five players, no finder plays
    // VO_SOLO_GOT_NONE, three play VO_SOLO_GOT_3 and five play VO_SOLO_GOT_ALL. The test for the
    // local player as sole finder must come before the one for a partial count, which would also
    // match.
    if (!TeamPlay()) {
        const int count = _rightCount[0];
        DebugVar(0, L"   Solo play, %d of %d got it right.", count, redSize);
        if (count == 0) {
            DebugVar(0, L"   ... no one on red got it right, playing VO_SOLO_GOT_NONE");
            SayThen(L"VO_SOLO_GOT_NONE", 16);
        } else if (count == 1 && _localPlayerRight) {
            DebugVar(0, L"   ... only the player got it right, playing VO_YOURETHEONLYONE");
            DebugVar(0, L"      ... and highlighting %s", local.c_str());
            SayThen(L"VO_YOURETHEONLYONE", 16);
            awardLocal();
            if (screen)
                screen->HighlightPlayer(local, true);
        } else if (count < redSize) {
            const std::wstring vo = L"VO_SOLO_GOT_" + std::to_wstring(count);
            // The voice starts now and state 13 follows after 50, so the finders light up while
            // they are being announced. The end of the voice then moves the script from 13 to 14,
            // which in solo play goes straight on to 16.
            SayThenCue(vo);
            DebugVar(0, L"   ... some on red got it right, playing %s", vo.c_str());
            ChangeState(13, 50);
        } else {
            DebugVar(0, L"   ... everyone on red got it right, playing VO_SOLO_GOT_ALL");
            SayThenCue(L"VO_SOLO_GOT_ALL");
            ChangeState(13, 50);
        }
        return;
    }

    // Red is handled first and blue in states 14 and 15, except where one announcement covers both
    // teams. For example, two of four on red and none on blue plays VO_RED_GOT_2, awards red in
    // 13, plays VO_BLUE_GOT_NONE in 14 and ends in 16.
    const int red = _rightCount[0];
    const int blue = _rightCount[1];
    ShowNumber(_totalScoreText[0], _teamTotal[0], true);
    DebugVar(0, L"   Team play, %d/%d got it right.", red, blue);
    if (red == 0 && blue == 0) {
        DebugVar(0, L"   ... no one got it right, playing VO_SOLO_GOT_NONE ");
        if (screen)
            screen->HighlightAll(false);
        SayThen(L"VO_SOLO_GOT_NONE", 16);
    } else if (red == redSize && blue == blueSize) {
        DebugVar(0, L"   ... everyone got it right, playing VO_SOLO_GOT_ALL");
        // Both teams are awarded at once because the voice leads to 16, past the separate red and
        // blue award states.
        for (const PlayerRecord& p : all)
            AwardPoints(p.name);
        ShowNumber(_totalScoreText[0], _teamTotal[0], true);
        ShowNumber(_totalScoreText[1], _teamTotal[1], true);
        if (screen) {
            screen->RefreshScoreLists();
            screen->HighlightAll(true);
        }
        SayThen(L"VO_SOLO_GOT_ALL", 16);
    } else if (red + blue == 1 && _localPlayerRight) {
        DebugVar(0, L"   ... only the player got it right, playing VO_YOURETHEONLYONE");
        DebugVar(0, L"      ... and highlighting %s", local.c_str());
        DebugVar(0, L"   ... only the player got it right, VO cuing to REVIEW_SHOW_SCORES_END");
        const int team = _owner->_app ? _owner->_app->_roster.GetTeam(local) : -1;
        _teamIndex = team;
        awardLocal();
        if (team == 0 || team == 1)
            ShowNumber(_totalScoreText[team], _teamTotal[team], true);
        if (screen)
            screen->HighlightPlayer(local, true);
        SayThen(L"VO_YOURETHEONLYONE", 16);
    } else if (red == 0) {
        // With no finder on red there is nothing to award, so state 13 is skipped and blue's turn
        // begins. Blue must have a finder here, since the case of none on either side was taken
        // above.
        DebugVar(0, L"   ... no one on red got it right, playing VO_RED_GOT_NONE");
        SayThen(L"VO_RED_GOT_NONE", 14);
    } else if (red < redSize) {
        const std::wstring vo = L"VO_RED_GOT_" + std::to_wstring(red);
        SayThenCue(vo);
        DebugVar(0, L"   ... some on red got it right, playing %s", vo.c_str());
        ChangeState(13, 50);
    } else {
        DebugVar(0, L"   ... everyone on red got it right, playing VO_ENTIREREDTEAMGOTIT");
        // The total shown here does not yet include this answer. State 13 awards red's players,
        // and AwardPoints then updates the number with each award.
        ShowNumber(_totalScoreText[0], _teamTotal[0], true);
        if (screen)
            screen->RefreshScoreLists();
        SayThenCue(L"VO_ENTIREREDTEAMGOTIT");
        ChangeState(13, 50);
    }
}

// Awards the current answer to those on the team who found it and sets the highlight of the whole
// team, switching it off for those who missed it. The lists are refreshed once after the loop,
// when the team's points are in.
void LogicScoreSummary::HighlightFinders(int team) {
    GameScreen* screen = GameScreenOf(_owner->_app);
    std::vector<PlayerRecord> players;
    IncludedPlayers(players, team);
    for (const PlayerRecord& p : players) {
        const bool found = Found(p, _answerIndex);
        if (found)
            AwardPoints(p.name);
        if (screen)
            screen->HighlightPlayer(p.name, found);
        DebugVar(0, L"      ... highlighting %s", p.name.c_str());
    }
    if (screen)
        screen->RefreshScoreLists();
}

// Sets the winner flags that later states read, and chooses the ending: team result, practice,
// single player against the average, or a ranked solo game.
void LogicScoreSummary::ShowWinners() {
    GameScreen* screen = GameScreenOf(_owner->_app);
    if (TeamPlay()) {
        const int red = _owner->_teamScores[0];
        const int blue = _owner->_teamScores[1];
        if (red > blue) {
            DebugVar(0, L"   Red team wins");
            _teamIndex = 0;
            SayThen(L"VO_RED_RP_WIN", 35);
            _owner->SetTeamWinners(0, true);
            _owner->SetTeamWinners(1, false);
        } else if (blue > red) {
            DebugVar(0, L"   Blue team wins");
            _teamIndex = 1;
            SayThen(L"VO_BLUE_RP_WIN", 35);
            _owner->SetTeamWinners(1, true);
            _owner->SetTeamWinners(0, false);
        } else {
            DebugVar(0, L"   Red and blue teams tie!");
            // The value -1 stands for a tie. State 35 then goes through the players of both teams,
            // and state 36 gives the applause to either side.
            _teamIndex = -1;
            SayThen(L"VO_RP_TEAMS_TIE", 35);
            _owner->SetTeamWinners(0, true);
            _owner->SetTeamWinners(1, true);
        }
        return;
    }
    DebugVar(0, L"   For solo, it's the top 1/2 of the team, unless it's single - then it's vs. avg");
    if (_owner->IsPracticeMode()) {
        ChangeState(34);
        return;
    }
    // The flags must be set before state 33 runs, because that state highlights and counts the
    // players marked as winners.
    _owner->SetSoloWinners();
    if (_soloSingle) {
        if (screen)
            screen->SetHeaderScores(-1, -1);
        ChangeState(37);
        return;
    }
    const int players = _owner->GetTeamPlayerCount(0);
    // Half of the players win, rounded up: five players give three winners and VO_RP_SOLO_3, four
    // give two.
    const int winners = (players + 1) / 2;
    const std::wstring vo = L"VO_RP_SOLO_" + std::to_wstring(winners);
    DebugVar(0, L"   %d players, %d winners, playing %s", players, winners, vo.c_str());
    SayThen(vo, 33);
}

// ---------------------------------------------------------------------------------------------
// The states

void LogicScoreSummary::DoState(int state) {
    // The table is indexed by state number and must reach END, as DoState reads it for any state
    // up to there. A null entry means the state is not logged.
    static const wchar_t* const NAMES[] = {
        L"Start [timed]",
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        L"Show question [immed]",
        nullptr,
        L"Drop scores [VO]",
        L"Review answers [VO]",
        L"Reveal, part I [timed]",
        L"Reveal, part II [timed]",
        L"Reveal, part III [timed]",
        L"Show scores [VO and timed]",
        L"Show red light [wait for double cue]",
        L"Show blue scores [VO and timed]",
        L"Show blue light [wait for double cue]",
        L"End score review [timed]",
        L"Next answer [timed]",
        L"Show clean sweeps [VO or immed if none]",
        L"Remove answers, part I [immed]",
        L"Remove answers, part II [timed]",
        nullptr,
        L"Unhighlight everyone [timed]",
        L"Announce rushpot [VO]",
        L"Reorder scores, part I [VO or immed if solo-single]",
        L"Reorder scores, part II [timed]",
        L"Show divide [timed]",
        L"Show average [timed]",
        L"Next team [timed]",
        L"Put averages away [anim-fade]",
        L"Set team averages [timed]",
        L"Next round [timed or immed]",
        L"Show winners [VO]",
        L"Show solo winner [VO]",
        L"Announce if player is loser [VO or immed if not]",
        L"Show team winners [timed]",
        L"Announce if player's team is loser [VO or immed if not]",
        L"Show solo vs. avg, part I [VO]",
        nullptr,
        L"Show solo vs. avg, part II [anim]",
        L"Show solo vs. avg, part III [anim]",
        L"Show solo vs. avg, part IV [VO]",
        L"Show solo vs. avg, part V [VO or timed]",
        L"Show solo vs. avg, part VI [anim]",
        L"End",
    };
    if (state < 0 || state > END || !_owner)
        return;
    // State 5 runs again for each word of the question, so it is logged only on its first visit,
    // while the counter is still 0.
    if (NAMES[state] && (state != 5 || _counter == 0))
        DebugVar(0, L"LogicScoreSummary::DoState( %d ) - %s", state, NAMES[state]);

    ZarnMP* app = _owner->_app;
    GameScreen* screen = GameScreenOf(app);
    QuestionRecord* q = _owner->GetCurrentQuestion();
    const int n = AnswerCount();
    const bool team = TeamPlay();
    const int round = _owner->_round;
    // Reviewing needs the round's question with 1 to 7 answers; without one the board has nothing.
    const bool needsQuestion = (state >= 2 && state <= 5) || (state >= 8 && state <= 18);
    // The states listed above use the question or its answers. State 22 lies beyond them, so the
    // jump cannot come back to this test. It also means the sweep check in state 18 has at least
    // one answer to test, and nobody sweeps an empty board.
    if (needsQuestion && (!q || n < 1)) {
        DebugVar(-1, L"   No question with answers to review, going on without it");
        ChangeState(22);
        return;
    }

    switch (state) {
    case START:
        ZarnMP::SetChatAllowed(true);
        // Read once here and kept for the whole summary, so the later states agree on whether this
        // is a single player's game even if the room changes.
        _soloSingle = _owner->IsSoloGame();
        _answerIndex = 1;
        _counter = 0;
        // Someone who joins during the summary has no board yet: states 1 to 5 wait for the
        // question, place the boxes and show the words before the review starts at 8. The others
        // already have the board and go to the score panels.
        if (_mode == 2) {
            // The board is built afresh: nothing of an earlier round counts as found.
            _owner->_allRevealed = false;
            _owner->_oneLeft = false;
            ChangeState(WAIT_FOR_QUESTION, 500);
        } else {
            ChangeState(DROP_SCORES, 500);
        }
        break;

    case WAIT_FOR_QUESTION:
        // Until the round's question has arrived; then it is made current once.
        if (_owner->AdvanceQuestionSlot())
            ChangeState(2);
        else
            ChangeState(WAIT_FOR_QUESTION, 100);
        break;

    case 2:
        for (int i = 1; i <= n; ++i)
            Anim(_owner->_topAnswerBoxes[i], 0);
        ChangeState(3, 1500);
        break;

    case 3:
        SetUpBoard();
        ChangeState(4, 2000);
        break;

    case 4:
        _owner->ShowQuestionWords();
        _counter = 0;
        ChangeState(5, 100);
        break;

    // The state re-enters itself and places one word per visit. With six words, visits 1 to 6
    // place them and the seventh resets the counter and starts the review. The limit keeps the
    // word number inside the owner's word slots, and a negative rate becomes no delay.
    case 5:
        ++_counter;
        if (_counter <= std::min(q->GetWordCount(), MAX_WORDS)) {
            _owner->PlaceQuestionWords(_counter);
            ChangeState(5, std::max(0, _owner->GetQuestionWordRate()));
        } else {
            _counter = 0;
            ChangeState(8);
        }
        break;

    case DROP_SCORES:
        if (_mode == 0) {
            if (screen) {
                if (!screen->AreScoreListsShown())
                    screen->AnimateScoreLists(true);
                screen->PlayersChanged();
            }
            if (team) {
                Sound::Play(L"AU_RUSH_POT_SUMMARY_TOTAL1", nullptr, -1, 1);
                // The running totals restart at 0 for each summary in team play. They hold this
                // round's points only; the game's scores live in the owner and are added to in
                // state 30.
                for (int t = 0; t < 2; ++t) {
                    _teamTotal[t] = 0;
                    Anim(_totalScoreBack[t], t + 1);
                    Anim(_totalScoreText[t], t + 3);
                    ShowNumber(_totalScoreText[t], 0, true);
                }
            }
        }
        _counter = 0;
        // When the whole board was already revealed there are no missed answers to announce, so
        // the voice is skipped and a short timer starts the review.
        if (_owner->_allRevealed)
            ChangeState(8, 100);
        else
            SayThenCue(L"VO_REVEAL_MISSED_ANSWERS");
        break;

    case 8:
        DebugVar(0, L"   Answer being reviewed: %d", _answerIndex);
        ReviewOrReveal();
        break;

    case 9:
        ChangeState(10, Framework::RandInt(500, 800));
        break;

    case 10:
        RevealAnswer(_answerIndex);
        ChangeState(11, Framework::RandInt(400, 700));
        break;

    // Outside normal play the reaction sound and its pause are dropped, and the finders are
    // handled almost at once.
    case 11:
        if (_mode == 0) {
            Sound::PlayOneOf(L"AU_ANSWER_AHA", nullptr, -1, 1, false);
            ChangeState(SHOW_SCORES, Framework::RandInt(1500, 2500));
        } else {
            ChangeState(SHOW_SCORES, 50);
        }
        break;

    case SHOW_SCORES:
        WhoFoundIt();
        break;

    case 13:
        // The voice-over started in state 12 moves the summary on.
        HighlightFinders(0);
        // The voice has already ended, so no further cue will come and this state must move on
        // itself. The flag is cleared first; left set, it would make the next award state move on
        // before its own voice had finished.
        if (_voiceEnded) {
            _voiceEnded = false;
            ChangeState();
        }
        break;

    // Blue's half of the review, built like red's in WhoFoundIt: the voice starts here and state
    // 15 awards the finders. Solo play passes through as well, after the voice of state 12, and
    // leaves at once.
    case 14: {
        if (screen)
            screen->HighlightAll(false);
        if (!team) {
            ChangeState(16);
            break;
        }
        _teamIndex = 1;
        ShowNumber(_totalScoreText[1], _teamTotal[1], true);
        const int blue = _rightCount[1];
        if (blue == 0) {
            DebugVar(0, L"   ... no one on blue got it right, playign VO_BLUE_GOT_NONE");
            SayThen(L"VO_BLUE_GOT_NONE", 16);
        } else if (blue < _owner->GetTeamPlayerCount(1)) {
            const std::wstring vo = L"VO_BLUE_GOT_" + std::to_wstring(blue);
            SayThenCue(vo);
            DebugVar(0, L"   ... some on blue got it right, playing %s", vo.c_str());
            ChangeState(15, 50);
        } else {
            DebugVar(0, L"   ... everyone on blue got it right, playing VO_ENTIREBLUETEAMGOTIT");
            ShowNumber(_totalScoreText[1], _teamTotal[1], true);
            if (screen)
                screen->RefreshScoreLists();
            SayThenCue(L"VO_ENTIREBLUETEAMGOTIT");
            ChangeState(15, 50);
        }
        break;
    }

    case 15:
        HighlightFinders(1);
        if (_voiceEnded) {
            _voiceEnded = false;
            ChangeState();
        }
        break;

    case 16:
        // A single player's answers that are on the board pass with a delay of 1, so the review
        // does not dwell on what that player has already seen. Other cases pause for 500.
        ChangeState(17, _soloSingle && AnswerShown(_answerIndex) ? 1 : 500);
        break;

    case 17:
        if (screen)
            screen->HighlightAll(false);
        ++_answerIndex;
        // The index still counts from 1, so with five answers the loop returns to state 8 for 2 to
        // 5 and leaves when the index reaches 6.
        if (_answerIndex <= n) {
            ChangeState(8, _soloSingle && AnswerShown(_answerIndex) ? 1 : 50);
        } else {
            Sound::Play(L"AU_APPLAUSE_LONG", nullptr, -1, 1);
            ChangeState(18, 1500);
        }
        break;

    // A clean sweep means one player found each of the round's answers; one miss is enough to rule
    // it out. The voice depends on whether one or several did it, and with none the state moves on
    // without a sound. A single player and mode 2 skip the check.
    case 18: {
        _counter = 0;
        if (_soloSingle || _mode == 2) {
            ChangeState(19, 1);
            break;
        }
        if (screen)
            screen->HighlightAll(false);
        std::vector<PlayerRecord> all;
        IncludedPlayers(all, -1);
        int sweeps = 0;
        for (const PlayerRecord& p : all) {
            bool every = true;
            for (int i = 1; i <= n; ++i)
                every = every && Found(p, i);
            if (!every)
                continue;
            ++sweeps;
            if (screen)
                screen->HighlightPlayer(p.name, true);
            DebugVar(0, L"   %s got them all right", p.name.c_str());
        }
        if (sweeps == 1) {
            SayThen(L"VO_SOLO_THIS_SWEPT", 19);
            Sound::Play(L"AU_APPLAUSE", nullptr, -1, 1);
        } else if (sweeps > 1) {
            SayThen(L"VO_SOLO_THESE_SWEPT", 19);
            Sound::Play(L"AU_APPLAUSE3", nullptr, -1, 1);
        } else {
            ChangeState();
        }
        break;
    }

    case 19:
        for (int i = 1; i <= n; ++i) {
            if (CastMemberImage* box = _owner->_topAnswerBoxes[i]) {
                // Clearing the marks matters as much as the leaving animation: AnswerShown reads
                // the text's mark, and a leftover 2 would make the next round treat an unfound
                // answer as already on the board.
                box->_textMark = 0;
                box->ChangeState(100);
            }
            if (CastMemberTextImage* text = _owner->_topAnswerTexts[i]) {
                text->_textMark = 0;
                text->ChangeState(100 + i);
            }
            if (CastMemberTextImage* points = _owner->_topAnswerPoints[i]) {
                points->_textMark = 0;
                points->ChangeState(100 + i);
            }
        }
        Go(_owner->_topAnswerOutline, 100);
        // The blanks begin after the last answer. The inner test matters when the count is 0,
        // where the loop would start at place 1, which is left alone.
        for (int j = n + 1; j <= BOARD_SLOTS + 1; ++j)
            if (j >= 2)
                Go(_owner->_topAnswerBlanks[j], 100);
        _counter = 0;
        ChangeState();
        break;

    case 20:
        // The wait grows with the number of answers sent away: five answers give 1500.
        ChangeState(21, 300 * n);
        break;

    case 21:
        DebugVar(0, L"   Removing question...");
        _owner->RemoveQuestionWordsFast();
        DebugVar(0, L"   Unhighlighting scores...");
        ChangeState(22, 500);
        break;

    case 22:
        if (screen)
            screen->HighlightAll(false);
        // Only normal play goes through the score states. In round 4 a team game first hears an
        // extra announcement in 23, whose end cue leads on to 24.
        if (_mode != 0)
            ChangeState(31, 1000);
        else if (round >= 4 && team)
            ChangeState(23, 1000);
        else
            ChangeState(24, 1000);
        break;

    case 23:
        SayThenCue(L"VO_RP_WIN_PLAYS");
        break;

    case 24:
        if (team)
            SayThenCue(L"VO_TEAM_CHECK_SCORE");
        else if (!_soloSingle)
            SayThenCue(L"VO_SOLO_WHOS_LEADING");
        else
            ChangeState(31);
        break;

    case 25:
        Sound::Play(L"AU_RUSH_POT_LOGO_TWINKLE", nullptr, -1, 1);
        Sound::PlayOneOf(L"AU_APPLAUSE", nullptr, -1, 1, false);
        Sound::Play(L"AU_RUSH_POT_BUMP", nullptr, -1, 1);
        // The lists are updated with the new points before they are sorted, so the order shown
        // matches the numbers. Solo play is finished after this, while teams go on to the
        // averages, beginning with red.
        if (screen) {
            screen->PlayersChanged();
            screen->SortScoreListsByPoints();
            screen->HighlightAll(true);
        }
        if (!team) {
            if (screen)
                screen->SetHeaderScores(-1, -1);
            ChangeState(31, 500);
        } else {
            _teamIndex = 0;
            ChangeState(26, 300);
        }
        break;

    case 26: {
        if (screen)
            screen->HighlightAll(false);
        const int t = _teamIndex == 1 ? 1 : 0;
        // An empty team divides by one: its total is its average.
        _teamPlayerCount = std::max(1, _owner->GetTeamPlayerCount(t));
        DebugVar(0, L"   ... %d players on team %d", _teamPlayerCount, t);
        Anim(_divideScoreBack[t], t + 1);
        Anim(_divideScoreText[t], t + 3);
        ShowNumber(_divideScoreText[t], _teamPlayerCount, false);
        ChangeState(27, 300);
        break;
    }

    case 27: {
        // The average replaces the team's total because state 30 adds that field to the game
        // score. Integer division drops the remainder: 500 points among 3 players give 166.
        // Running this twice for one team would divide twice.
        const int t = _teamIndex == 1 ? 1 : 0;
        const int average = _teamTotal[t] / std::max(1, _teamPlayerCount);
        DebugVar(0, L"   ... %d team score divided by %d players = %d average", _teamTotal[t],
                 _teamPlayerCount, average);
        _teamTotal[t] = average;
        Anim(_avgScoreBack[t], t + 1);
        Anim(_avgScoreText[t], t + 3);
        ShowNumber(_avgScoreText[t], average, true);
        ChangeState(28, 500);
        break;
    }

    case 28:
        // States 26 to 28 run once per team: after red the index becomes 1 and they repeat for
        // blue, and after blue the panels are put away.
        if (_teamIndex == 1) {
            ChangeState(29, 1500);
        } else {
            _teamIndex = 1;
            ChangeState(26, 1000);
        }
        break;

    case 29:
        for (int t = 0; t < 2; ++t) {
            Go(_totalScoreBack[t], 100 + t);
            Go(_totalScoreText[t], 100 + t);
            Go(_divideScoreBack[t], 100 + t);
            Go(_divideScoreText[t], 100 + t);
        }
        // In rounds 1 to 3 the average panels leave too. In round 4 they stay, because state 30
        // reuses them for the final totals, so a timer moves on in place of the animation cue.
        if (round < 4) {
            // The red average panel's leaving animation cues the next state.
            Sound::Play(L"AU_RUSH_POT_PANEL_FLY_AWAY", nullptr, -1, 1);
            Go(_avgScoreBack[0], 100);
            Go(_avgScoreText[0], 100);
            Go(_avgScoreBack[1], 200);
            Go(_avgScoreText[1], 200);
            // If red's average back was never created, no cue can arrive, so the script moves on
            // directly instead of waiting for good. State 30 does the same in round 4.
            if (!_avgScoreBack[0])
                ChangeState(30);
        } else {
            ChangeState(30, 500);
        }
        break;

    case 30: {
        // Adds this round's averages to the game scores, so it must run once per summary. A red
        // score of 120 and an average of 166 give 286. The sums then go to the roster and the
        // screen header, so that these show the same figures.
        _owner->_teamScores[0] += _teamTotal[0];
        _owner->_teamScores[1] += _teamTotal[1];
        const int red = _owner->_teamScores[0];
        const int blue = _owner->_teamScores[1];
        if (app) {
            app->_roster.blueTotal = blue;
            app->_roster.redTotal = red;
        }
        DebugVar(0, L"   Setting team averages:");
        if (screen)
            screen->PlayersChanged();
        DebugVar(0, L"   Refreshing list ovals to %d, %d", red, blue);
        if (screen)
            screen->SetHeaderScores(red, blue);
        if (round >= 4) {
            ShowNumber(_avgScoreText[0], red, true);
            ShowNumber(_avgScoreText[1], blue, true);
            Go(_avgScoreBack[0], 300);
            Go(_avgScoreText[0], 300);
            Go(_avgScoreBack[1], 400);
            Go(_avgScoreText[1], 400);
            if (!_avgScoreBack[0])
                ChangeState(31);
        } else {
            ChangeState(31, 2000);
        }
        break;
    }

    case 31:
        if (screen)
            screen->HighlightAll(false);
        // The winners are announced only after round 4 in normal play. Other summaries end here. A
        // solo game gets a longer pause before the announcement than a team game.
        if (round >= 4 && _mode == 0) {
            if (!team)
                ChangeState(32, 2000);
            else
                ChangeState();
        } else {
            ChangeState(END, 500);
        }
        break;

    case 32:
        ShowWinners();
        break;

    case 33: {
        Sound::Play(L"AU_RUSH_POT_LOGO_TWINKLE", nullptr, -1, 1);
        // Solo players are listed as team 0. The count comes from the winner flags set in state
        // 32, and it chooses between the singular and the plural voice. The end of that voice
        // leads on to 34, the local player's own result.
        std::vector<PlayerRecord> players;
        IncludedPlayers(players, 0);
        int winners = 0;
        for (const PlayerRecord& p : players) {
            if (!p.isWinner)
                continue;
            if (screen)
                screen->HighlightPlayer(p.name, true);
            ++winners;
        }
        Sound::Play(L"AU_APPLAUSE_LONG", nullptr, -1, 1);
        SayThenCue(winners == 1 ? L"VO_RP_THIS_WINS" : L"VO_RP_THESE_WIN");
        break;
    }

    case 34:
        if (_owner->GetPlayerRecordFlag(_owner->_localName))
            PlayThen(L"AU_APPLAUSE_LONG", END);
        else
            SayThen(L"VO_RP_SOLO_FUN", END);
        break;

    case 35: {
        std::vector<PlayerRecord> players;
        // With a winning team its players are shown, with a tie those of both teams. The highlight
        // follows the individual winner flag.
        IncludedPlayers(players, _teamIndex == 0 || _teamIndex == 1 ? _teamIndex : -1);
        for (const PlayerRecord& p : players)
            if (screen)
                screen->HighlightPlayer(p.name, p.isWinner);
        ChangeState(36, 100);
        break;
    }

    case 36: {
        const int localTeam = app ? app->_roster.GetTeam(_owner->_localName) : -1;
        // The local player hears applause when the own team won or the teams tied. Otherwise the
        // losing side is named: a winning index of 1 is blue, so the voice is the one for red.
        if (_teamIndex == -1 || _teamIndex == localTeam)
            PlayThen(L"AU_APPLAUSE_WITH_MUSIC", END);
        else if (_teamIndex == 1)
            SayThen(L"VO_RED_RP_LOSE", END);
        else
            SayThen(L"VO_BLUE_RP_LOSE", END);
        break;
    }

    case 37:
        if (screen && screen->AreScoreListsShown())
            screen->AnimateScoreLists(false);
        SayThen(L"VO_FINAL_SCORE_WRAP_UP", 39);
        break;

    case 39:
        // The panel's first cue point starts state 40, so the player's score appears before the
        // average it is compared with. A missing panel is passed over by going to the next state
        // directly, and state 40 does the same for the average panel.
        if (_playerGameScore) {
            _playerGameScore->SetScore(_owner->_playerScore);
            _playerGameScore->StartAnimation(0, false);
        } else {
            ChangeState(40);
        }
        break;

    case 40:
        if (_averageGameScore) {
            _averageGameScore->SetScore(_owner->_expectedTotal);
            _averageGameScore->StartAnimation(0, false);
        } else {
            ChangeState(41);
        }
        break;

    case 41: {
        // An equal score counts as a win. State 42 repeats the same comparison, and the two must
        // stay in step so that the closing voice fits the verdict.
        const bool won = _owner->_playerScore >= _owner->_expectedTotal;
        Sound::Play(won ? L"AU_WIN_MUSIC_BIG" : L"AU_RUSH_POT_THEME", nullptr, -1, 1);
        Sound::PlayOneOf(won ? L"VO_YOU_WIN" : L"VO_YOU_LOST", static_cast<CueListener*>(this), 42, 1, false);
        break;
    }

    case 42:
        if (_owner->_playerScore >= _owner->_expectedTotal)
            Sound::PlayOneOf(L"VO_RUSH_POT_PLAY", static_cast<CueListener*>(this), 43, 1, false);
        else
            ChangeState(43, 1000);
        break;

    case 43:
        Go(_averageGameScore, 100);
        Go(_playerGameScore, 100);
        Anim(_averageGameScoreShadow, 0);
        Anim(_playerGameScoreShadow, 0);
        // The average panel's second cue point normally ends the summary once it is sent away.
        // Without that panel no such cue arrives, so the end is reached directly.
        if (!_averageGameScore)
            ChangeState(END);
        break;

    case END:
        // This moves the owner's script on, not this one. Each path through the summary has to
        // arrive here, or the game would stay in the summary.
        _owner->ChangeState();
        break;

    default:
        break;
    }
}
