/*
 * Draws pictures, scaled pictures and filled rectangles onto an SDL surface or, on a canvas built
 * over a record, only notes the calls. Blit and BlitScaled clip the source region, then choose by
 * pixel format, opacity and alpha between a direct SDL blit, a one-pass fade, a prepared copy and
 * Compose, which works out a new alpha for ARGB targets. Prepared copies can stay in a DrawCache
 * under the source's stamp, so the drawing methods call Touch when they change pixels, and code
 * that writes to the surface directly must do the same. A canvas frees its surface unless Release
 * has taken it back.
 */
#include "framework/gfx/Canvas.h"

#include "framework/gfx/DrawCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// Pixels as 32-bit values, alpha in the top byte, then red, green and blue. The shifts by 24, 16
// and 8 throughout the pixel loops depend on this layout.
constexpr Uint32 RMASK = 0x00FF0000, GMASK = 0x0000FF00, BMASK = 0x000000FF, AMASK = 0xFF000000;

bool IsArgb32(const SDL_Surface *s) {
    const SDL_PixelFormat *f = s->format;
    return f->BitsPerPixel == 32 && f->Rmask == RMASK && f->Gmask == GMASK && f->Bmask == BMASK &&
           f->Amask == AMASK;
}

// The intersection of a region with the surface's bounds.
Rectangle ClipRegion(const SDL_Surface *s, const Rectangle &r) {
    // A region at x = -5 with w = 20 on a surface 10 wide becomes x = 0, w = 10. An empty result
    // is zero in both sizes, so callers test w alone.
    int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
    int x1 = std::min(s->w, r.x + r.w), y1 = std::min(s->h, r.y + r.h);
    if (x1 <= x0 || y1 <= y0)
        return Rectangle(0, 0, 0, 0);
    return Rectangle(x0, y0, x1 - x0, y1 - y0);
}

// Holds the pixels for direct access within a scope. SDL must not blit a locked surface, so the
// scope has to end before the surface is blitted.
struct Lock {
    SDL_Surface *s;
    explicit Lock(SDL_Surface *surface) : s(surface) {
        if (SDL_MUSTLOCK(s))
            SDL_LockSurface(s);
    }
    ~Lock() {
        if (SDL_MUSTLOCK(s))
            SDL_UnlockSurface(s);
    }
};

// The pitch counts bytes and can exceed four times the width, so the row offset is added to a byte
// pointer. The surface must have 32 bits per pixel.
inline Uint32 *Row(SDL_Surface *s, int y) {
    return reinterpret_cast<Uint32 *>(static_cast<Uint8 *>(s->pixels) + y * s->pitch);
}

// A region of any surface as a new ARGB surface; its alpha scaled by alpha/255, or forced
// opaque. Surfaces without an alpha channel count as opaque (colour keys respected).
// The region's pixels onto out's corner as they are, alpha channel included: the source's
// own blending is off for the copy and put back after it.
void CopyUnblended(SDL_Surface *src, const Rectangle &region, SDL_Surface *out) {
    SDL_Rect sr{static_cast<Sint16>(region.x), static_cast<Sint16>(region.y), static_cast<Uint16>(region.w),
                static_cast<Uint16>(region.h)};
    // Saved first, because SDL_SetAlpha changes these very flags. The source is altered during the
    // copy, so no other thread may draw from it meanwhile.
    Uint32 flags = src->flags & (SDL_SRCALPHA | SDL_RLEACCEL);
    Uint8 surfaceAlpha = src->format->alpha;
    SDL_SetAlpha(src, 0, 255);
    SDL_BlitSurface(src, &sr, out, nullptr);
    SDL_SetAlpha(src, flags, surfaceAlpha);
}

// Expects a region already clipped to the source. The caller frees the result, which is null when
// no surface could be made.
SDL_Surface *ExtractRegion(SDL_Surface *src, const Rectangle &region, int alpha, bool opaque) {
    SDL_Surface *out = Canvas::NewSurface(region.w, region.h);
    if (!out)
        return nullptr;
    bool hasAlpha = src->format->Amask != 0;
    if (!hasAlpha)
        SDL_FillRect(out, nullptr, 0); // keyed pixels stay transparent
    CopyUnblended(src, region, out);
    Lock lock(out);
    for (int y = 0; y < out->h; ++y) {
        Uint32 *p = Row(out, y);
        for (int x = 0; x < out->w; ++x) {
            // For a source with a colour key, skipped pixels still hold the 0 of the fill and
            // copied ones do not, so zero or non-zero alpha tells them apart.
            Uint32 a = (p[x] >> 24) & 0xFF;
            if (opaque || (!hasAlpha && !(src->flags & SDL_SRCCOLORKEY)))
                a = 255;
            else if (!hasAlpha)
                a = a ? 255 : 0;
            // Rounds down: a pixel alpha of 200 at alpha 128 gives 25600 / 255 = 100.
            a = a * static_cast<Uint32>(alpha) / 255;
            p[x] = (p[x] & 0x00FFFFFF) | (a << 24);
        }
    }
    return out;
}

// SDL takes the size from the source and ignores the one in dr; it also clips to the target's clip
// rectangle.
void BlitWhole(SDL_Surface *src, SDL_Surface *dst, int x, int y) {
    SDL_Rect dr{static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
    SDL_BlitSurface(src, nullptr, dst, &dr);
}

// Stamps are never reused, so a cache never takes a new canvas for a freed one at the same
// address. Avatars are made on a worker thread.
std::atomic<uint64_t> g_stamps{0};
// The first stamp is 1, which leaves 0 free for the record of a fill, where there is no source.
uint64_t NextStamp() { return ++g_stamps; }

// The part of the target a call may write: its clip rectangle.
Rectangle ClipOf(const SDL_Surface *s) {
    return Rectangle(s->clip_rect.x, s->clip_rect.y, s->clip_rect.w, s->clip_rect.h);
}

// 32 bits without an alpha channel: SDL blends such a surface with its per-surface alpha.
SDL_Surface *NewColourSurface(int w, int h) {
    return SDL_CreateRGBSurface(SDL_SWSURFACE, std::max(1, w), std::max(1, h), 32, RMASK, GMASK, BMASK, 0);
}

// The colours of a region, without its alpha.
SDL_Surface *CopyColours(SDL_Surface *src, const Rectangle &region) {
    SDL_Surface *out = NewColourSurface(region.w, region.h);
    if (!out)
        return nullptr;
    CopyUnblended(src, region, out);
    return out;
}

bool IsRgb32(const SDL_Surface *s) {
    const SDL_PixelFormat *f = s->format;
    return f->BitsPerPixel == 32 && f->Rmask == RMASK && f->Gmask == GMASK && f->Bmask == BMASK && f->Amask == 0;
}

// A region of an ARGB source blended onto a 32-bit target without alpha, each pixel's alpha
// scaled by alpha / 255, in one pass and without a copy: SDL's own per-pixel blend.
void FadeOnto(SDL_Surface *src, const Rectangle &r, SDL_Surface *dst, int x, int y, int alpha) {
    // Raw pixel writes get no clipping from SDL, so the target area is cut to the clip rectangle
    // and the surface here.
    const Rectangle to = fw::Intersection(Rectangle(x, y, r.w, r.h),
                                          fw::Intersection(ClipOf(dst), Rectangle(0, 0, dst->w, dst->h)));
    if (to.w <= 0 || to.h <= 0)
        return;
    Lock l1(src), l2(dst);
    for (int row = 0; row < to.h; ++row) {
        // What was clipped off the target's left and top is skipped in the source too: with x = -3
        // and r.x = 10, to.x is 0 and reading starts at column 13.
        const Uint32 *in = Row(src, r.y + to.y - y + row) + (r.x + to.x - x);
        Uint32 *out = Row(dst, to.y + row) + to.x;
        for (int i = 0; i < to.w; ++i) {
            Uint32 s = in[i];
            const Uint32 a = (s >> 24) * static_cast<Uint32>(alpha) / 255;
            if (a == 0)
                continue;
            Uint32 d = out[i];
            // The blend below divides by 256, so at full alpha it would turn 255 over 0 into 254;
            // copying keeps the colour exact. The target's top byte is kept in either case.
            if (a == 255) {
                out[i] = (s & 0x00FFFFFF) | (d & 0xFF000000);
                continue;
            }
            const Uint32 dalpha = d & 0xFF000000;
            // Red and blue are blended together in one word, with eight free bits above each for
            // the product; green follows by itself. A negative difference wraps around as unsigned
            // and the mask removes the excess. For one channel, 200 over 100 at a = 128 gives 100
            // + (100 * 128 >> 8) = 150.
            Uint32 s1 = s & 0xFF00FF, d1 = d & 0xFF00FF;
            d1 = (d1 + ((s1 - d1) * a >> 8)) & 0xFF00FF;
            s &= 0xFF00;
            d &= 0xFF00;
            d = (d + ((s - d) * a >> 8)) & 0xFF00;
            out[i] = d1 | d | dalpha;
        }
    }
}

// Combined as bits in the cache key, so copies of one region prepared in different ways are kept
// apart.
enum PrepFlags { PREP_OPAQUE = 1, PREP_COLOURS = 2, PREP_SMOOTH = 4, PREP_SCALED = 8 };

// A prepared copy from the cache, or made now. Answers whether the caller frees it.
template <class Make>
SDL_Surface *Prepared(fw::DrawCache *cache, const fw::DrawKey &key, bool &owned, Make &&make) {
    // A kept surface belongs to the cache and must not be freed by the caller. The key has to
    // cover everything that make's result depends on, or a wrong picture is found later. If make
    // fails, the answer is null and nothing is owned.
    owned = false;
    if (cache)
        if (SDL_Surface *kept = cache->Find(key))
            return kept;
    SDL_Surface *made = make();
    if (made && cache && fw::DrawCache::Enabled())
        cache->Keep(key, made);
    else
        owned = made != nullptr;
    return made;
}

// The scaling's arithmetic: destination pixel (u, v) of a w × h target samples source point
// ((u + 1/2) · sw / w - 1/2, likewise for v), in 16.16 fixed point.
void ScaleArgb(SDL_Surface *from, int sw, int sh, const Rectangle &dest, const Rectangle &area, SDL_Surface *to,
               bool smooth) {
    for (int y = 0; y < area.h; ++y) {
        Uint32 *out = Row(to, y);
        // Counted from the top of dest, even when area starts lower: dest.y = 10 and area.y = 14
        // begin at v = 4. A clipped part thus samples the same points as the whole picture would.
        const int64_t v = area.y - dest.y + y;
        if (!smooth) {
            // Doubling both sides keeps the half pixel in whole numbers. From 4 rows to 2, v = 0
            // gives 4 / 4 = 1 and v = 1 gives 12 / 4 = 3.
            const int py = static_cast<int>(std::min<int64_t>((2 * v + 1) * sh / (2 * int64_t{dest.h}), sh - 1));
            const Uint32 *in = Row(from, std::max(0, py));
            for (int x = 0; x < area.w; ++x) {
                const int64_t u = area.x - dest.x + x;
                const int px = static_cast<int>(std::min<int64_t>((2 * u + 1) * sw / (2 * int64_t{dest.w}), sw - 1));
                out[x] = in[std::max(0, px)];
            }
            continue;
        }
        // From 2 rows to 4, v = 1 gives 49152 - 32768 = 16384: row 0 and a quarter of the way to
        // row 1. v = 0 gives -16384, which the clamps turn into row 0 with no share of row 1, so
        // the edge row repeats.
        const int64_t fy = ((2 * v + 1) * sh * 65536) / (2 * int64_t{dest.h}) - 32768;
        const int y0 = static_cast<int>(std::clamp<int64_t>(fy >> 16, 0, sh - 1));
        const int y1 = std::min(y0 + 1, sh - 1);
        const uint64_t ty = static_cast<uint64_t>(std::clamp<int64_t>(fy - (int64_t{y0} << 16), 0, 65536));
        const Uint32 *r0 = Row(from, y0), *r1 = Row(from, y1);
        for (int x = 0; x < area.w; ++x) {
            const int64_t u = area.x - dest.x + x;
            const int64_t fx = ((2 * u + 1) * sw * 65536) / (2 * int64_t{dest.w}) - 32768;
            const int x0 = static_cast<int>(std::clamp<int64_t>(fx >> 16, 0, sw - 1));
            const int x1 = std::min(x0 + 1, sw - 1);
            const uint64_t tx = static_cast<uint64_t>(std::clamp<int64_t>(fx - (int64_t{x0} << 16), 0, 65536));
            const Uint32 c[4] = {r0[x0], r0[x1], r1[x0], r1[x1]};
            // The four weights add up to 2^32. Times alpha and colour, each at most 255, the sums
            // stay below 2^48 and fit in 64 bits.
            const uint64_t w[4] = {(65536 - tx) * (65536 - ty), tx * (65536 - ty), (65536 - tx) * ty, tx * ty};
            // Weighted by alpha, so transparent neighbours do not darken the edges.
            uint64_t acc[3] = {0, 0, 0}, aSum = 0;
            for (int i = 0; i < 4; ++i) {
                const uint64_t a = ((c[i] >> 24) & 0xFF) * w[i];
                aSum += a;
                acc[0] += ((c[i] >> 16) & 0xFF) * a;
                acc[1] += ((c[i] >> 8) & 0xFF) * a;
                acc[2] += (c[i] & 0xFF) * a;
            }
            // All four neighbours are fully transparent; there is no colour to compute, and the
            // division below would be by zero.
            if (aSum == 0) {
                out[x] = 0;
                continue;
            }
            // Colours are divided by the summed alpha, alpha by 2^32, both rounded to nearest.
            // Halfway between opaque red and a transparent pixel, red stays 255 and alpha becomes
            // 128.
            auto ch = [&](uint64_t v) { return static_cast<Uint32>(std::min<uint64_t>((v + aSum / 2) / aSum, 255)); };
            const Uint32 a = static_cast<Uint32>(std::min<uint64_t>((aSum + (uint64_t{1} << 31)) >> 32, 255));
            out[x] = (a << 24) | (ch(acc[0]) << 16) | (ch(acc[1]) << 8) | ch(acc[2]);
        }
    }
}

} // namespace

// Starts out fully transparent. Sizes below 1 are raised to 1, so a canvas made with 0 by 0
// reports 1 by 1.
SDL_Surface *Canvas::NewSurface(int w, int h) {
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE | SDL_SRCALPHA, std::max(1, w), std::max(1, h), 32,
                                          RMASK, GMASK, BMASK, AMASK);
    if (s)
        SDL_FillRect(s, nullptr, 0);
    return s;
}

// The source stays with the caller. A colour key becomes transparency in the alpha channel, and
// the result blends by its pixels' alpha when SDL draws it.
SDL_Surface *Canvas::ConvertSurface(SDL_Surface *source) {
    if (!source)
        return nullptr;
    SDL_Surface *out = ExtractRegion(source, Rectangle(0, 0, source->w, source->h), 255, false);
    if (out)
        SDL_SetAlpha(out, SDL_SRCALPHA, 255);
    return out;
}

Canvas::Canvas(int w, int h) : _surface(NewSurface(w, h)), _stamp(NextStamp()) {}

// Takes over the surface and frees it in the destructor.
Canvas::Canvas(SDL_Surface *surface) : _surface(surface), _stamp(NextStamp()) {}

// The record is not freed here and must outlive the canvas. With no surface, the size given is
// what GetW and GetH answer.
Canvas::Canvas(fw::DrawRecord *record, int w, int h)
    : _record(record), _recordW(w), _recordH(h), _stamp(NextStamp()) {}

// A new stamp puts cached copies of the old pixels out of reach and makes the stored answer of
// IsOpaque stale.
void Canvas::Touch() { _stamp = NextStamp(); }

bool Canvas::IsOpaque() const {
    if (!_surface)
        return false;
    if (_surface->format->Amask == 0)
        return !(_surface->flags & SDL_SRCCOLORKEY);
    // The scan reads every pixel in the worst case, so its answer is kept for as long as the stamp
    // stands.
    if (_opaqueStamp == _stamp)
        return _opaque;
    // Alpha formats other than ARGB are not scanned and count as not opaque, which sends callers
    // down the blending paths.
    bool opaque = IsArgb32(_surface);
    if (opaque) {
        Lock lock(_surface);
        for (int y = 0; y < _surface->h && opaque; ++y) {
            const Uint32 *p = Row(_surface, y);
            for (int x = 0; x < _surface->w; ++x)
                if ((p[x] >> 24) != 0xFF) {
                    opaque = false;
                    break;
                }
        }
    }
    _opaqueStamp = _stamp;
    _opaque = opaque;
    return opaque;
}

Canvas::~Canvas() {
    if (_surface)
        SDL_FreeSurface(_surface);
}

// The caller now owns the surface. The canvas is left without one, so drawing on it or from it
// does nothing.
SDL_Surface *Canvas::Release() {
    SDL_Surface *s = _surface;
    _surface = nullptr;
    return s;
}

// The caller owns the returned canvas. Failures are logged and give null.
Canvas *Canvas::Load(const std::wstring &file, const Color *colorKey) {
    std::string path = Debug::WS2S(file);
    SDL_Surface *raw = IMG_Load(path.c_str());
    if (!raw) {
        Debug::DebugVar(-1, L"Canvas: cannot load image %s: %S", file.c_str(), IMG_GetError());
        return nullptr;
    }
    SDL_Surface *s = ConvertSurface(raw);
    SDL_FreeSurface(raw);
    if (!s) {
        Debug::DebugVar(-1, L"Canvas: cannot convert image %s", file.c_str());
        return nullptr;
    }
    if (colorKey) {
        Lock lock(s);
        // The comparison leaves out the pixel's alpha. A match is cleared whole, colour included,
        // to transparent black.
        Uint32 key =
            (static_cast<Uint32>(colorKey->r) << 16) | (static_cast<Uint32>(colorKey->g) << 8) | colorKey->b;
        for (int y = 0; y < s->h; ++y) {
            Uint32 *p = Row(s, y);
            for (int x = 0; x < s->w; ++x)
                if ((p[x] & 0x00FFFFFF) == key)
                    p[x] = 0;
        }
    }
    Canvas *c = new Canvas(s);
    c->SetName(file);
    return c;
}

int Canvas::GetW() const {
    return _surface ? _surface->w : _recordW;
}
int Canvas::GetH() const {
    return _surface ? _surface->h : _recordH;
}
bool Canvas::HasAlpha() const {
    return _surface && _surface->format->Amask != 0;
}

void Canvas::Blit(Canvas *source, int x, int y) {
    if (!source || !source->_surface || (!_surface && !_record))
        return;
    Blit(source, Rectangle(0, 0, source->GetW(), source->GetH()), x, y);
}

// The order of the cases matters: each later one relies on the earlier having returned. An ARGB
// target with an alpha source goes to Compose; full alpha without opaque goes straight to SDL;
// what remains is a copy without blending or a fade.
void Canvas::Blit(Canvas *source, const Rectangle &region, int x, int y, int alpha, bool opaque,
                  fw::DrawCache *cache) {
    if (!source || !source->_surface || (!_surface && !_record) || alpha <= 0)
        return;
    SDL_Surface *src = source->_surface;
    Rectangle r = ClipRegion(src, region);
    if (r.w == 0)
        return;
    // Cutting the region's left or top moves the target by the same amount: a region starting at
    // -5 and drawn at 20 really starts at 25.
    x += r.x - region.x;
    y += r.y - region.y;
    alpha = std::min(alpha, 255);
    if (_record) {
        // Noted with the clipped region and before Touch, so a recording canvas keeps its stamp.
        _record->Note(fw::DrawRecord::BLIT, source->Stamp(), r, Rectangle(x, y, r.w, r.h), alpha, opaque ? 1 : 0, 0);
        return;
    }
    Touch();
    if (!opaque && IsArgb32(_surface) && source->HasAlpha()) {
        // SDL would leave this canvas's alpha as it was; compose instead.
        Compose(source, r, x, y, alpha);
        return;
    }
    if (alpha >= 255 && !opaque) {
        // The common case stays a plain SDL blit.
        SDL_Rect sr{static_cast<Sint16>(r.x), static_cast<Sint16>(r.y), static_cast<Uint16>(r.w),
                    static_cast<Uint16>(r.h)};
        SDL_Rect dr{static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
        SDL_BlitSurface(src, &sr, _surface, &dr);
        return;
    }
    bool owned = false;
    if (_surface->format->Amask == 0 && opaque && alpha >= 255) {
        // The colours copied straight, without the source's blending.
        SDL_Rect sr{static_cast<Sint16>(r.x), static_cast<Sint16>(r.y), static_cast<Uint16>(r.w),
                    static_cast<Uint16>(r.h)};
        SDL_Rect dr{static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
        Uint32 flags = src->flags & (SDL_SRCALPHA | SDL_RLEACCEL);
        Uint8 surfaceAlpha = src->format->alpha;
        // With blending off, SDL copies the colours even where the source is transparent. The
        // source's settings are restored afterwards because other draws use the same surface.
        SDL_SetAlpha(src, 0, 255);
        SDL_BlitSurface(src, &sr, _surface, &dr);
        SDL_SetAlpha(src, flags, surfaceAlpha);
        return;
    }
    if (_surface->format->Amask == 0 && (opaque || source->IsOpaque())) {
        // Colours only, kept whatever the alpha: SDL blends them with the per-surface alpha.
        fw::DrawKey key{source->Stamp(), r, r.w, r.h, -1, PREP_COLOURS};
        SDL_Surface *colours = Prepared(cache, key, owned, [&] { return CopyColours(src, r); });
        if (!colours)
            return;
        // Set at every use, since a cached surface still carries the alpha of its last draw.
        SDL_SetAlpha(colours, alpha >= 255 ? 0 : SDL_SRCALPHA, static_cast<Uint8>(alpha));
        BlitWhole(colours, _surface, x, y);
        if (owned)
            SDL_FreeSurface(colours);
        return;
    }
    if (!opaque && IsRgb32(_surface) && IsArgb32(src)) {
        FadeOnto(src, r, _surface, x, y, alpha);
        return;
    }
    // Here the alpha is worked into the pixels, so it has to be part of the key.
    fw::DrawKey key{source->Stamp(), r, r.w, r.h, alpha, opaque ? PREP_OPAQUE : 0};
    SDL_Surface *tmp = Prepared(cache, key, owned, [&] {
        SDL_Surface *made = ExtractRegion(src, r, alpha, opaque);
        // Nothing is left to blend, so SDL is told to copy the pixels outright.
        if (made && opaque && alpha >= 255)
            SDL_SetAlpha(made, 0, 255);
        return made;
    });
    if (!tmp)
        return;
    BlitWhole(tmp, _surface, x, y);
    if (owned)
        SDL_FreeSurface(tmp);
}

void Canvas::BlitScaled(Canvas *source, const Rectangle &region, const Rectangle &dest, int alpha,
                        bool smooth, bool opaque, fw::DrawCache *cache) {
    if (!source || !source->_surface || (!_surface && !_record) || alpha <= 0 || dest.w <= 0 || dest.h <= 0)
        return;
    // Equal sizes need no sampling, so Blit takes over with its own clipping and cheaper paths.
    if (dest.w == region.w && dest.h == region.h) {
        Blit(source, region, dest.x, dest.y, alpha, opaque, cache);
        return;
    }
    // Unlike in Blit, dest stays as given when the region is clipped: the part inside the source
    // fills all of it.
    Rectangle r = ClipRegion(source->_surface, region);
    if (r.w == 0)
        return;
    alpha = std::min(alpha, 255);
    if (_record) {
        _record->Note(fw::DrawRecord::SCALED, source->Stamp(), r, dest, alpha,
                      (opaque ? PREP_OPAQUE : 0) | (smooth ? PREP_SMOOTH : 0), 0);
        return;
    }
    // Only the part of the target that can change is computed, unless the whole picture is
    // kept for the next frames.
    Rectangle visible = fw::Intersection(ClipRegion(_surface, dest), ClipOf(_surface));
    if (visible.w <= 0 || visible.h <= 0)
        return;
    // Comes after the visibility test, so a draw that falls wholly outside leaves the stamp, and
    // the copies made under it, valid.
    Touch();
    const bool compose = !opaque && IsArgb32(_surface);
    const bool colours = !compose && _surface->format->Amask == 0 && (opaque || source->IsOpaque());
    // The whole picture is computed for keeping only if it is at most about twice the visible
    // part. For 200 by 100, a visible 80 by 100 gives 20000 <= 20096 and is kept; 79 by 100 gives
    // 19896 and is not. The 4096 lets pictures up to 64 by 64 pass whenever some part shows.
    const bool whole = cache && !compose && fw::DrawCache::Enabled() &&
                       int64_t{dest.w} * dest.h <= 2 * int64_t{visible.w} * visible.h + 4096;
    const Rectangle area = whole ? dest : visible;
    const int flags = PREP_SCALED | (opaque ? PREP_OPAQUE : 0) | (smooth ? PREP_SMOOTH : 0) | (colours ? PREP_COLOURS : 0);
    // The area is not in the key. That holds because a partial picture gets no cache below, so a
    // kept one covers all of dest.
    fw::DrawKey key{source->Stamp(), r, dest.w, dest.h, colours ? -1 : alpha, flags};
    bool owned = false;
    SDL_Surface *scaled = Prepared(whole ? cache : nullptr, key, owned, [&]() -> SDL_Surface * {
        // When only colours are kept, alpha is left out here and applied at the blit, so one
        // scaled copy serves each alpha.
        SDL_Surface *from = ExtractRegion(source->_surface, r, colours ? 255 : alpha, opaque);
        SDL_Surface *to = colours ? NewColourSurface(area.w, area.h) : NewSurface(area.w, area.h);
        if (from && to) {
            // The locks end with this block, before either surface is freed or blitted.
            Lock l1(from), l2(to);
            ScaleArgb(from, r.w, r.h, dest, area, to, smooth);
        }
        if (from)
            SDL_FreeSurface(from);
        if (!from && to) {
            SDL_FreeSurface(to);
            to = nullptr;
        }
        if (to && !colours && opaque && alpha >= 255)
            SDL_SetAlpha(to, 0, 255);
        return to;
    });
    if (!scaled)
        return;
    if (compose) {
        // The wrapper only lends the surface to Compose. Without Release its destructor would free
        // the surface, and the code at the end would free it again. The alpha is already in the
        // pixels, so none is passed on.
        Canvas wrapped(scaled);
        Compose(&wrapped, Rectangle(0, 0, area.w, area.h), area.x, area.y);
        wrapped.Release();
    } else {
        if (colours)
            SDL_SetAlpha(scaled, alpha >= 255 ? 0 : SDL_SRCALPHA, static_cast<Uint8>(alpha));
        BlitWhole(scaled, _surface, area.x, area.y);
    }
    if (owned)
        SDL_FreeSurface(scaled);
}

void Canvas::Compose(Canvas *source, const Rectangle &region, int x, int y, int alpha) {
    if (!source || !source->_surface || (!_surface && !_record) || alpha <= 0)
        return;
    // Blit calls back here only for an ARGB target without a record, so the two cannot send a call
    // back and forth for ever.
    if (_record || !IsArgb32(_surface)) {
        Blit(source, region, x, y, alpha);
        return;
    }
    Rectangle r = ClipRegion(source->_surface, region);
    if (r.w == 0)
        return;
    // Reading from a copy also lets a canvas be composed onto itself: the pixels read are those
    // from before the first write.
    SDL_Surface *src = ExtractRegion(source->_surface, r, std::min(alpha, 255), false);
    if (!src)
        return;
    x += r.x - region.x;
    y += r.y - region.y;
    Touch();
    const Rectangle clip = fw::Intersection(ClipOf(_surface), Rectangle(0, 0, _surface->w, _surface->h));
    {
        Lock l1(src), l2(_surface);
        for (int sy = 0; sy < src->h; ++sy) {
            int dy = y + sy;
            if (dy < clip.y || dy >= clip.y + clip.h)
                continue;
            const Uint32 *in = Row(src, sy);
            Uint32 *out = Row(_surface, dy);
            for (int sx = 0; sx < src->w; ++sx) {
                int dx = x + sx;
                if (dx < clip.x || dx >= clip.x + clip.w)
                    continue;
                Uint32 s = in[sx], d = out[dx];
                Uint32 sa = s >> 24;
                if (sa == 0)
                    continue;
                Uint32 da = d >> 24;
                // Over an empty pixel the source is taken whole, alpha included, since there is
                // nothing beneath to mix with.
                if (sa == 255 || da == 0) {
                    out[dx] = s;
                    continue;
                }
                // Porter-Duff "over" with straight alpha.
                double as = sa / 255.0, ad = da / 255.0;
                // Not zero, as sa is at least 1 here, so mix can divide by it. With both alphas
                // 128 the result is about 0.752, stored as 192; a channel of 255 over 0 becomes
                // 170.
                double ao = as + ad * (1 - as);
                auto mix = [&](int shift) {
                    double cs = (s >> shift) & 0xFF, cd = (d >> shift) & 0xFF;
                    return static_cast<Uint32>(
                        std::clamp((cs * as + cd * ad * (1 - as)) / ao + 0.5, 0.0, 255.0));
                };
                Uint32 a = static_cast<Uint32>(std::clamp(ao * 255.0 + 0.5, 0.0, 255.0));
                out[dx] = (a << 24) | (mix(16) << 16) | (mix(8) << 8) | mix(0);
            }
        }
    }
    SDL_FreeSurface(src);
}

void Canvas::Fill(const Color &color) {
    FillRect(Rectangle(0, 0, GetW(), GetH()), color);
}

void Canvas::FillRect(const Rectangle &rect, const Color &color) {
    if (_record) {
        // The colour is packed with red in the top byte and alpha in the lowest, unlike the pixels
        // of a surface.
        _record->Note(fw::DrawRecord::FILL, 0, Rectangle(), Rectangle(rect.x, rect.y, std::max(0, rect.w), std::max(0, rect.h)),
                      255, 0, (static_cast<uint32_t>(color.r) << 24) | (color.g << 16) | (color.b << 8) | color.a);
        return;
    }
    if (!_surface)
        return;
    Touch();
    // Negative sizes become 0 first; cast directly to 16 bits, -1 would be 65535.
    SDL_Rect r{static_cast<Sint16>(rect.x), static_cast<Sint16>(rect.y),
               static_cast<Uint16>(std::max(0, rect.w)), static_cast<Uint16>(std::max(0, rect.h))};
    // Overwrites without blending: a half-transparent colour replaces what was there, alpha
    // included. A surface without an alpha channel drops the alpha.
    SDL_FillRect(_surface, &r, SDL_MapRGBA(_surface->format, color.r, color.g, color.b, color.a));
}

// The value 0 is transparent black with an alpha channel and plain black without one.
void Canvas::Clear() {
    if (_record)
        FillRect(Rectangle(0, 0, GetW(), GetH()), Color(0, 0, 0, 0));
    else if (_surface) {
        Touch();
        SDL_FillRect(_surface, nullptr, 0);
    }
}

// Reads any pixel format, palettes included, through SDL_GetRGBA. Positions outside, or a canvas
// without a surface, give transparent black, so that answer alone does not prove a pixel was read.
Color Canvas::GetPixel(int x, int y) const {
    if (!_surface || x < 0 || y < 0 || x >= _surface->w || y >= _surface->h)
        return Color(0, 0, 0, 0);
    Lock lock(_surface);
    const SDL_PixelFormat *f = _surface->format;
    const Uint8 *p =
        static_cast<const Uint8 *>(_surface->pixels) + y * _surface->pitch + x * f->BytesPerPixel;
    Uint32 v = 0;
    switch (f->BytesPerPixel) {
    case 1:
        v = *p;
        break;
    case 2:
        v = *reinterpret_cast<const Uint16 *>(p);
        break;
    case 3:
        // Three-byte pixels have no integer type of their own, so the value is put together in the
        // machine's byte order, as SDL's masks expect.
        v = SDL_BYTEORDER == SDL_LIL_ENDIAN ? (p[0] | (p[1] << 8) | (p[2] << 16))
                                            : ((p[0] << 16) | (p[1] << 8) | p[2]);
        break;
    default:
        v = *reinterpret_cast<const Uint32 *>(p);
        break;
    }
    Uint8 r, g, b, a;
    SDL_GetRGBA(v, const_cast<SDL_PixelFormat *>(f), &r, &g, &b, &a);
    if (f->Amask == 0)
        a = 255;
    return Color(r, g, b, a);
}

// False for a recording canvas, which has no pixels to save, as well as for a failed write.
bool Canvas::SaveBMP(const std::string &path) const {
    return _surface && SDL_SaveBMP(_surface, path.c_str()) == 0;
}
