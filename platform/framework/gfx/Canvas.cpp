#include "framework/gfx/Canvas.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr Uint32 RMASK = 0x00FF0000, GMASK = 0x0000FF00, BMASK = 0x000000FF, AMASK = 0xFF000000;

bool IsArgb32(const SDL_Surface *s) {
    const SDL_PixelFormat *f = s->format;
    return f->BitsPerPixel == 32 && f->Rmask == RMASK && f->Gmask == GMASK && f->Bmask == BMASK &&
           f->Amask == AMASK;
}

// The intersection of a region with the surface's bounds.
Rectangle ClipRegion(const SDL_Surface *s, const Rectangle &r) {
    int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
    int x1 = std::min(s->w, r.x + r.w), y1 = std::min(s->h, r.y + r.h);
    if (x1 <= x0 || y1 <= y0)
        return Rectangle(0, 0, 0, 0);
    return Rectangle(x0, y0, x1 - x0, y1 - y0);
}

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

inline Uint32 *Row(SDL_Surface *s, int y) {
    return reinterpret_cast<Uint32 *>(static_cast<Uint8 *>(s->pixels) + y * s->pitch);
}

// A region of any surface as a new ARGB surface; its alpha scaled by alpha/255, or forced
// opaque. Surfaces without an alpha channel count as opaque (colour keys respected).
SDL_Surface *ExtractRegion(SDL_Surface *src, const Rectangle &region, int alpha, bool opaque) {
    SDL_Surface *out = Canvas::NewSurface(region.w, region.h);
    if (!out)
        return nullptr;
    SDL_Rect sr{static_cast<Sint16>(region.x), static_cast<Sint16>(region.y), static_cast<Uint16>(region.w),
                static_cast<Uint16>(region.h)};
    Uint32 flags = src->flags & (SDL_SRCALPHA | SDL_RLEACCEL);
    Uint8 surfaceAlpha = src->format->alpha;
    bool hasAlpha = src->format->Amask != 0;
    // Copy the pixels as they are, alpha channel included.
    SDL_SetAlpha(src, 0, 255);
    if (!hasAlpha)
        SDL_FillRect(out, nullptr, 0); // keyed pixels stay transparent
    SDL_BlitSurface(src, &sr, out, nullptr);
    SDL_SetAlpha(src, flags, surfaceAlpha);
    Lock lock(out);
    for (int y = 0; y < out->h; ++y) {
        Uint32 *p = Row(out, y);
        for (int x = 0; x < out->w; ++x) {
            Uint32 a = (p[x] >> 24) & 0xFF;
            if (opaque || (!hasAlpha && !(src->flags & SDL_SRCCOLORKEY)))
                a = 255;
            else if (!hasAlpha)
                a = a ? 255 : 0;
            a = a * static_cast<Uint32>(alpha) / 255;
            p[x] = (p[x] & 0x00FFFFFF) | (a << 24);
        }
    }
    return out;
}

void BlitWhole(SDL_Surface *src, SDL_Surface *dst, int x, int y) {
    SDL_Rect dr{static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
    SDL_BlitSurface(src, nullptr, dst, &dr);
}

} // namespace

SDL_Surface *Canvas::NewSurface(int w, int h) {
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE | SDL_SRCALPHA, std::max(1, w), std::max(1, h), 32,
                                          RMASK, GMASK, BMASK, AMASK);
    if (s)
        SDL_FillRect(s, nullptr, 0);
    return s;
}

SDL_Surface *Canvas::ConvertSurface(SDL_Surface *source) {
    if (!source)
        return nullptr;
    SDL_Surface *out = ExtractRegion(source, Rectangle(0, 0, source->w, source->h), 255, false);
    if (out)
        SDL_SetAlpha(out, SDL_SRCALPHA, 255);
    return out;
}

Canvas::Canvas(int w, int h) : _surface(NewSurface(w, h)) {}

Canvas::Canvas(SDL_Surface *surface) : _surface(surface) {}

Canvas::~Canvas() {
    if (_surface)
        SDL_FreeSurface(_surface);
}

SDL_Surface *Canvas::Release() {
    SDL_Surface *s = _surface;
    _surface = nullptr;
    return s;
}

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
    return _surface ? _surface->w : 0;
}
int Canvas::GetH() const {
    return _surface ? _surface->h : 0;
}
bool Canvas::HasAlpha() const {
    return _surface && _surface->format->Amask != 0;
}

void Canvas::Blit(Canvas *source, int x, int y) {
    if (!source || !source->_surface || !_surface)
        return;
    Blit(source, Rectangle(0, 0, source->GetW(), source->GetH()), x, y);
}

void Canvas::Blit(Canvas *source, const Rectangle &region, int x, int y, int alpha, bool opaque) {
    if (!source || !source->_surface || !_surface || alpha <= 0)
        return;
    SDL_Surface *src = source->_surface;
    Rectangle r = ClipRegion(src, region);
    if (r.w == 0)
        return;
    x += r.x - region.x;
    y += r.y - region.y;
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
    SDL_Surface *tmp = ExtractRegion(src, r, std::min(alpha, 255), opaque);
    if (!tmp)
        return;
    if (opaque && alpha >= 255)
        SDL_SetAlpha(tmp, 0, 255);
    BlitWhole(tmp, _surface, x, y);
    SDL_FreeSurface(tmp);
}

void Canvas::BlitScaled(Canvas *source, const Rectangle &region, const Rectangle &dest, int alpha,
                        bool smooth, bool opaque) {
    if (!source || !source->_surface || !_surface || alpha <= 0 || dest.w <= 0 || dest.h <= 0)
        return;
    if (dest.w == region.w && dest.h == region.h) {
        Blit(source, region, dest.x, dest.y, alpha, opaque);
        return;
    }
    Rectangle r = ClipRegion(source->_surface, region);
    if (r.w == 0)
        return;
    // Only the part of the target that lands on this canvas is computed.
    Rectangle visible = ClipRegion(_surface, dest);
    if (visible.w == 0)
        return;
    SDL_Surface *from = ExtractRegion(source->_surface, r, std::min(alpha, 255), opaque);
    SDL_Surface *to = NewSurface(visible.w, visible.h);
    if (!from || !to) {
        if (from)
            SDL_FreeSurface(from);
        if (to)
            SDL_FreeSurface(to);
        return;
    }
    {
        Lock l1(from), l2(to);
        const double sx = static_cast<double>(r.w) / dest.w, sy = static_cast<double>(r.h) / dest.h;
        for (int y = 0; y < visible.h; ++y) {
            Uint32 *out = Row(to, y);
            double fy = (visible.y - dest.y + y + 0.5) * sy - 0.5;
            for (int x = 0; x < visible.w; ++x) {
                double fx = (visible.x - dest.x + x + 0.5) * sx - 0.5;
                if (!smooth) {
                    int px = std::clamp(static_cast<int>(std::floor(fx + 0.5)), 0, r.w - 1);
                    int py = std::clamp(static_cast<int>(std::floor(fy + 0.5)), 0, r.h - 1);
                    out[x] = Row(from, py)[px];
                    continue;
                }
                int x0 = std::clamp(static_cast<int>(std::floor(fx)), 0, r.w - 1);
                int y0 = std::clamp(static_cast<int>(std::floor(fy)), 0, r.h - 1);
                int x1 = std::min(x0 + 1, r.w - 1), y1 = std::min(y0 + 1, r.h - 1);
                double tx = std::clamp(fx - x0, 0.0, 1.0), ty = std::clamp(fy - y0, 0.0, 1.0);
                Uint32 c[4] = {Row(from, y0)[x0], Row(from, y0)[x1], Row(from, y1)[x0], Row(from, y1)[x1]};
                double w[4] = {(1 - tx) * (1 - ty), tx * (1 - ty), (1 - tx) * ty, tx * ty};
                // Weighted by alpha, so transparent neighbours do not darken the edges.
                double acc[3] = {0, 0, 0}, aSum = 0;
                for (int i = 0; i < 4; ++i) {
                    double a = ((c[i] >> 24) & 0xFF) * w[i];
                    aSum += a;
                    acc[0] += ((c[i] >> 16) & 0xFF) * a;
                    acc[1] += ((c[i] >> 8) & 0xFF) * a;
                    acc[2] += (c[i] & 0xFF) * a;
                }
                if (aSum <= 0) {
                    out[x] = 0;
                    continue;
                }
                auto ch = [&](double v) {
                    return static_cast<Uint32>(std::clamp(v / aSum + 0.5, 0.0, 255.0));
                };
                Uint32 a = static_cast<Uint32>(std::clamp(aSum + 0.5, 0.0, 255.0));
                out[x] = (a << 24) | (ch(acc[0]) << 16) | (ch(acc[1]) << 8) | ch(acc[2]);
            }
        }
    }
    SDL_FreeSurface(from);
    if (!opaque && IsArgb32(_surface)) {
        Canvas scaled(to);
        Compose(&scaled, Rectangle(0, 0, visible.w, visible.h), visible.x, visible.y);
        return;
    }
    if (opaque && alpha >= 255)
        SDL_SetAlpha(to, 0, 255);
    BlitWhole(to, _surface, visible.x, visible.y);
    SDL_FreeSurface(to);
}

void Canvas::Compose(Canvas *source, const Rectangle &region, int x, int y, int alpha) {
    if (!source || !source->_surface || !_surface || alpha <= 0)
        return;
    if (!IsArgb32(_surface)) {
        Blit(source, region, x, y, alpha);
        return;
    }
    Rectangle r = ClipRegion(source->_surface, region);
    if (r.w == 0)
        return;
    SDL_Surface *src = ExtractRegion(source->_surface, r, std::min(alpha, 255), false);
    if (!src)
        return;
    x += r.x - region.x;
    y += r.y - region.y;
    {
        Lock l1(src), l2(_surface);
        for (int sy = 0; sy < src->h; ++sy) {
            int dy = y + sy;
            if (dy < 0 || dy >= _surface->h)
                continue;
            const Uint32 *in = Row(src, sy);
            Uint32 *out = Row(_surface, dy);
            for (int sx = 0; sx < src->w; ++sx) {
                int dx = x + sx;
                if (dx < 0 || dx >= _surface->w)
                    continue;
                Uint32 s = in[sx], d = out[dx];
                Uint32 sa = s >> 24;
                if (sa == 0)
                    continue;
                Uint32 da = d >> 24;
                if (sa == 255 || da == 0) {
                    out[dx] = s;
                    continue;
                }
                // Porter-Duff "over" with straight alpha.
                double as = sa / 255.0, ad = da / 255.0;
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
    if (!_surface)
        return;
    SDL_Rect r{static_cast<Sint16>(rect.x), static_cast<Sint16>(rect.y),
               static_cast<Uint16>(std::max(0, rect.w)), static_cast<Uint16>(std::max(0, rect.h))};
    SDL_FillRect(_surface, &r, SDL_MapRGBA(_surface->format, color.r, color.g, color.b, color.a));
}

void Canvas::Clear() {
    if (_surface)
        SDL_FillRect(_surface, nullptr, 0);
}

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

bool Canvas::SaveBMP(const std::string &path) const {
    return _surface && SDL_SaveBMP(_surface, path.c_str()) == 0;
}
