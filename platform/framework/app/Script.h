#pragma once
// A script: integer states entered one per DoScript, on the game clock.

#include "framework/cast/StateSlot.h"
#include "framework/core/Clock.h"
#include "framework/core/Debug.h"

#include <SDL.h>

class Script : public Debug {
public:
    // Without a game time, "now" is the time given to DoScript.
    explicit Script(GameTime* time = nullptr);
    ~Script() override;

    // Enters the state whose change is due, at most one per call, then runs DoState.
    virtual void DoState(int state);
    virtual void DoScript(unsigned time);
    virtual int GetState() const;
    virtual int GetPrevState() const;
    // The pending state, or -1.
    virtual int GetNextState() const;
    // One pending change, the latest request wins; negative states are ignored.
    virtual void ChangeState(int state, int delayMs);
    virtual void ChangeState(int state);
    // (pending state, else current state) + 1.
    virtual void ChangeState();
    // While locked, requests are ignored.
    virtual void ChangeStateLock(bool locked);
    virtual void SameState(int delayMs);
    virtual void SameState();
    // The number only: no DoState, the pending change kept.
    virtual void SetState(int state);
    virtual void PositionCursor() {}
    virtual void UserActivity(int /*x*/, int /*y*/, unsigned /*time*/) {}
    virtual bool KeyDown(SDLKey key, SDLMod mod, wchar_t character, bool down);
    virtual bool KeyUp(SDLKey key, SDLMod mod, wchar_t character, bool down);
    virtual int LoadMenuResources(bool load);
    virtual void AdjustPauseTime(unsigned /*ms*/) {}
    virtual void SetSubScript(Script* sub) { _subScript = sub; }

    void SetGameTime(GameTime* time) { _gameTime = time; }
    GameTime* GetGameTime() const { return _gameTime; }

    // A step counter the scripts use freely.
    int _counter = 0;

protected:
    unsigned Now() const;
    fw::StateSlot _slot;
    GameTime* _gameTime = nullptr;
    Script* _subScript = nullptr;
    unsigned _lastTime = 0;
};
