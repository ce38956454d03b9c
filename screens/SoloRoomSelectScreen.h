#pragma once
#include "screens/RoomSelectScreen.h"

class SoloRoomSelectScreen : public RoomSelectScreen {
public:
    SoloRoomSelectScreen();
    ~SoloRoomSelectScreen() override;
    void OnRoomLockChanged() override;
};
