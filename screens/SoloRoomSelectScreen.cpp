/*
 * Shows the solo or episode rooms beside one view of the selected room's players. SetRoom points
 * the player source at a room, which asks for a fetch; PlayersChanged later rereads the source,
 * redraws the view and stores the count before the base class goes on.
 */
#include "screens/SoloRoomSelectScreen.h"

#include "framework/core/Clock.h"
#include "screens/ServletReader.h"

SoloRoomSelectScreen::SoloRoomSelectScreen() { SetName(L"SoloRoomSelectScreen"); }
SoloRoomSelectScreen::~SoloRoomSelectScreen() = default;

void SoloRoomSelectScreen::Init() {
    if (_episodeMode)
        _roomList.SetType(L"Episode", &SoloRoomReader, true);
    else
        _roomList.SetType(L"Solo", &SoloRoomReader, false);
    RemoveAll(GetCast());
    RoomSelectScreen::Init();
    AddChild(&_playersView);
    _players.SetRoom(_selectedRoom.name);
    _playersView.Init(-1, &_players);
    _playersView.SetPosition(Point(590, 266));
    SetTitles(L"HEAD TO HEAD", L"COMPETE AGAINST OTHERS");
}

void SoloRoomSelectScreen::PlayersChanged() {
    SelectLastRoomChoice();
    _players.Update();
    _playersView.Refresh();
    _selectedRoomPlayers = _players.Count();
    // The count is 0 both for an empty room and before a reply; this flag tells them apart.
    _selectedRoomCounted = _players.replyRead;
    RoomSelectScreen::PlayersChanged();
}

void SoloRoomSelectScreen::OnRoomLockChanged() { _playersView.Refresh(); }

void SoloRoomSelectScreen::SetRoom(const RoomInfo& room) {
    _idleVoiceTime = fw::Ticks() + IDLE_VOICE_MS;
    _selectedRoom = room;
    _players.SetRoom(room.name);
    // Until the new room's reply arrives this empties the list, since a reply for another path is
    // not read.
    _players.Update();
    _playersView.Refresh();
}
