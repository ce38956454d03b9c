#pragma once
// A frame-rate cap: Wait sleeps what is left of the frame time since the last Wait
// (nothing on the first call). On the fake clock the sleep moves the clock at once.

namespace fw {

class FrameCap {
public:
    explicit FrameCap(unsigned ms = 28) : _ms(ms) {}
    void Wait();
    unsigned LastFrameTicks() const { return _last; }

private:
    unsigned _ms;
    unsigned _last = 0;
};

} // namespace fw
