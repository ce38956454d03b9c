/*
 * Draws the score rows and keeps them in step with the player records behind them. The view's
 * player source holds names and points, ListView hands records to the cells, and each score cell
 * shows a shortened name, the points and a highlight. Calls by player name compare the full stored
 * name, while the rows show only the part before '@'. Records past the tenth have no row but still
 * count for points, the top score and lookups.
 */
#include "screens/ScoreListView.h"

#include "framework/gfx/Image.h"
#include "screens/PlayerCell.h"
#include "shell/ZarnMP.h"

namespace {

Font* AppFont(int index) {
    ZarnMP* app = TheApp();
    return app ? app->GetFont(index) : nullptr;
}

// The name stops short of the points, which stand right-justified at the row's end.
constexpr int NAME_WIDTH = 56;

std::wstring ShownName(const PlayerRecord* record, Font* font) {
    return record ? FitText(NameBeforeAt(record->name), font, NAME_WIDTH) : std::wstring();
}

} // namespace

void ScoreCell::SetData(ListItem* item, const std::wstring& image) {
    AddSprite(&box, image, Point(0, 0), 100);
    width = box.GetW();
    height = box.GetH();
    AddLabel(&name, L"", AppFont(0), Point(15, 0), 225, 100);
    AddLabel(&points, L"0", AppFont(0), Point(50, 0), 56, 100);
    points.Justify(3, false);
    SetFilled(item != nullptr);
    Show(item != nullptr);
}

void ScoreCell::Refresh(ListItem* item) {
    const auto* record = dynamic_cast<const PlayerRecord*>(item);
    points.SetTextIfChanged(std::to_wstring(record ? record->points : 0));
    name.SetTextIfChanged(ShownName(record, name.GetFont()));
    // An item that is no PlayerRecord still fills the row, with an empty name and 0 points; only a
    // null item hides it.
    SetFilled(item != nullptr);
    Show(item != nullptr);
}

void ScoreCell::SetHighlighted(bool on) {
    // The plain cell keeps its frame row and only sets the row's lowest bit.
    const int row = box.GetImage() ? box.GetImage()->GetFrameRow() : 0;
    // Row 4 turns to 5 when lit and back to 4 when not, and row 2 pairs with 3 likewise.
    box.SetFrame(0, (row & ~1) | (on ? 1 : 0));
}

// Only the label changes, so the next Refresh puts the record's points back; SetPlayerPoints
// writes both to keep them equal.
void ScoreCell::SetPoints(int value) { points.SetText(std::to_wstring(value), false); }

void TeamScoreCell::SetData(ListItem* item, const std::wstring& image) {
    normalColor = ZarnMP::GetPaletteColor(11);
    highlightColor = Color(0, 0, 0, 255);
    AddSprite(&box, image, Point(0, 0), 100);
    width = box.GetW();
    height = box.GetH();
    AddLabel(&name, L"", AppFont(0), Point(15, 0), 225, 100);
    name.SetDropShadow(0, 0, Color(0, 0, 0, 255), 128);
    name.SetColor(normalColor, true);
    AddLabel(&points, L"0", AppFont(0), Point(50, 0), 56, 100);
    points.SetDropShadow(0, 0, Color(0, 0, 0, 255), 128);
    points.Justify(3, false);
    points.SetColor(normalColor, true);
    SetFilled(item != nullptr);
    Show(item != nullptr);
}

void TeamScoreCell::Refresh(ListItem* item) { ScoreCell::Refresh(item); }

void TeamScoreCell::SetHighlighted(bool on) {
    // Unlike the base, this picks row 0 or 1 outright; the two colours come from SetData, which
    // therefore has to run first.
    box.SetFrame(0, on ? 1 : 0);
    name.SetColor(on ? highlightColor : normalColor, true);
    points.SetColor(on ? highlightColor : normalColor, true);
}

Cell* ScoreRowSet::GetCell(int i) { return i >= 0 && i < ROWS ? &_cells[i] : nullptr; }

ScoreListView::ScoreListView() {
    // Only scoring players, also before the first Init.
    _players.onlyIncluded = true;
}
ScoreListView::~ScoreListView() = default;

void ScoreListView::Sort(int mode) {
    _players.Sort(mode);
    Refresh();
}

ScoreCell* ScoreListView::RowOf(int index) { return index >= 0 && index < ScoreRowSet::ROWS ? &_rows.At(index) : nullptr; }

void ScoreListView::HighlightPlayer(const std::wstring& name, bool on) {
    // There is no stop at the first match, so records that share a name are all switched, as far
    // as they have rows.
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
    AddSprite(&_background, L"img_scoreback", Point(0, 0), 100);
    _background.SetPosition(Point(0, -13));
    _players.teamMode = team;
    _players.onlyIncluded = true;
    ListView::Init(nullptr, &_rows, &_players, L"img_scorebox", Point(0, 0), 0);
    if (team == 1)
        SetPosition(Point(340, 40));
}

void ScoreListView::ResetPoints() {
    for (PlayerRecord& record : _players.players)
        record.points = 0;
}

void ScoreListView::SetPlayerPoints(const std::wstring& name, int points) {
    for (int i = 0; i < GetCount(); ++i) {
        if (_players.players[i].name != name)
            continue;
        // The record is written even when the player has no row, so GetTopScore sees it; nothing
        // is sorted here, so the order stays until Sort is called.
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

// Loops here use this count to index the records unchecked, so it must not exceed their number.
int ScoreListView::GetCount() { return _players.Count(); }

std::wstring ScoreListView::GetPlayerName(int i) {
    return i >= 0 && i < GetCount() ? _players.players[i].name : std::wstring();
}

int ScoreListView::GetPoints(int i) { return i >= 0 && i < GetCount() ? _players.players[i].points : 0; }

int ScoreListView::IndexOfPlayer(const std::wstring& name) {
    // The first match wins and the comparison takes in the '@' part: "ann" does not find
    // "ann@home".
    for (int i = 0; i < GetCount(); ++i)
        if (_players.players[i].name == name)
            return i;
    return -1;
}

void TextCell::SetData(ListItem* item, const std::wstring& /*image*/) {
    const auto* record = dynamic_cast<const PlayerRecord*>(item);
    AddLabel(&label, record ? NameBeforeAt(record->name) : std::wstring(), AppFont(4), Point(0, 0), 110, 100);
    label.Justify(2, false);
    label.SetColor(ZarnMP::GetPaletteColor(11), true);
    SetFilled(item != nullptr);
    Show(item != nullptr);
}

void TextCell::Refresh(ListItem* item) {
    const auto* record = dynamic_cast<const PlayerRecord*>(item);
    // A null item empties the text as well as hiding the row, so no old name is left in the label.
    label.SetTextIfChanged(record ? NameBeforeAt(record->name) : std::wstring());
    SetFilled(item != nullptr);
    Show(item != nullptr);
}
