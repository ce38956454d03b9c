#pragma once
// Copies of the roster's records for a player list: everyone or one team, optionally only
// the players included in scoring.

#include "framework/core/Debug.h"
#include "screens/DataSource.h"
#include "screens/PlayerRecord.h"

#include <vector>

class PlayerDataSource : public DataSource, public Debug {
public:
    // Stores a copy; items that are not player records are skipped.
    void Add(ListItem* item) override;
    void Clear() override;
    ListItem* Get(int index) override;
    int Count() override;
    // From the roster by teamMode (-1 all, 0 red, 1 blue; any other: empty).
    void Update() override;
    void Sort(int mode) override;

    // Set directly by the owner.
    bool onlyIncluded = false;
    int sortMode = 0;
    int teamMode = -1;
    std::vector<PlayerRecord> players;
};
