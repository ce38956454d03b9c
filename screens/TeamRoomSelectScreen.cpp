#include "screens/TeamRoomSelectScreen.h"

TeamRoomSelectScreen::TeamRoomSelectScreen() = default;
TeamRoomSelectScreen::~TeamRoomSelectScreen() = default;

// built with the screens
void TeamRoomSelectScreen::OnRoomLockChanged() {}
