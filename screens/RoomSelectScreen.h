#pragma once
// The lobby's room-select screen: the room list, the selected room's players and the
// buttons to join it.

#include "screens/ZVScreen.h"

class RoomSelectScreen : public ZVScreen {
public:
    RoomSelectScreen();
    ~RoomSelectScreen() override;

    int GetScreenType() override { return 5; }
    virtual void Init();
    void OnRoomLockChanged() override = 0;
    virtual void SetEpisodeMode(bool on) { _episodeMode = on; }
    void Tick() override;
    void Activate(bool on) override;
    void PlayersChanged() override;
    void RefreshLists() override;
    void JoinSelectedRoom(RoomListView* list) override;
    void ButtonClicked(int id, int value) override;
    void SetTitles();

    bool _episodeMode = false;
    // Seconds between room-list refreshes ([net] servletupdatefrequency).
    int _updateFrequency = 31;
};
