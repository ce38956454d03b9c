/*
 * Plain integer value types for positions, colours and areas, plus a list that owns the objects
 * its pointers refer to.
 */
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct Point {
    int x = 0;
    int y = 0;
    Point() = default;
    Point(int x_, int y_) : x(x_), y(y_) {}
    Point operator+(const Point& o) const { return {x + o.x, y + o.y}; }
    Point operator-(const Point& o) const { return {x - o.x, y - o.y}; }
    Point& operator+=(const Point& o) { x += o.x; y += o.y; return *this; }
    Point& operator-=(const Point& o) { x -= o.x; y -= o.y; return *this; }
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Point& o) const { return !(*this == o); }
};

struct Color {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    Color() = default;
    // Each component keeps only its low 8 bits: 256 becomes 0 and -1 becomes 255, so callers must
    // bring values into range first.
    Color(int r_, int g_, int b_, int a_ = 255)
        : r(static_cast<uint8_t>(r_)), g(static_cast<uint8_t>(g_)), b(static_cast<uint8_t>(b_)),
          a(static_cast<uint8_t>(a_)) {}
    bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color& o) const { return !(*this == o); }
};

struct Rectangle {
    int x = 0, y = 0, w = 0, h = 0;
    Rectangle() = default;
    Rectangle(int x_, int y_, int w_, int h_) : x(x_), y(y_), w(w_), h(h_) {}
    // The right and bottom edges lie outside: x = 10 with w = 5 covers 10 to 14. A width or height
    // of zero or less contains nothing.
    bool Contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

// Owns its pointers; grows past the room it was given.
template <typename T> class PointerVector {
public:
    PointerVector() = default;
    ~PointerVector() { EraseAll(); }
    // A copy would hold the same pointers, and both destructors would delete them.
    PointerVector(const PointerVector&) = delete;
    PointerVector& operator=(const PointerVector&) = delete;

    // Reserves room only; Size does not change.
    void Allocate(int n) { _items.reserve(n > 0 ? static_cast<size_t>(n) : 0); }
    // Takes ownership, so the item must come from new and be pushed once; a second entry would
    // delete it twice.
    void PushBack(T* item) { _items.push_back(item); }
    // An index out of range is ignored. Items after the erased one move down by one, so indices
    // held elsewhere shift.
    void Erase(int index) {
        if (index < 0 || static_cast<size_t>(index) >= _items.size())
            return;
        delete _items[static_cast<size_t>(index)];
        _items.erase(_items.begin() + index);
    }
    void EraseAll() {
        for (T* item : _items)
            delete item;
        _items.clear();
    }
    int Size() const { return static_cast<int>(_items.size()); }
    // Unlike Erase, this does not check the index. The list still owns the returned object.
    T* operator[](int index) const { return _items[static_cast<size_t>(index)]; }

private:
    std::vector<T*> _items;
};
