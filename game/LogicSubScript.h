#pragma once
// The base of the round scripts: a script owned by the game logic, reading and writing the
// logic's members through its owner pointer.

#include "framework/app/Script.h"
#include "framework/cast/Listeners.h"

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

    // Builds the script's cast and enters its state 0.
    virtual void Start();
    // The bonus round answers the last word of the question on display; null elsewhere.
    virtual CastMember* GetValue() { return nullptr; }
    virtual void PassAnswer() {}
    // The typed answer is submitted.
    virtual void SubmitAnswer() {}
    // A practice player's script ends as soon as it can.
    virtual void EndAsap() {}

protected:
    ZarnLogic* _owner;
};
