#pragma once
// A drawing surface: an SDL surface that the canvas owns. Canvases the framework makes
// are 32-bit with per-pixel alpha, so text, shadows and images compose the same way
// whether a video mode is set or not.

#include "framework/core/Debug.h"
#include "framework/core/Types.h"

#include <cstdint>
#include <string>

struct SDL_Surface;

namespace fw {
class DrawCache;
class DrawRecord;
} // namespace fw

class Canvas : public Debug {
public:
    // Transparent, w × h (at least 1 × 1).
    Canvas(int w, int h);
    // Takes ownership of the surface (for example one from SDL_DisplayFormat).
    explicit Canvas(SDL_Surface *surface);
    // A canvas of w × h without pixels: every drawing call is noted on the record instead.
    Canvas(fw::DrawRecord *record, int w, int h);
    ~Canvas() override;
    Canvas(const Canvas &) = delete;
    Canvas &operator=(const Canvas &) = delete;

    // An image file through SDL_image, as a 32-bit alpha canvas; pixels of the colour key
    // (when given) become transparent. Null, with a log line, when it cannot be read.
    static Canvas *Load(const std::wstring &file, const Color *colorKey = nullptr);
    // The framework's pixel format: 32 bits, A8 R8 G8 B8.
    static SDL_Surface *NewSurface(int w, int h);
    // A copy of any surface in that format (the source is left alone). Null on failure.
    static SDL_Surface *ConvertSurface(SDL_Surface *source);

    SDL_Surface *GetSurface() const { return _surface; }
    // Hands the surface over; the canvas is empty afterwards.
    SDL_Surface *Release();
    int GetW() const;
    int GetH() const;
    bool HasAlpha() const;
    // Every pixel fully opaque (no alpha channel and no colour key, or an alpha channel
    // of 255 throughout). Looked at once per stamp.
    bool IsOpaque() const;
    // Changes whenever the pixels change through this canvas's own calls, and is never the
    // same for two canvases: what was made from a canvas stays right while its stamp does.
    uint64_t Stamp() const { return _stamp; }
    // For callers that write the pixels through GetSurface.
    void Touch();

    // Whole source at (x, y), with the source's own blending.
    void Blit(Canvas *source, int x, int y);
    // A region of the source at (x, y). alpha < 255 scales the source's alpha; opaque
    // ignores the source's alpha channel and copies its colours. On a target without an alpha
    // channel, an opaque source is blended by SDL with a per-surface alpha. The cache, when
    // given, keeps the faded or colours-only copy for the next call with the same key.
    void Blit(Canvas *source, const Rectangle &region, int x, int y, int alpha = 255, bool opaque = false,
              fw::DrawCache *cache = nullptr);
    // A region scaled into the rectangle dest (nearest pixel, or bilinear when smooth), in
    // integer arithmetic. The cache keeps the scaled picture.
    void BlitScaled(Canvas *source, const Rectangle &region, const Rectangle &dest, int alpha = 255,
                    bool smooth = false, bool opaque = false, fw::DrawCache *cache = nullptr);
    // Source-over composition of a 32-bit alpha source onto this canvas, keeping and
    // combining this canvas's own alpha (SDL 1.2's blit leaves the target's alpha as it was).
    void Compose(Canvas *source, const Rectangle &region, int x, int y, int alpha = 255);

    void Fill(const Color &color);
    void FillRect(const Rectangle &rect, const Color &color);
    // Every pixel transparent.
    void Clear();
    // The colour at a pixel (alpha 255 for surfaces without alpha); out of range: (0,0,0,0).
    Color GetPixel(int x, int y) const;
    bool SaveBMP(const std::string &path) const;

private:
    SDL_Surface *_surface = nullptr;
    fw::DrawRecord *_record = nullptr;
    int _recordW = 0, _recordH = 0;
    uint64_t _stamp;
    mutable uint64_t _opaqueStamp = 0;
    mutable bool _opaque = false;
};
