#pragma once
// The room list of a room-select screen: the servlet's rooms of one kind as records, eight
// rows of them over a scroll bar, the selection, the double-click join and the room the
// play-now button picks.

#include "framework/core/Debug.h"
#include "screens/DataSource.h"
#include "screens/Layout.h"
#include "screens/ListView.h"
#include "screens/RoomInfo.h"
#include "screens/ScrollBar.h"

#include <string>
#include <vector>

class ServletReader;

// A servlet host we connect to: a host name or IPv4 address with an optional port 1..65535.
bool IsUsableRoomHost(const std::wstring& host);

class RoomDataSource : public DataSource, public Debug {
public:
    static constexpr int SOLO_LIMIT = 10;
    static constexpr int TEAM_LIMIT = 20;

    void Add(ListItem* item) override;
    void Clear() override;
    ListItem* Get(int index) override;
    int Count() override;
    // Takes the reader's new reply, if any, in the order last sorted by; a reply without
    // rooms keeps the old list.
    void Update() override;
    void Sort(int mode) override;

    // Points the reader at the rooms of the type and asks for them.
    void SetType(const std::wstring& type, ServletReader* reader, bool automatic);
    std::wstring GetType() const { return type; }
    bool IsTeam() const { return type == L"Team"; }
    // The player count at which a room of this list is full.
    int FullLimit() const { return IsTeam() ? TEAM_LIMIT : SOLO_LIMIT; }

    std::vector<RoomInfo> rooms;
    // The last sort mode; a new reply is sorted by it.
    int sortMode = 1;
    std::wstring type;
    ServletReader* reader = nullptr;
};

class RoomCell : public Cell {
public:
    void SetData(ListItem* item, const std::wstring& image) override;
    void Refresh(ListItem* item) override;

    Sprite _background;
    Sprite _chatIcon;
    Label _name;
    Label _count;
    bool _locked = false;
    int _numPlayers = 0;
    bool _full = false;
    std::wstring _shownName;
    bool _fullchat = false;

private:
    void Take(const RoomInfo* room);
    void ShowCount();
};

class RoomRowSet : public RowSet {
public:
    static constexpr int ROWS = 8;

    Cell* GetCell(int i) override { return i >= 0 && i < ROWS ? &_cells[i] : nullptr; }
    int RowCount() override { return ROWS; }
    RoomCell& At(int i) { return _cells[i]; }

private:
    RoomCell _cells[ROWS];
};

class RoomListView : public ListView {
public:
    static constexpr unsigned DOUBLE_CLICK_MS = 500;
    static constexpr unsigned VOICE_GAP_MS = 5000;

    // Lays the list out (once it hangs in its screen) and asks for the rooms.
    virtual void Init();
    using ListView::Init;
    void SetType(const std::wstring& type, ServletReader* reader, bool automatic);
    // Flags the reader of this list's kind and the player list's.
    void RequestRefresh();
    void Sort(int mode) override;
    // A click on a row: selects its room, or within 500 ms of the last click joins the
    // room selected then.
    bool ChildNotify(int x, int y, int button) override;
    bool OnRowClicked(int x, int y);
    // The room for the play-now button; null for an empty list.
    RoomInfo* FindBestRoom();

    RoomDataSource& Rooms() { return _source; }
    RoomRowSet& Rows() { return _rows; }
    ScrollBar& Bar() { return _bar; }

    Sprite _background;
    RoomRowSet _rows;
    RoomDataSource _source;
    ScrollBar _bar;
    unsigned _voiceTime = 0;
    unsigned _clickTime = 0;
    std::wstring _selectedName;
};
