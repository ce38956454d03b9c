#pragma once
// Who is in the selected lobby room: ten name rows over a background, with the play button
// that joins the room (solo, or on the view's team).

#include "screens/ListView.h"
#include "screens/PlayerDataSource.h"
#include "screens/ScoreListView.h"

#include <memory>

class ZVScreen;

// A name row spaced by its font's line height: at the 10 px of a bare text cell the names
// of the lobby font would overlap.
class RoomPlayerCell : public TextCell {
public:
    void SetData(ListItem* item, const std::wstring& image) override;
    void Refresh(ListItem* item) override;
};

class RoomPlayerRows : public RowSet {
public:
    static constexpr int ROWS = 10;

    Cell* GetCell(int i) override { return i >= 0 && i < ROWS ? &_cells[i] : nullptr; }
    int RowCount() override { return ROWS; }
    RoomPlayerCell& At(int i) { return _cells[i]; }

private:
    RoomPlayerCell _cells[ROWS];
};

class RoomPlayersView : public ListView {
public:
    static constexpr int MAX_PLAYERS = 10;

    // team -1 solo (any other value but 0 and 1 too), 0 red, 1 blue; null source: the
    // view's own player source.
    void Init(int team, DataSource* source);
    using ListView::Init;
    // Refills the rows and sets whether the play button may join the selected room.
    void Refresh() override;
    void Sort(int /*mode*/) override {}
    int PlayerCount() { return _ownPlayers.Count(); }
    void ButtonClicked(int id, int value) override;
    void OnPlayClicked(Button* button, int id);

    Button& PlayButton() { return _play; }
    RoomPlayerRows* Rows() { return _rows.get(); }
    int Team() const { return _team; }

    Sprite _background;
    Button _play;
    PlayerDataSource _ownPlayers;
    int _team = -1;
    std::unique_ptr<RoomPlayerRows> _rows;

private:
    // The screen the view hangs in (CurrentScreen when it hangs in none).
    ZVScreen* OwnerScreen();
};
