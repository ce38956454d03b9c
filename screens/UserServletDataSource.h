#pragma once
// The players of the selected lobby room as the player servlet lists them.

#include "framework/core/Debug.h"
#include "screens/DataSource.h"
#include "screens/PlayerRecord.h"

#include <string>
#include <vector>

class UserServletDataSource : public DataSource, public Debug {
public:
    void Add(ListItem* item) override;
    // Also resets readCount.
    void Clear() override;
    ListItem* Get(int index) override;
    int Count() override;
    void Update() override { ReadPlayers(-1); }
    // The servlet's order stays.
    void Sort(int /*mode*/) override {}

    // Rereads the last reply, keeping one team (-1: everyone). Only a reply fetched for
    // the room now asked for is read, so a slow reply for an earlier room shows nothing.
    void ReadPlayers(int teamFilter);
    // Points the player list reader at the room ("" or "none": at no room).
    void SetRoom(const std::wstring& roomName);

    int readCount = 0;
    // The last ReadPlayers found a reply for the room asked for.
    bool replyRead = false;
    std::vector<PlayerRecord> players;
};
