#pragma once
// The solo lobby ("HEAD TO HEAD"): the solo rooms and the players of the selected one.

#include "screens/RoomPlayersView.h"
#include "screens/RoomSelectScreen.h"
#include "screens/UserServletDataSource.h"

class SoloRoomSelectScreen : public RoomSelectScreen {
public:
    SoloRoomSelectScreen();
    ~SoloRoomSelectScreen() override;

    void Init() override;
    void PlayersChanged() override;
    void OnRoomLockChanged() override;
    void SetRoom(const RoomInfo& room) override;

    RoomPlayersView& PlayersView() { return _playersView; }
    UserServletDataSource& Players() { return _players; }

    RoomPlayersView _playersView;
    UserServletDataSource _players;
};
