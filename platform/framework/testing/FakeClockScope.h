#pragma once
#include "framework/core/Clock.h"

namespace fw::test {

// Installs a fake clock for the scope's life; the clock starts above 0 because the
// client treats 0 as "not yet".
class FakeClockScope {
public:
    explicit FakeClockScope(uint32_t start = 1000) : _clock(start) { fw::SetClock(&_clock); }
    ~FakeClockScope() {
        fw::SetClock(nullptr);
        GameTime::Unfreeze();
    }
    FakeClockScope(const FakeClockScope&) = delete;
    FakeClockScope& operator=(const FakeClockScope&) = delete;
    FakeClock& Clock() { return _clock; }
    void Advance(uint32_t ms) { _clock.Advance(ms); }
    uint32_t Now() { return _clock.Ticks(); }

private:
    FakeClock _clock;
};

} // namespace fw::test
