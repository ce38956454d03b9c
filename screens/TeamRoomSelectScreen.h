#pragma once
#include "screens/RoomSelectScreen.h"

class TeamRoomSelectScreen : public RoomSelectScreen {
public:
    TeamRoomSelectScreen();
    ~TeamRoomSelectScreen() override;
    void OnRoomLockChanged() override;
};
