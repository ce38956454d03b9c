#pragma once
// The game screen's list of the room's players, with rank and avatar; a click opens the
// user menu for that player.

#include "screens/DataSource.h"
#include "screens/ListView.h"
#include "screens/PlayerCell.h"
#include "screens/PlayerRecord.h"
#include "screens/ScrollBar.h"

#include <string>
#include <vector>

class AvatarCastMember;

// Copies of the roster's records, every player in roster order.
class PlayerRecordList : public DataSource {
public:
    virtual ~PlayerRecordList();
    void Add(ListItem* item) override;
    void Clear() override;
    ListItem* Get(int index) override;
    int Count() override;
    void Update() override;
    // An empty list keeps the stored sort mode.
    void Sort(int mode) override;

    std::vector<PlayerRecord> records;
};

class WhosThereRowSet : public RowSet {
public:
    static constexpr int ROWS = 7;

    Cell* GetCell(int i) override;
    int RowCount() override { return ROWS; }

    WhosThereCell& At(int i) { return _cells[i]; }

private:
    WhosThereCell _cells[ROWS];
};

class WhosThereList : public ListView {
public:
    static constexpr int SORT_NAME = 0;
    static constexpr int SORT_RATING = 1;
    static constexpr int SORT_POINTS = 2;

    WhosThereList();
    ~WhosThereList() override;

    // Opens the user menu for the row under the press; answers true.
    bool ChildNotify(int x, int y, int button) override;
    // Sorts by the list's sort mode first.
    void Refresh() override;
    virtual void Init();
    // The header buttons: ids 0 name, 1 rating, 2 points.
    void ButtonClicked(int id, int value) override;
    // The rows forget whose avatar they show, so the next Refresh asks for each again.
    void ResetAvatars();
    // The avatar sprite of the first row showing exactly that player, or null.
    AvatarCastMember* FindAvatarCell(const std::wstring& name);
    // The menu for the player clicked (null: no row), at the click position.
    void OnPlayerClicked(const PlayerRecord* player, int x, int y);
    // The user-menu section for that player: "profile", or ignore/unignore with
    // -friend/-stranger.
    std::wstring MenuSection(const PlayerRecord& player) const;
    // Whether the user menu may offer its room actions for that player.
    bool MenuFlag(const PlayerRecord& player) const;

    PlayerRecordList& Records() { return _records; }
    WhosThereRowSet& Rows() { return _rows; }
    ScrollBar& Bar() { return _scrollBar; }
    int GetSortMode() const { return _sortMode; }

    // A copy of the player whose user menu was opened last (the data source is rebuilt
    // while the menu is open); the name is empty when the click hit no row.
    PlayerRecord _menuPlayer;
    std::wstring _menuPlayerName;

private:
    PlayerRecordList _records;
    WhosThereRowSet _rows;
    Button _pointsButton;
    Button _ratingButton;
    ScrollBar _scrollBar;
    int _sortMode = SORT_POINTS;
    Button _nameButton;
};
