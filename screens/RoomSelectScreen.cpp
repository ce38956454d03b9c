#include "screens/RoomSelectScreen.h"

RoomSelectScreen::RoomSelectScreen() = default;
RoomSelectScreen::~RoomSelectScreen() = default;

// built with the screens
void RoomSelectScreen::Init() {}
void RoomSelectScreen::Tick() {}
void RoomSelectScreen::Activate(bool on) { ZVScreen::Activate(on); }
void RoomSelectScreen::PlayersChanged() {}
void RoomSelectScreen::RefreshLists() {}
void RoomSelectScreen::JoinSelectedRoom(RoomListView* /*list*/) {}
void RoomSelectScreen::ButtonClicked(int /*id*/, int /*value*/) {}
void RoomSelectScreen::SetTitles() {}
