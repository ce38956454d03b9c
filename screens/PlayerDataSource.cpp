/*
 * Feeds a list from copies of player records, so later roster changes show up only after another
 * Update. Update leaves the records in roster order, and a caller wanting another order runs Sort
 * afterwards. Pointers from Get lead into the vector and must not be kept across Add, Clear or
 * Update.
 */
#include "screens/PlayerDataSource.h"

#include "shell/ZarnMP.h"

#include <algorithm>

void PlayerDataSource::Add(ListItem* item) {
    auto* record = dynamic_cast<PlayerRecord*>(item);
    if (!record) {
        if (item)
            Debug::DebugVar(1, L"PlayerDataSource::Add - not a player record, skipped");
        return;
    }
    players.push_back(*record);
}

void PlayerDataSource::Clear() { players.clear(); }

ListItem* PlayerDataSource::Get(int index) {
    if (index < 0 || index >= static_cast<int>(players.size()))
        return nullptr;
    return &players[index];
}

int PlayerDataSource::Count() { return static_cast<int>(players.size()); }

void PlayerDataSource::Update() {
    // The roster getters append, so without this every Update would list the players again.
    Clear();
    ZarnMP* app = TheApp();
    if (!app)
        return;
    const PlayerRoster& roster = app->GetRoster();
    switch (teamMode) {
    case -1:
        roster.GetPlayers(players, false, onlyIncluded);
        break;
    case 0:
        roster.GetRedPlayers(players, false, onlyIncluded);
        break;
    case 1:
        roster.GetBluePlayers(players, false, onlyIncluded);
        break;
    default:
        break;
    }
}

void PlayerDataSource::Sort(int mode) {
    sortMode = mode;
    // The mode is global to the records, so one call through the first of them is enough for the
    // comparisons below.
    if (!players.empty())
        players.front().SetSortMode(mode);
    std::sort(players.begin(), players.end(),
              [](const PlayerRecord& a, const PlayerRecord& b) { return a.Compare(b); });
}
