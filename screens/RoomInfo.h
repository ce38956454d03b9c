#pragma once
// One lobby room as the room list reports it.

#include "framework/core/Debug.h"
#include "screens/DataSource.h"

#include <string>

// The order RoomInfo::operator< uses: 2 name, 3 full chat first, else open and busy first.
extern int RoomSortMode;

// The room the player chose last; the room-select screen selects it again when listed.
extern std::wstring LastRoomChoice;

// The name before its last '_' (the whole name without one).
std::wstring RoomBaseName(const std::wstring& name);
inline std::wstring BaseRoomName(const std::wstring& name) { return RoomBaseName(name); }

class RoomInfo : public Debug, public ListItem {
public:
    static constexpr const wchar_t* DEFAULT_PORT = L":11999";

    RoomInfo();
    // From the servlet: a host without ':' gets the default port.
    RoomInfo(const std::wstring& host, const std::wstring& name, int numPlayers, bool full, bool locked,
             bool fullchat);
    RoomInfo(const RoomInfo& other);
    RoomInfo& operator=(const RoomInfo& other);
    ~RoomInfo() override;

    bool operator<(const RoomInfo& other) const;

    std::wstring host;
    std::wstring name;
    int numPlayers = 0;
    bool locked = false;
    bool fullchat = false;
    bool full = false;
};
