#pragma once
// List views: a fixed set of rows (cells) laid over a data source, optionally scrolled.
// The rows are a window onto the data; refilling hands each cell its item or null.

#include "framework/core/Debug.h"
#include "screens/DataSource.h"
#include "screens/Layout.h"

#include <string>

class ScrollBar;

// One row. An empty cell stays hidden whatever its group asks.
class Cell : public LayoutGroup {
public:
    void Show(bool show) override;
    virtual int GetHeight() { return height; }
    virtual int GetWidth() { return width; }
    // Creates and places the members, showing the item (or nothing).
    virtual void SetData(ListItem* item, const std::wstring& image) = 0;
    // Shows another item (or none) in the members already placed.
    virtual void Refresh(ListItem* item) = 0;
    virtual void SetFilled(bool on) { filled = on; }

    bool filled = false;
    int height = 10;
    int width = 10;
};

// The rows of a list, built once by the concrete set.
class RowSet : public LayoutGroup, public RowFiller {
public:
    virtual Cell* GetCell(int i) = 0;
    // Every row is taken to be as high as the first.
    virtual int GetRowHeight();
    // Hangs the cells in the owner (not in the set, so their presses reach the owner),
    // stacked downwards from start.
    virtual void Layout(LayoutGroup* owner, DataSource* data, const std::wstring& image, Point start);
    // Rows show items from 0.
    virtual void Refresh(DataSource* data, int ignored);
    virtual int RowCount() = 0;

    void Fill(DataSource* data, int first) override;
};

// Binds a data source, a row set and an optional scroll bar; none of them owned.
class ListView : public LayoutGroup, public Debug {
public:
    virtual void AddItem(ListItem* item);
    virtual void SetDataSource(DataSource* data);
    // The item in the row under screen row y; null below the last item.
    virtual ListItem* RowAt(int y);
    virtual int GetRowWidth();
    virtual void Init(ScrollBar* scrollBar, RowSet* rowSet, DataSource* data, const std::wstring& image,
                      const Point& scrollBarPosition, int trackLength);
    virtual void Refresh();
    virtual void Sort(int /*mode*/) {}

    DataSource* GetDataSource() const { return _dataSource; }
    ScrollBar* GetScrollBar() const { return _scrollBar; }
    RowSet* GetRowSet() const { return _rowSet; }

protected:
    DataSource* _dataSource = nullptr;
    ScrollBar* _scrollBar = nullptr;
    RowSet* _rowSet = nullptr;
};
