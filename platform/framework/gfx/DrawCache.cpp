/*
 * Keeps one prepared surface under the key it was made from, and folds drawing calls into a
 * running hash and a bounding rectangle. After a miss in Find, the new copy goes to Keep, which
 * owns it from then on. The hash depends on the order of the calls as well as their values.
 */
#include "framework/gfx/DrawCache.h"

#include <SDL.h>

#include <algorithm>

namespace fw {

namespace {
bool g_enabled = true;
} // namespace

DrawCache::~DrawCache() { Drop(); }

SDL_Surface* DrawCache::Find(const DrawKey& key) const {
    // Switching caches off hides the kept surface without freeing it.
    return g_enabled && _surface && key == _key ? _surface : nullptr;
}

void DrawCache::Keep(const DrawKey& key, SDL_Surface* surface) {
    // Dropping first would free the very surface being kept, so only the key changes.
    if (surface == _surface) {
        _key = key;
        return;
    }
    Drop();
    _key = key;
    _surface = surface;
}

void DrawCache::Drop() {
    if (_surface)
        SDL_FreeSurface(_surface);
    _surface = nullptr;
}

void DrawCache::SetEnabled(bool on) { g_enabled = on; }
bool DrawCache::Enabled() { return g_enabled; }

void DrawRecord::Clear() {
    _hash = 0x9E3779B97F4A7C15ull;
    _bounds = Rectangle();
}

void DrawRecord::Mix(uint64_t v) {
    // splitmix64's finaliser over the running hash.
    uint64_t z = _hash ^ (v + 0x9E3779B97F4A7C15ull + (_hash << 6) + (_hash >> 2));
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    _hash = z ^ (z >> 31);
}

void DrawRecord::Note(Kind kind, uint64_t stamp, const Rectangle& source, const Rectangle& dest, int alpha,
                      int flags, uint32_t color) {
    // An empty destination touches no pixels and leaves hash and bounds alone.
    if (dest.w <= 0 || dest.h <= 0)
        return;
    Mix(static_cast<uint64_t>(kind));
    Mix(stamp);
    for (int v : {source.x, source.y, source.w, source.h, dest.x, dest.y, dest.w, dest.h, alpha, flags})
        Mix(static_cast<uint64_t>(static_cast<uint32_t>(v)));
    Mix(color);
    // The first rectangle replaces the empty bounds. A union with an empty one at (0, 0) would
    // stretch (50, 50, 10, 10) to (0, 0, 60, 60).
    _bounds = _bounds.w > 0 && _bounds.h > 0 ? Union(_bounds, dest) : dest;
}

Rectangle Intersection(const Rectangle& a, const Rectangle& b) {
    int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    if (x1 <= x0 || y1 <= y0)
        return Rectangle(x0, y0, 0, 0);
    return Rectangle(x0, y0, x1 - x0, y1 - y0);
}

Rectangle Union(const Rectangle& a, const Rectangle& b) {
    int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return Rectangle(x0, y0, x1 - x0, y1 - y0);
}

} // namespace fw
