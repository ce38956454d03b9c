#pragma once
// A region of a canvas, cut into a grid of equal frames (columns × rows); one frame is
// current. An image either owns its canvas or shares one that ImageResources keeps.

#include "framework/core/Debug.h"
#include "framework/core/Types.h"

class Canvas;
namespace fw {
class DrawCache;
}

class Image : public Debug {
public:
    // The image owns the canvas. The rectangle is clipped to the canvas; an empty one
    // means the whole canvas.
    Image(Canvas *canvas, const Rectangle &region, int columns = 1, int rows = 1);
    // ownsCanvas false: the canvas belongs to someone else and must outlive the image.
    Image(Canvas *canvas, const Rectangle &region, int columns, int rows, bool ownsCanvas);
    ~Image() override;
    Image(const Image &) = delete;
    Image &operator=(const Image &) = delete;

    Canvas *GetCanvas() const { return _canvas; }
    bool OwnsCanvas() const { return _owns; }
    const Rectangle &GetRegion() const { return _region; }

    // A grid of at least 1 × 1; the current frame is reset to (0, 0).
    void SetFrameGrid(int columns, int rows);
    int GetColumns() const { return _columns; }
    int GetRows() const { return _rows; }
    // Out of the grid: logged and ignored, the frame stays.
    bool SetFrame(int column, int row);
    int GetFrameColumn() const { return _column; }
    int GetFrameRow() const { return _row; }
    // The canvas rectangle of the current frame, or of any frame.
    Rectangle GetFrameRect() const { return FrameRect(_column, _row); }
    Rectangle FrameRect(int column, int row) const;

    // The size of one frame.
    int GetW() const { return _columns ? _region.w / _columns : 0; }
    int GetH() const { return _rows ? _region.h / _rows : 0; }

    // Draws the current frame; (x, y) is the top left of the frame as drawn (scaled). The
    // cache keeps a faded or scaled frame for the next draw (see Canvas::Blit).
    void Draw(Canvas *target, int x, int y, int alpha = 255, float scale = 1.0f, bool smooth = false,
              bool transparent = true, fw::DrawCache *cache = nullptr) const;
    // The current frame's pixel at (x, y) of the frame is not fully transparent.
    bool IsOpaqueAt(int x, int y) const;

private:
    Canvas *_canvas;
    Rectangle _region;
    int _columns = 1, _rows = 1;
    int _column = 0, _row = 0;
    bool _owns;
};
