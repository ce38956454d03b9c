/*
 * Holds one room's data and defines how rooms sort. The comparison reads the global RoomSortMode,
 * so the mode has to be set before a sort and must not change during it. Each order ends with the
 * name as the tie-breaker.
 */
#include "screens/RoomInfo.h"

int RoomSortMode = 1;
std::wstring LastRoomChoice;

// Only the last underscore counts: "Fun_Room_2" gives "Fun_Room".
std::wstring RoomBaseName(const std::wstring& name) {
    std::wstring::size_type at = name.rfind(L'_');
    return at == std::wstring::npos ? name : name.substr(0, at);
}

RoomInfo::RoomInfo() = default;

RoomInfo::RoomInfo(const std::wstring& h, const std::wstring& n, int players, bool isFull, bool isLocked,
                   bool isFullchat)
    : host(h), name(n), numPlayers(players), locked(isLocked), fullchat(isFullchat), full(isFull) {
    // A host with a colon is kept as it is, while "play" becomes "play:11999".
    if (host.find(L':') == std::wstring::npos)
        host += DEFAULT_PORT;
}

RoomInfo::RoomInfo(const RoomInfo& other) : Debug(other), ListItem(other) { *this = other; }

RoomInfo& RoomInfo::operator=(const RoomInfo& other) {
    if (this == &other)
        return *this;
    host = other.host;
    name = other.name;
    numPlayers = other.numPlayers;
    locked = other.locked;
    fullchat = other.fullchat;
    full = other.full;
    return *this;
}

RoomInfo::~RoomInfo() = default;

bool RoomInfo::operator<(const RoomInfo& other) const {
    switch (RoomSortMode) {
    case 2:
        return name < other.name;
    case 3:
        if (fullchat != other.fullchat)
            return fullchat;
        return name < other.name;
    default:
        // Open rooms come before locked ones, then rooms with space before full ones, then the
        // busier first, so 7 players go before 3. Full rooms skip the count and go by name.
        if (locked != other.locked)
            return !locked;
        if (full != other.full)
            return !full;
        if (full)
            return name < other.name;
        if (numPlayers != other.numPlayers)
            return numPlayers > other.numPlayers;
        return name < other.name;
    }
}
