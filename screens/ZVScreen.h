#pragma once
// The lobby and game screen interface through which the shell, the game flow and the
// lobby data talk to whichever screen is on display.

#include "screens/RoomInfo.h"
#include "screens/Screen.h"

#include <atomic>
#include <string>

class RoomListView;

class ZVScreen : public Screen {
public:
    ZVScreen();
    ~ZVScreen() override;

    int GetScreenType() override = 0;
    virtual void AddSystemText(const std::wstring& /*text*/, int /*colorIndex*/) {}
    virtual void AddChatMessage(const std::wstring& /*sender*/, const std::wstring& /*text*/) {}
    virtual void JoinSelectedRoom(RoomListView* /*list*/) {}
    virtual void EnableChat(bool on);
    virtual bool IsDataChanged() { return _dataChanged; }
    virtual void PlayersChanged() {}
    virtual void SendChatLine() {}
    virtual void SetDataChanged(bool changed) { _dataChanged = changed; }
    virtual void SetRoom(const RoomInfo& room) { _selectedRoom = room; }
    virtual void RefreshLists() {}
    // Both concrete kinds redraw their lock state; the shell calls it on the current screen.
    virtual void OnRoomLockChanged() {}

    Button _exitButton;
    RoomInfo _selectedRoom;
    // Set by the loader thread after a list refresh.
    std::atomic<bool> _dataChanged{true};
};
