#include "screens/ScoreListView.h"

// built with the screens
void ScoreCell::SetData(ListItem* /*item*/, const std::wstring& /*image*/) {}
void ScoreCell::Refresh(ListItem* /*item*/) {}
void ScoreCell::SetHighlighted(bool /*on*/) {}
void ScoreCell::SetPoints(int /*points*/) {}
void TeamScoreCell::SetData(ListItem* /*item*/, const std::wstring& /*image*/) {}
void TeamScoreCell::Refresh(ListItem* item) { ScoreCell::Refresh(item); }
void TeamScoreCell::SetHighlighted(bool /*on*/) {}

Cell* ScoreRowSet::GetCell(int i) { return i >= 0 && i < ROWS ? &_cells[i] : nullptr; }

ScoreListView::ScoreListView() = default;
ScoreListView::~ScoreListView() = default;

void ScoreListView::Sort(int mode) {
    _players.Sort(mode);
    Refresh();
}

ScoreCell* ScoreListView::RowOf(int index) { return index >= 0 && index < ScoreRowSet::ROWS ? &_rows.At(index) : nullptr; }

void ScoreListView::HighlightPlayer(const std::wstring& name, bool on) {
    for (int i = 0; i < GetCount(); ++i)
        if (_players.players[i].name == name)
            if (ScoreCell* row = RowOf(i))
                row->SetHighlighted(on);
}

void ScoreListView::HighlightAll(bool on) {
    for (int i = 0; i < GetCount(); ++i)
        if (ScoreCell* row = RowOf(i))
            row->SetHighlighted(on);
}

void ScoreListView::Init(int team) {
    _players.teamMode = team;
    _players.onlyIncluded = true;
}

void ScoreListView::ResetPoints() {
    for (PlayerRecord& record : _players.players)
        record.points = 0;
}

void ScoreListView::SetPlayerPoints(const std::wstring& name, int points) {
    for (int i = 0; i < GetCount(); ++i) {
        if (_players.players[i].name != name)
            continue;
        _players.players[i].points = points;
        if (ScoreCell* row = RowOf(i))
            row->SetPoints(points);
    }
}

int ScoreListView::GetTopScore() {
    int top = 0;
    for (const PlayerRecord& record : _players.players)
        if (record.points > top)
            top = record.points;
    return top;
}

int ScoreListView::GetCount() { return _players.Count(); }

std::wstring ScoreListView::GetPlayerName(int i) {
    return i >= 0 && i < GetCount() ? _players.players[i].name : std::wstring();
}

int ScoreListView::GetPoints(int i) { return i >= 0 && i < GetCount() ? _players.players[i].points : 0; }

int ScoreListView::IndexOfPlayer(const std::wstring& name) {
    for (int i = 0; i < GetCount(); ++i)
        if (_players.players[i].name == name)
            return i;
    return -1;
}

// built with the screens
void TextCell::SetData(ListItem* /*item*/, const std::wstring& /*image*/) {}
void TextCell::Refresh(ListItem* /*item*/) {}
