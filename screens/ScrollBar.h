#pragma once
// The vertical scroller of a list view: it picks which item the first row shows, out of a
// table of thumb positions with one position per possible first item. While the thumb is
// dragged it catches the cast's mouse input.

#include "framework/cast/Listeners.h"
#include "screens/DataSource.h"
#include "screens/Layout.h"

#include <string>
#include <vector>

// A button whose presses climb to its group, so the bar can start a drag.
class ThumbButton : public Button {
public:
    bool MouseDown(int x, int y, int button) override;
};

class ScrollBar : public LayoutGroup, public InputCatcher {
public:
    static constexpr int ID_UP = 201;
    static constexpr int ID_BOTTOM = 202;
    static constexpr int ID_DOWN = 203;
    static constexpr int ID_BACK = 204;
    static constexpr int ID_THUMB = 205;

    // Starts a drag when the press lies on the thumb; other presses are not passed on.
    bool ChildNotify(int x, int y, int button) override;
    virtual void SetDataSource(DataSource* data) { _dataSource = data; }
    // The item the first row shows.
    virtual int GetTopIndex();
    virtual void Setup(int rowCount, int trackLength, DataSource* data, const Point& position);
    virtual bool IsNearBottom();
    // Rebuilds the position table for the current count and refills from the position
    // nearest to the thumb.
    virtual void Recalculate();
    // 0 top, 1 stay (and refill), 2 bottom; nothing while dragging.
    virtual void Scroll(int mode);
    virtual void Rebind(DataSource* data);
    virtual void SetEnabled(bool enabled);
    // Before Setup. Empty bottom or back: that button is not placed.
    virtual void SetImages(const std::wstring& up, const std::wstring& down, const std::wstring& bottom,
                           const std::wstring& thumb, const std::wstring& back);
    virtual void SetRowFiller(RowFiller* filler) { _rowFiller = filler; }

    void ButtonClicked(int id, int value) override;
    void MouseUp(int x, int y, int button) override;
    void MouseDrag(int x, int y, bool buttonDown) override;

    int NearestIndex(int y) const;
    void ScrollTo(int index);
    void SetPositionCount(int count);

    int GetPositionCount() const { return _positionCount; }
    int GetPositionAt(int i) const { return i >= 0 && i < _positionCount ? _positions[i] : 0; }
    int GetTravel() const { return _travel; }
    bool IsDragging() const { return _dragging; }
    Button& UpButton() { return _up; }
    Button& DownButton() { return _down; }
    Button& BottomButton() { return _bottom; }
    Button& BackButton() { return _back; }
    ThumbButton& Thumb() { return _thumb; }

private:
    void ReleaseCatcher();

    Button _back;
    Button _bottom;
    DataSource* _dataSource = nullptr;
    Button _down;
    ThumbButton _thumb;
    Button _up;
    RowFiller* _rowFiller = nullptr;
    int _grabOffset = 0;
    int _trackLength = 0;
    bool _dragging = false;
    int _rowCount = 0;
    int _positionCount = 0;
    int _travel = 0;
    std::vector<int> _positions = std::vector<int>(1, 0);
    std::wstring _backImage;
    std::wstring _bottomImage;
    std::wstring _downImage = L"img_scrolldown";
    std::wstring _upImage = L"img_scrollup";
    std::wstring _thumbImage = L"img_scrollthumb";
};
