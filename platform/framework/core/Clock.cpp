/*
 * Routes time reads and waits through one replaceable clock pointer, which starts at the
 * SDL-backed clock and returns to it when null is installed. Frame time sits on top: once sampled
 * it stays at that value until it is sampled again or released. The random numbers come from a
 * separate generator with a fixed starting seed, so a run repeats its sequence unless it is
 * reseeded.
 */
#include "framework/core/Clock.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <random>

namespace fw {
double ParseTimeScale(const char* text);
}

namespace {

// FW_TIME_SCALE (tests only): game milliseconds per real millisecond, 1 to 100; anything
// else, or nothing, is 1. It speeds every timer, delay and animation of the program alike.
double ReadTimeScale() { return fw::ParseTimeScale(std::getenv("FW_TIME_SCALE")); }

class SdlClock : public fw::Clock {
public:
    uint32_t Ticks() override {
        // SDL counts from its own initialisation; keep a steady source before that.
        uint64_t real;
        if (SDL_WasInit(SDL_INIT_TIMER)) {
            real = SDL_GetTicks();
        } else {
            using namespace std::chrono;
            // Set on the first call made before SDL's timer is up; the 1 added below keeps that
            // first reading from being 0.
            static const steady_clock::time_point start = steady_clock::now();
            real = static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now() - start).count()) + 1;
        }
        return _scale == 1.0 ? static_cast<uint32_t>(real) : static_cast<uint32_t>(real * _scale);
    }
    void Delay(uint32_t ms) override {
        // Divides where Ticks multiplies, so the two agree: at scale 10 a delay of 500 sleeps 50
        // real milliseconds, in which Ticks moves on by about 500.
        const uint32_t real = _scale == 1.0 ? ms : static_cast<uint32_t>(ms / _scale);
        if (SDL_WasInit(SDL_INIT_TIMER))
            SDL_Delay(real);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(real));
    }
    double Scale() const { return _scale; }

private:
    const double _scale = ReadTimeScale();
};

SdlClock g_sdlClock;
std::atomic<fw::Clock*> g_clock{&g_sdlClock};

std::mt19937& Generator() {
    static std::mt19937 gen(12345);
    return gen;
}

bool g_frozen = false;
unsigned g_frozenTime = 0;
bool g_pauseable = true;

} // namespace

namespace fw {

FakeClock::FakeClock(uint32_t start) : _now(start), _owner(std::this_thread::get_id()) {}

uint32_t FakeClock::Ticks() { return _now.load(); }

void FakeClock::Delay(uint32_t ms) {
    if (std::this_thread::get_id() == _owner) {
        _now += ms;
        return;
    }
    // The sum may wrap past 32 bits, so the loop tests the signed difference: from 0xFFFFFFF0 a
    // delay of 32 ends at 0x10, and the difference is still 32.
    const uint32_t end = _now.load() + ms;
    // A worker follows the frames; the real-time bound keeps a stalled test from hanging.
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (static_cast<int32_t>(end - _now.load()) > 0 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void FakeClock::Advance(uint32_t ms) { _now += ms; }
void FakeClock::Set(uint32_t now) { _now = now; }

uint32_t Ticks() { return g_clock.load()->Ticks(); }
void Delay(uint32_t ms) { g_clock.load()->Delay(ms); }
void SetClock(Clock* clock) { g_clock = clock ? clock : &g_sdlClock; }
Clock* GetClock() { return g_clock.load(); }
// Asks the SDL clock itself, so the answer stays the same while another clock is installed.
double TimeScale() { return g_sdlClock.Scale(); }

double ParseTimeScale(const char* text) {
    if (!text || !*text)
        return 1.0;
    char* end = nullptr;
    const double scale = std::strtod(text, &end);
    // The whole text must be a number: "10" gives 10, while "10x", "0.5" and "nan" give 1.
    return (*end == '\0' && scale >= 1.0 && scale <= 100.0) ? scale : 1.0;
}

// Clearing the top bit keeps the result within 0..RAND_MAXIMUM.
int Rand() { return static_cast<int>(Generator()() & 0x7fffffffu); }
void SeedRand(unsigned seed) { Generator().seed(seed); }

} // namespace fw

unsigned GameTime::Time() { return g_frozen ? g_frozenTime : fw::Ticks(); }
void GameTime::Sample() {
    // Reads the clock, not Time(), so sampling again while frozen moves the frame time on.
    g_frozenTime = fw::Ticks();
    g_frozen = true;
}
void GameTime::Unfreeze() { g_frozen = false; }
void GameTime::SetPauseable(bool pauseable) { g_pauseable = pauseable; }
bool GameTime::IsPauseable() { return g_pauseable; }
