/*
 * Shows the team rooms beside two views of the selected room's players, one per team. Both player
 * sources read the same reply through the shared player list reader and differ only in the team
 * they keep, so ReadTeams has to run for both whenever the room or the reply changes.
 */
#include "screens/TeamRoomSelectScreen.h"

#include "framework/core/Clock.h"
#include "screens/ServletReader.h"

TeamRoomSelectScreen::TeamRoomSelectScreen() { SetName(L"TeamRoomSelectScreen"); }
TeamRoomSelectScreen::~TeamRoomSelectScreen() = default;

void TeamRoomSelectScreen::Init() {
    _roomList.SetType(L"Team", &TeamRoomReader, false);
    RoomSelectScreen::Init();
    _roomList.SetPosition(Point(27, 266));
    AddChild(&_blueView);
    _bluePlayers.SetRoom(_selectedRoom.name);
    // The team number has to match the filter in ReadTeams: 1 for blue, 0 for red.
    _blueView.Init(1, &_bluePlayers);
    _blueView.SetPosition(Point(658, 266));
    AddChild(&_redView);
    _redPlayers.SetRoom(_selectedRoom.name);
    _redView.Init(0, &_redPlayers);
    _redView.SetPosition(Point(532, 266));
    SetTitles(L"RED vs. BLUE", L"COMPETE ON A TEAM OF UP TO 10 PLAYERS");
}

void TeamRoomSelectScreen::ReadTeams() {
    _bluePlayers.ReadPlayers(1);
    _blueView.Refresh();
    _redPlayers.ReadPlayers(0);
    _redView.Refresh();
}

void TeamRoomSelectScreen::PlayersChanged() {
    SelectLastRoomChoice();
    ReadTeams();
    // Players with a team other than 0 or 1 are in neither count; 3 red and 2 blue give 5.
    _selectedRoomPlayers = _redPlayers.readCount + _bluePlayers.readCount;
    _selectedRoomCounted = _redPlayers.replyRead;
    RoomSelectScreen::PlayersChanged();
}

void TeamRoomSelectScreen::OnRoomLockChanged() {
    _blueView.Refresh();
    _redView.Refresh();
}

void TeamRoomSelectScreen::SetRoom(const RoomInfo& room) {
    _idleVoiceTime = fw::Ticks() + IDLE_VOICE_MS;
    _selectedRoom = room;
    // Both calls write to the one shared reader, so the second just repeats the same path and
    // request.
    _bluePlayers.SetRoom(room.name);
    _redPlayers.SetRoom(room.name);
    ReadTeams();
}
