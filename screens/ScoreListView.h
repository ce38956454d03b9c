#pragma once
// The score lists of the game screen: up to ten players of one team (or all) with their
// points in the current game, driven by the game flow through the game screen.

#include "framework/core/Types.h"
#include "screens/ListView.h"
#include "screens/PlayerDataSource.h"

#include <string>

// A row: the box, the name and the points.
class ScoreCell : public Cell {
public:
    void SetData(ListItem* item, const std::wstring& image) override;
    void Refresh(ListItem* item) override;
    virtual void SetHighlighted(bool on);
    // Shows the points at once, whatever the record says.
    virtual void SetPoints(int points);

    Sprite box;
    Label name;
    Label points;
};

// The shown row: normal and highlighted colours, the box's second frame row when lit.
class TeamScoreCell : public ScoreCell {
public:
    void SetData(ListItem* item, const std::wstring& image) override;
    void Refresh(ListItem* item) override;
    void SetHighlighted(bool on) override;

    Color normalColor;
    Color highlightColor;
};

class ScoreRowSet : public RowSet {
public:
    static constexpr int ROWS = 10;

    Cell* GetCell(int i) override;
    int RowCount() override { return ROWS; }

    TeamScoreCell& At(int i) { return _cells[i]; }

private:
    TeamScoreCell _cells[ROWS];
};

class ScoreListView : public ListView {
public:
    ScoreListView();
    ~ScoreListView() override;

    // The data source's order, then the rows.
    void Sort(int mode) override;
    virtual void HighlightPlayer(const std::wstring& name, bool on);
    virtual void HighlightAll(bool on);
    // -1 every player, 0 red, 1 blue; only players included in scoring.
    virtual void Init(int team);
    // The rows keep the old points until the next Refresh.
    virtual void ResetPoints();
    // The record and its row at once.
    virtual void SetPlayerPoints(const std::wstring& name, int points);
    // The greatest points, never below 0.
    virtual int GetTopScore();
    virtual int GetCount();
    // The whole name (not cut at '@'); empty outside 0..GetCount-1.
    virtual std::wstring GetPlayerName(int i);
    // 0 outside 0..GetCount-1.
    virtual int GetPoints(int i);
    // -1 when no record has exactly that name.
    virtual int IndexOfPlayer(const std::wstring& name);

    PlayerDataSource& Players() { return _players; }
    ScoreRowSet& Rows() { return _rows; }
    Sprite& Background() { return _background; }

private:
    // Row i when it exists (the first ten records have rows).
    ScoreCell* RowOf(int index);

    Sprite _background;
    ScoreRowSet _rows;
    PlayerDataSource _players;
};

// The one-line name row of the room players lists; rows stand 10 pixels apart.
class TextCell : public Cell {
public:
    void SetData(ListItem* item, const std::wstring& image) override;
    void Refresh(ListItem* item) override;

    Label label;
};
