// Team totals, who leads and who won, the wrong-answer history and the waiting prompts.

#include "game/ZarnLogic.h"

#include "comm/CussFilter.h"
#include "framework/audio/Sound.h"
#include "framework/core/Clock.h"
#include "framework/core/Debug.h"
#include "screens/GameScreen.h"
#include "screens/PlayerDataSource.h"
#include "screens/PlayerRoster.h"
#include "shell/ZarnMP.h"
#include "shell/ZarnMPConfigFile.h"
#include "shell/ZarnMPScript.h"

#include <vector>

// Reads points and totals to tell who leads, and writes the winners back to the roster. A lone
// player is measured against _expectedTotal, while several solo players are ranked by the main
// score list, so that path needs a game screen. The remaining code adds filtered answers to
// _roundProgress and plays the waiting prompts, which change with the number of calls.
int ZarnLogic::GetTeamTotal(int team) {
    if (!_app)
        return 0;
    return team == 0 ? _app->_roster.redTotal : _app->_roster.blueTotal;
}

int ZarnLogic::GetTeamAverage(int team) {
    const int players = GetTeamPlayerCount(team);
    // An empty team averages 0 rather than dividing by zero.
    return players > 0 ? GetTeamTotal(team) / players : 0;
}

bool ZarnLogic::IsLocalPlayerLeading() {
    if (!_app)
        return false;
    const int mine = _app->_roster.GetPoints(_localName);
    // A tie counts as leading, here and in the comparison below: 40 points still lead beside
    // another 40, but not beside 41.
    if (IsSoloGame())
        return mine >= _expectedTotal;
    std::vector<PlayerRecord> red;
    _app->_roster.GetRedPlayers(red, false, true);
    for (const PlayerRecord& p : red)
        if (p.name != _localName && p.points > mine)
            return false;
    return true;
}

void ZarnLogic::SetSoloWinners() {
    DebugVar(0, L"ZarnLogic::SetSoloWinners()");
    if (!_app)
        return;
    PlayerRoster& roster = _app->_roster;

    if (GetTeamPlayerCount(0) == 1) {
        // Alone against the expected score: a tie goes to the player.
        if (_playerScore == _expectedTotal)
            --_expectedTotal;
        // At 200 against 200 the expected total has just become 199, so the strict comparison
        // holds.
        roster.SetWinner(_localName, _playerScore > _expectedTotal);
        return;
    }

    GameScreen* screen = GameScreenOf(_app);
    if (!screen)
        return;
    // The ranking is the one the players see: the main score list, highest first.
    ScoreListView* list = screen->GetMainScoreList();
    list->Sort(3);
    const int count = list->GetCount();
    if (count == 0)
        return;
    // The upper half wins, rounded up, and so does anyone level with its last place. For 90, 80,
    // 70, 70, 50 half is 3 and the cut is 70: the fourth player wins too and the fifth loses. This
    // relies on the sort above.
    const int half = (count + 1) / 2;
    const int cut = list->GetPoints(half - 1);
    bool belowCut = false;
    for (int i = 0; i < count; ++i) {
        const std::wstring name = list->GetPlayerName(i);
        const int points = list->GetPoints(i);
        if (i >= half && points < cut)
            belowCut = true;
        const bool won = i < half || !belowCut;
        DebugVar(0, L"   ... %s has %s rushpot with %d", name.c_str(), won ? L"won" : L"lost", points);
        roster.SetWinner(name, won);
    }
}

void ZarnLogic::SetTeamWinners(int team, bool winner) {
    if (!_app)
        return;
    std::vector<PlayerRecord> players;
    if (team == 0)
        _app->_roster.GetRedPlayers(players, false, true);
    else
        _app->_roster.GetBluePlayers(players, false, true);
    for (const PlayerRecord& p : players)
        _app->_roster.SetWinner(p.name, winner);
}

void ZarnLogic::ShowAnswerAsChat(const std::wstring& name, const std::wstring& answer) {
    ZarnMPConfigFile* config = _app ? _app->_config : nullptr;
    // The filter is on by default: without a config object, or without the setting, the answer is
    // still filtered.
    const bool filter = config ? config->Value(L"cussfilter", L"enabled", L"1").AsDouble() == 1.0 : true;
    const std::wstring text = S2WS(CussFilter::FilterMsg(WS2S(answer), filter));
    _roundProgress.push_back(name + L": " + text);
    PlayersChanged();
}

void ZarnLogic::PlayDelayedSound() {
    ++_waitReminderCount;
    // Calls one to three use the first set of prompts, the fourth and later ones the late set.
    const std::wstring& prompts = _waitReminderCount < 4 ? _waitReminder : _waitReminderLate;
    _waitVoiceChannel = Sound::PlayInOrder(prompts, 0, nullptr, -1, 1, _waitReminderCount == 1);
    DebugVar(0, L"Playing sound on channel %d", _waitVoiceChannel);
    _waitReminderTime = static_cast<int>(GameTime::Time());
}
