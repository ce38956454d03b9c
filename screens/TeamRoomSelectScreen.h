#pragma once
// The team lobby ("RED vs. BLUE"): the team rooms and, side by side, the red and the blue
// players of the selected one, each with its own play button.

#include "screens/RoomPlayersView.h"
#include "screens/RoomSelectScreen.h"
#include "screens/UserServletDataSource.h"

class TeamRoomSelectScreen : public RoomSelectScreen {
public:
    TeamRoomSelectScreen();
    ~TeamRoomSelectScreen() override;

    void Init() override;
    void PlayersChanged() override;
    void OnRoomLockChanged() override;
    void SetRoom(const RoomInfo& room) override;

    UserServletDataSource _bluePlayers;
    RoomPlayersView _blueView;
    UserServletDataSource _redPlayers;
    RoomPlayersView _redView;

private:
    void ReadTeams();
};
