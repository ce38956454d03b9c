#pragma once
// Two helpers of the frame's drawing. A DrawCache keeps what one member drew last (a faded,
// scaled or colours-only copy of a source region) while its key stays the same. A DrawRecord
// stands in for the screen: a canvas made on a record draws nothing and notes each call, so
// the frame can tell which members look different from the last frame and where.

#include "framework/core/Types.h"

#include <cstdint>

struct SDL_Surface;

namespace fw {

// What a prepared copy was made from. The stamp names the source's pixels (see Canvas::Stamp).
struct DrawKey {
    uint64_t stamp = 0;
    Rectangle region;
    int w = 0, h = 0;
    int alpha = 0;
    int flags = 0;
    bool operator==(const DrawKey& o) const {
        return stamp == o.stamp && region.x == o.region.x && region.y == o.region.y && region.w == o.region.w &&
               region.h == o.region.h && w == o.w && h == o.h && alpha == o.alpha && flags == o.flags;
    }
};

class DrawCache {
public:
    DrawCache() = default;
    ~DrawCache();
    DrawCache(const DrawCache&) = delete;
    DrawCache& operator=(const DrawCache&) = delete;

    // The kept copy when it was made under that key; null otherwise or while caches are off.
    SDL_Surface* Find(const DrawKey& key) const;
    // Takes the surface, dropping the one kept before.
    void Keep(const DrawKey& key, SDL_Surface* surface);
    void Drop();

    // Off: nothing is found or kept (the tests' reference drawing). Main thread only.
    static void SetEnabled(bool on);
    static bool Enabled();

private:
    DrawKey _key;
    SDL_Surface* _surface = nullptr;
};

// The calls drawn on a recording canvas: a hash of everything that decides their pixels and
// the union of the rectangles they touch (in target coordinates, not clipped).
class DrawRecord {
public:
    enum Kind { BLIT = 1, SCALED, COMPOSE, FILL };
    DrawRecord() { Clear(); }
    void Clear();
    void Note(Kind kind, uint64_t stamp, const Rectangle& source, const Rectangle& dest, int alpha, int flags,
              uint32_t color);
    uint64_t Hash() const { return _hash; }
    const Rectangle& Bounds() const { return _bounds; }
    bool Empty() const { return _bounds.w <= 0 || _bounds.h <= 0; }

private:
    void Mix(uint64_t v);
    uint64_t _hash = 0;
    Rectangle _bounds;
};

// The rectangle both cover (w or h 0 when they do not meet), and the smallest covering both.
Rectangle Intersection(const Rectangle& a, const Rectangle& b);
Rectangle Union(const Rectangle& a, const Rectangle& b);

} // namespace fw
