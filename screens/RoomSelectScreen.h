#pragma once
// The lobby's room-select screen: the room list, the selected room's players and the
// buttons to join it. The solo and team screens add their players views.

#include "screens/RoomListView.h"
#include "screens/ZVScreen.h"

#include <cstdint>

class RoomSelectScreen : public ZVScreen {
public:
    static constexpr int DEFAULT_REFRESH_SECONDS = 31;
    static constexpr uint32_t IDLE_VOICE_MS = 10000;
    static constexpr int ID_PLAY_NOW = 0;
    static constexpr int ID_SORT_PLAYERS = 1;
    static constexpr int ID_SORT_ROOMS = 2;
    static constexpr int ID_SORT_CHAT = 3;
    static constexpr int ID_BACK = 125;

    RoomSelectScreen();
    ~RoomSelectScreen() override;

    int GetScreenType() override { return 5; }
    virtual void Init();
    void OnRoomLockChanged() override = 0;
    virtual void SetEpisodeMode(bool on) { _episodeMode = on; }
    void Tick() override;
    void Activate(bool on) override;
    void PlayersChanged() override;
    void RefreshLists() override;
    // Joins the selected room (any team) unless none is selected or it is locked or full.
    void JoinSelectedRoom(RoomListView* list) override;
    void ButtonClicked(int id, int value) override;
    void SetTitles(const std::wstring& title, const std::wstring& subtitle);
    // Selects the room a web page chose once the list holds it. The concrete screens run it
    // before they count the selected room's players, so the count is that room's.
    void SelectLastRoomChoice();

    RoomListView& RoomList() { return _roomList; }
    Button& PlayNowButton() { return _playNow; }

    Label _subtitle;
    Label _hint;
    uint32_t _lastRefresh = 0;
    int _musicChannel = -2;
    // Players of the selected room as its player list counts them.
    int _selectedRoomPlayers = 0;
    // True once that count comes from a reply for the selected room.
    bool _selectedRoomCounted = false;
    Button _playersSort;
    Button _playNow;
    Button _chatSort;
    Button _roomSort;
    RoomListView _roomList;
    int _refreshSeconds = 60;
    Label _title;
    uint32_t _idleVoiceTime = 2147483647u;
    bool _episodeMode = false;
};
