/*
 * Shows a window of a data source through a fixed set of cells: Init lays the cells out once, and
 * later changes refill those same cells with other items instead of building new ones. A row
 * without an item is handed null and shows as empty. Init binds the rows and the scroll bar, so it
 * comes first; SetDataSource and AddItem then go through Refresh, which fills from item 0.
 */
#include "screens/ListView.h"

#include "screens/ScrollBar.h"

namespace {

// Sources are only asked for indices of 0 or more.
ListItem* ItemAt(DataSource* data, int index) { return data && index >= 0 ? data->Get(index) : nullptr; }

} // namespace

// Asking an empty cell to show hides it instead, so SetFilled has to come before Show.
void Cell::Show(bool show) { LayoutGroup::Show(filled && show); }

int RowSet::GetRowHeight() {
    Cell* cell = GetCell(0);
    return cell ? cell->GetHeight() : 0;
}

void RowSet::Layout(LayoutGroup* owner, DataSource* data, const std::wstring& image, Point start) {
    for (int i = 0; i < RowCount(); ++i) {
        Cell* cell = GetCell(i);
        if (!cell)
            continue;
        if (owner)
            owner->AddChild(cell);
        cell->SetData(ItemAt(data, i), image);
        cell->SetPosition(start);
        // SetData may change the cell's height, as WhosThereCell does from its background image,
        // so the height is read after it.
        start.y += cell->GetHeight();
    }
}

void RowSet::Refresh(DataSource* data, int /*ignored*/) { Fill(data, 0); }

void RowSet::Fill(DataSource* data, int first) {
    for (int i = 0; i < RowCount(); ++i)
        if (Cell* cell = GetCell(i))
            cell->Refresh(ItemAt(data, first + i));
}

void ListView::AddItem(ListItem* item) {
    if (!_dataSource)
        return;
    _dataSource->Add(item);
    Refresh();
    if (_scrollBar)
        _scrollBar->Scroll(1);
}

void ListView::SetDataSource(DataSource* data) {
    _dataSource = data;
    if (_scrollBar)
        _scrollBar->SetDataSource(data);
    Refresh();
}

ListItem* ListView::RowAt(int y) {
    const int rowHeight = _rowSet ? _rowSet->GetRowHeight() : 0;
    if (rowHeight <= 0)
        return nullptr;
    // With the list at y 100 and rows 20 high, y 145 gives row 2; a top index of 5 makes that item
    // 7.
    int index = (y - GetAbsolutePosition().y) / rowHeight;
    if (_scrollBar)
        index += _scrollBar->GetTopIndex();
    return ItemAt(_dataSource, index);
}

int ListView::GetRowWidth() {
    Cell* cell = _rowSet ? _rowSet->GetCell(0) : nullptr;
    return cell ? cell->GetWidth() : 0;
}

void ListView::Init(ScrollBar* scrollBar, RowSet* rowSet, DataSource* data, const std::wstring& image,
                    const Point& scrollBarPosition, int trackLength) {
    _scrollBar = scrollBar;
    _rowSet = rowSet;
    _dataSource = data;
    if (_dataSource)
        _dataSource->Update();
    if (_rowSet)
        _rowSet->Layout(this, _dataSource, image, Point(0, 0));
    if (_scrollBar) {
        const int rows = _rowSet ? _rowSet->RowCount() : 0;
        AddChild(_scrollBar);
        _scrollBar->Setup(rows, trackLength, _dataSource, scrollBarPosition);
        _scrollBar->SetRowFiller(_rowSet);
        // With 10 rows, 10 items leave the bar disabled and 11 enable it.
        _scrollBar->SetEnabled(_dataSource && _dataSource->Count() > rows);
    }
}

void ListView::Refresh() {
    if (!_dataSource)
        return;
    if (_rowSet)
        _rowSet->Refresh(_dataSource, 0);
    if (_scrollBar) {
        _scrollBar->SetEnabled(_dataSource->Count() > (_rowSet ? _rowSet->RowCount() : 0));
        _scrollBar->Recalculate();
    }
}
