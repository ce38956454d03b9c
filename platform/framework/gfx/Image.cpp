/*
 * Treats a region of a canvas as a grid of equal frames and draws the current one. The region is
 * clipped to the canvas once, at construction, and frame rectangles are counted from its corner.
 * SetFrameGrid sets the grid and SetFrame the current frame, which Draw and IsOpaqueAt then use.
 */
#include "framework/gfx/Image.h"

#include "framework/gfx/Canvas.h"

#include <algorithm>
#include <cmath>

namespace {

Rectangle ClipToCanvas(const Canvas *canvas, const Rectangle &r) {
    int w = canvas ? canvas->GetW() : 0, h = canvas ? canvas->GetH() : 0;
    // An empty region stands for the whole canvas.
    if (r.w <= 0 || r.h <= 0)
        return Rectangle(0, 0, w, h);
    // Both edges are clamped, so (-10, 0, 30, 20) on a 100 x 50 canvas becomes (0, 0, 20, 20).
    int x0 = std::clamp(r.x, 0, w), y0 = std::clamp(r.y, 0, h);
    int x1 = std::clamp(r.x + r.w, 0, w), y1 = std::clamp(r.y + r.h, 0, h);
    return Rectangle(x0, y0, x1 - x0, y1 - y0);
}

} // namespace

Image::Image(Canvas *canvas, const Rectangle &region, int columns, int rows)
    : Image(canvas, region, columns, rows, true) {}

Image::Image(Canvas *canvas, const Rectangle &region, int columns, int rows, bool ownsCanvas)
    : _canvas(canvas), _region(ClipToCanvas(canvas, region)), _owns(ownsCanvas) {
    SetFrameGrid(columns, rows);
}

Image::~Image() {
    if (_owns)
        delete _canvas;
}

void Image::SetFrameGrid(int columns, int rows) {
    _columns = std::max(1, columns);
    _rows = std::max(1, rows);
    // The old frame might lie outside the new grid.
    _column = _row = 0;
}

bool Image::SetFrame(int column, int row) {
    if (column < 0 || row < 0 || column >= _columns || row >= _rows) {
        DebugVar(-1, L"Image %s: frame (%d, %d) is outside its %d x %d frames", GetName().c_str(), column,
                 row, _columns, _rows);
        return false;
    }
    _column = column;
    _row = row;
    return true;
}

Rectangle Image::FrameRect(int column, int row) const {
    int w = GetW(), h = GetH();
    // With the region at (10, 0) and 16 x 16 frames, frame (2, 1) starts at (42, 16).
    return Rectangle(_region.x + column * w, _region.y + row * h, w, h);
}

void Image::Draw(Canvas *target, int x, int y, int alpha, float scale, bool smooth, bool transparent,
                 fw::DrawCache *cache) const {
    if (!target || !_canvas)
        return;
    Rectangle frame = GetFrameRect();
    if (scale == 1.0f) {
        target->Blit(_canvas, frame, x, y, alpha, !transparent, cache);
        return;
    }
    if (scale <= 0.0f)
        return;
    // Halves round away from zero: 15 pixels at scale 0.5 give 8.
    int w = static_cast<int>(std::lround(frame.w * scale)),
        h = static_cast<int>(std::lround(frame.h * scale));
    target->BlitScaled(_canvas, frame, Rectangle(x, y, w, h), alpha, smooth, !transparent, cache);
}

bool Image::IsOpaqueAt(int x, int y) const {
    if (!_canvas || x < 0 || y < 0 || x >= GetW() || y >= GetH())
        return false;
    Rectangle f = GetFrameRect();
    // Coordinates count from the frame's corner, and even a faint pixel with alpha 1 counts as
    // opaque.
    return _canvas->GetPixel(f.x + x, f.y + y).a != 0;
}
