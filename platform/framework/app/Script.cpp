/*
 * Runs integer states through a state slot. The ChangeState calls only file a request stamped with
 * the current time. A later DoScript takes the request once it is due and passes its number to
 * DoState.
 */
#include "framework/app/Script.h"

Script::Script(GameTime* time) : _gameTime(time) {}
Script::~Script() = default;

unsigned Script::Now() const { return GameTime::Time(); }

void Script::DoState(int) {}

void Script::DoScript(unsigned time) {
    _lastTime = time;
    const unsigned now = _gameTime ? GameTime::Time() : time;
    int entered = -1;
    // Taken once, not in a loop, so a change requested inside DoState waits for the next DoScript
    // even with a delay of 0.
    if (_slot.Take(now, entered))
        DoState(entered);
}

int Script::GetState() const { return _slot.State(); }
int Script::GetPrevState() const { return _slot.Prev(); }
int Script::GetNextState() const { return _slot.Next(); }
void Script::ChangeState(int state, int delayMs) { _slot.Request(state, delayMs, Now()); }
void Script::ChangeState(int state) { _slot.Request(state, 0, Now()); }
void Script::ChangeState() { _slot.RequestNext(Now()); }
void Script::ChangeStateLock(bool locked) { _slot.Lock(locked); }
// Requests the current number again, so DoState runs for it once more.
void Script::SameState(int delayMs) { ChangeState(GetState(), delayMs); }
void Script::SameState() { ChangeState(GetState()); }
void Script::SetState(int state) { _slot.Set(state); }
bool Script::KeyDown(SDLKey, SDLMod, wchar_t, bool) { return false; }
bool Script::KeyUp(SDLKey, SDLMod, wchar_t, bool) { return false; }
int Script::LoadMenuResources(bool) { return 0; }
