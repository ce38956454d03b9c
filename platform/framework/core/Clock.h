#pragma once
// The one time source. Production reads SDL's millisecond ticks; tests install a
// FakeClock, which fw::Delay on the main thread advances at once.

#include <atomic>
#include <cstdint>
#include <thread>

namespace fw {

class Clock {
public:
    virtual ~Clock() = default;
    virtual uint32_t Ticks() = 0;
    virtual void Delay(uint32_t ms) = 0;
};

class FakeClock : public Clock {
public:
    explicit FakeClock(uint32_t start = 1000);
    uint32_t Ticks() override;
    // On the thread that made the clock the time jumps ahead; on another thread the
    // call waits (bounded in real time) until the clock has passed the end.
    void Delay(uint32_t ms) override;
    void Advance(uint32_t ms);
    void Set(uint32_t now);

private:
    std::atomic<uint32_t> _now;
    std::thread::id _owner;
};

uint32_t Ticks();
void Delay(uint32_t ms);
// Installs a clock (nullptr: back to SDL's). The caller keeps ownership.
void SetClock(Clock* clock);
Clock* GetClock();
// The program clock's FW_TIME_SCALE setting (1 unless a test sets it).
double TimeScale();
// The setting's text to a scale: 1 to 100, else 1.
double ParseTimeScale(const char* text);

// One seedable generator for every random choice of the program.
int Rand();
void SeedRand(unsigned seed);
constexpr int RAND_MAXIMUM = 0x7fffffff;

} // namespace fw

class GameTime {
public:
    // Frozen within a frame once the frame loop samples it; otherwise the clock now.
    static unsigned Time();
    static void Sample();
    static void Unfreeze();
    static void SetPauseable(bool pauseable);
    static bool IsPauseable();
};
