#pragma once
// The base of the round scripts: a script owned by the game logic, reading and writing the
// logic's members through its owner pointer. It carries the one thing every round script
// shares: ending early once the owner asks for it.

#include "framework/app/Script.h"
#include "framework/cast/Listeners.h"

class Application;
class CastMember;
class ZarnLogic;

class LogicSubScript : public Script,
                       public DialogAttachListener,
                       public KeyListener,
                       public RemoveListener,
                       public CueListener,
                       public ButtonListener {
public:
    LogicSubScript(ZarnLogic* owner, GameTime* time);
    ~LogicSubScript() override;

    // The framework's step, then the end request once its grace has run out.
    void DoScript(unsigned time) override;

    // Builds the script's cast, then enters its state 0 a millisecond later.
    virtual void Start();
    virtual void InitAnims() {}
    // The bonus round answers the last word of the question on display; null elsewhere.
    virtual CastMember* GetValue() { return nullptr; }
    virtual void PassAnswer() {}
    // The typed answer is waiting in the owner.
    virtual void VerifyAnswer() {}
    // The end request reached the script; one that cannot end yet clears _endHandled.
    virtual void EndAsap() {}

    // The owner asks the script to end as soon as it can; the request stays set.
    void RequestEnd() { _endRequested = true; }
    bool IsEndRequested() const { return _endRequested; }

protected:
    ZarnLogic* _owner;
    Application* _application;
    // Game time (ms) from which the end grace counts.
    int _endGraceStart = 0;
    // An end request acts only once more than this many ms have passed since _endGraceStart.
    int _endGrace = 0;
    bool _endRequested = false;
    bool _endHandled = false;
};
