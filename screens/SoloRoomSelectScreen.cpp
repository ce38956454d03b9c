#include "screens/SoloRoomSelectScreen.h"

SoloRoomSelectScreen::SoloRoomSelectScreen() = default;
SoloRoomSelectScreen::~SoloRoomSelectScreen() = default;

// built with the screens
void SoloRoomSelectScreen::OnRoomLockChanged() {}
