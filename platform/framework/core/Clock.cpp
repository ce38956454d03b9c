#include "framework/core/Clock.h"

#include <SDL.h>

#include <chrono>
#include <random>

namespace {

class SdlClock : public fw::Clock {
public:
    uint32_t Ticks() override {
        // SDL counts from its own initialisation; keep a steady source before that.
        if (SDL_WasInit(SDL_INIT_TIMER))
            return SDL_GetTicks();
        using namespace std::chrono;
        static const steady_clock::time_point start = steady_clock::now();
        return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now() - start).count()) + 1;
    }
    void Delay(uint32_t ms) override {
        if (SDL_WasInit(SDL_INIT_TIMER))
            SDL_Delay(ms);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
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

int Rand() { return static_cast<int>(Generator()() & 0x7fffffffu); }
void SeedRand(unsigned seed) { Generator().seed(seed); }

} // namespace fw

unsigned GameTime::Time() { return g_frozen ? g_frozenTime : fw::Ticks(); }
void GameTime::Sample() {
    g_frozenTime = fw::Ticks();
    g_frozen = true;
}
void GameTime::Unfreeze() { g_frozen = false; }
void GameTime::SetPauseable(bool pauseable) { g_pauseable = pauseable; }
bool GameTime::IsPauseable() { return g_pauseable; }
