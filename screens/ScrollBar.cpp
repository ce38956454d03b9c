/*
 * Turns clicks and drags on a scroll bar into the index of the first row shown. SetPositionCount
 * lays out one thumb offset for each possible top row, ScrollTo puts the thumb on one of them and
 * has the row filler fill from there, and NearestIndex goes the other way, from thumb to row. The
 * top row is not stored but read back from the thumb's place. SetImages has to come before Setup,
 * which measures the buttons to find the thumb's travel.
 */
#include "screens/ScrollBar.h"

#include "framework/app/Framework.h"
#include "framework/cast/AnimationManager.h"
#include "framework/cast/Cast.h"

#include <cstdlib>

bool ThumbButton::MouseDown(int x, int y, int button) { return _parent ? _parent->ChildNotify(x, y, button) : false; }

bool ScrollBar::ChildNotify(int x, int y, int /*button*/) {
    if (!_thumb.Contains(x, y))
        return false;
    if (Cast* cast = _thumb.GetCast())
        cast->SetInputCatcher(this);
    _dragging = true;
    // The cursor member follows the mouse; without one the press itself tells where it is.
    int cursorY = y;
    if (Framework* app = Framework::GetApp())
        if (CastMember* cursor = app->GetCursorMember())
            cursorY = cursor->GetY();
    // A press at 130 on a thumb at 120 gives 10, so a drag to 150 puts the thumb at 140 instead of
    // jumping its top to the mouse.
    _grabOffset = cursorY - _thumb.GetY();
    return true;
}

int ScrollBar::GetTopIndex() { return NearestIndex(_thumb.GetY()); }

void ScrollBar::Setup(int rowCount, int trackLength, DataSource* data, const Point& position) {
    _rowCount = rowCount;
    _trackLength = trackLength;
    _dataSource = data;
    SetPosition(position);

    AddButton(&_up, ID_UP, _upImage, this, Point(0, 0), 98);
    const int upH = _up.GetH();
    AddButton(&_thumb, ID_THUMB, _thumbImage, this, Point(0, upH), 97);
    const bool hasBottom = !_bottomImage.empty();
    if (!hasBottom) {
        AddButton(&_down, ID_DOWN, _downImage, this, Point(0, trackLength - upH), 98);
    } else {
        AddButton(&_bottom, ID_BOTTOM, _bottomImage, this, Point(0, trackLength - upH), 98);
        AddButton(&_down, ID_DOWN, _downImage, this, Point(0, trackLength - upH - _bottom.GetH()), 98);
    }
    if (!_backImage.empty())
        AddButton(&_back, ID_BACK, _backImage, this, Point(0, 0), 100);

    _back.SetPriority(100, false);
    _up.SetPriority(98, false);
    _down.SetPriority(98, false);
    _bottom.SetPriority(98, false);
    _thumb.SetPriority(97, false);

    // Worked out after the buttons are added, because it needs their heights. For a track of 200,
    // arrows of 16 and a thumb of 20 the travel is 148: the thumb's top runs from 16 to 164, and
    // its lower edge then meets the down button at 184.
    _travel = trackLength - _down.GetH() - upH - _thumb.GetH();
    if (hasBottom)
        _travel -= _bottom.GetH();

    Recalculate();
    Show(true);
}

bool ScrollBar::IsNearBottom() { return _thumb.GetY() - GetAbsolutePosition().y > 2 * (_trackLength / 3); }

void ScrollBar::Recalculate() {
    const int count = _dataSource ? _dataSource->Count() : 0;
    // 25 items in 10 rows give 16 positions, top rows 0 to 15, the last showing items 15 to 24; a
    // list that fits has just one.
    SetPositionCount(count > _rowCount ? count - _rowCount + 1 : 1);
    // The thumb keeps its place on the track, so the top row can change when the number of items
    // does.
    ScrollTo(NearestIndex(_thumb.GetY()));
}

void ScrollBar::Scroll(int mode) {
    if (_dragging)
        return;
    switch (mode) {
    case 0:
        ScrollTo(0);
        break;
    case 1:
        ScrollTo(GetTopIndex());
        break;
    case 2:
        ScrollTo(_positionCount - 1);
        break;
    default:
        break;
    }
}

void ScrollBar::Rebind(DataSource* data) {
    _dataSource = data;
    Recalculate();
    Scroll(1);
}

void ScrollBar::SetEnabled(bool enabled) {
    _thumb.SetEnabled(enabled);
    _up.SetEnabled(enabled);
    _down.SetEnabled(enabled);
}

void ScrollBar::SetImages(const std::wstring& up, const std::wstring& down, const std::wstring& bottom,
                          const std::wstring& thumb, const std::wstring& back) {
    _upImage = up;
    _downImage = down;
    _bottomImage = bottom;
    _thumbImage = thumb;
    _backImage = back;
}

void ScrollBar::ReleaseCatcher() {
    if (Cast* cast = GetCast())
        cast->SetInputCatcher(nullptr);
}

void ScrollBar::ButtonClicked(int id, int /*value*/) {
    if (id == ID_BACK) {
        Cast* cast = GetCast();
        AnimationManager* manager = cast ? cast->GetAnimationManager() : nullptr;
        if (!manager)
            return;
        id = manager->GetLastMouseY() <= _thumb.GetY() ? ID_UP : ID_DOWN;
    }
    switch (id) {
    case ID_UP: {
        ReleaseCatcher();
        const int i = GetTopIndex();
        if (i > 0)
            ScrollTo(i - 1);
        break;
    }
    case ID_DOWN: {
        ReleaseCatcher();
        const int i = GetTopIndex();
        if (i < _positionCount - 1)
            ScrollTo(i + 1);
        break;
    }
    case ID_BOTTOM:
        Scroll(2);
        break;
    default:
        break;
    }
}

void ScrollBar::MouseUp(int /*x*/, int /*y*/, int /*button*/) {
    _dragging = false;
    // A drag can leave the thumb between two positions; this snaps it to the nearest.
    ScrollTo(GetTopIndex());
}

void ScrollBar::MouseDrag(int /*x*/, int y, bool /*buttonDown*/) {
    if (!_dragging)
        return;
    const int top = y - _grabOffset;
    const int thumbH = _thumb.GetH();
    int thumbY = top;
    if (top < _up.GetY() + thumbH)
        thumbY = _up.GetY() + _up.GetH();
    else if (top + thumbH > _down.GetY())
        thumbY = _down.GetY() - thumbH;
    // The drag works in absolute positions, while SetPosition takes an offset within the bar.
    _thumb.SetPosition(Point(0, thumbY - GetAbsolutePosition().y));
    if (_rowFiller)
        _rowFiller->Fill(_dataSource, GetTopIndex());
}

int ScrollBar::NearestIndex(int y) const {
    y -= _absolutePosition.y;
    int best = 0;
    // A tie stays with the lower index: offsets 16 and 90 are both 37 away from 53, so index 0 is
    // kept.
    for (int i = 1; i < _positionCount; ++i)
        if (std::abs(_positions[i] - y) < std::abs(_positions[best] - y))
            best = i;
    return best;
}

void ScrollBar::ScrollTo(int index) {
    // The table always holds at least one entry.
    if (index >= _positionCount)
        index = _positionCount - 1;
    if (index < 0)
        index = 0;
    _thumb.SetPosition(Point(0, _positions[index]));
    if (_rowFiller)
        _rowFiller->Fill(_dataSource, index);
}

void ScrollBar::SetPositionCount(int count) {
    _positions.assign(count > 0 ? count + 1 : 1, 0);
    _positionCount = count;
    const int upH = _up.GetH();
    // A single position is handled apart, because count - 1 would divide by zero.
    if (count > 1) {
        int y = upH;
        for (int i = 0; i < count; ++i) {
            _positions[i] = y;
            y += _travel / (count - 1);
        }
        // Whole-pixel steps can fall short of the end: a travel of 148 over 16 positions steps by
        // 9 and reaches only 151, so the last entry is set to 164.
        _positions[count - 1] = upH + _travel;
    } else {
        _positions[0] = upH;
    }
}
