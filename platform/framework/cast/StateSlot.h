#pragma once
// The one-slot state machine that scripts and cast members share.
// A request records "enter s at now + delay" and replaces any pending one; the owner
// takes at most one due change per call to Take; negative states are ignored.

#include <cstdint>

namespace fw {

class StateSlot {
public:
    void Request(int state, int delayMs, unsigned now) {
        if (state < 0 || _locked)
            return;
        _pending = true;
        _pendingState = state;
        _due = now + static_cast<unsigned>(delayMs > 0 ? delayMs : 0);
    }
    // (pending state if one is pending, else the current state) + 1.
    void RequestNext(unsigned now) { Request((_pending ? _pendingState : _state) + 1, 0, now); }
    // The due change, if any: the old state becomes the previous one and the slot clears.
    bool Take(unsigned now, int& entered) {
        if (!_pending || static_cast<int32_t>(now - _due) < 0)
            return false;
        _prev = _state;
        _state = _pendingState;
        _pending = false;
        entered = _state;
        return true;
    }
    void Set(int state) { _state = state; }
    void Cancel() { _pending = false; }
    void Lock(bool locked) { _locked = locked; }

    int State() const { return _state; }
    int Prev() const { return _prev; }
    // The pending state, or -1.
    int Next() const { return _pending ? _pendingState : -1; }
    bool Pending() const { return _pending; }
    unsigned Due() const { return _due; }

private:
    int _state = -1;
    int _prev = -1;
    bool _pending = false;
    int _pendingState = -1;
    unsigned _due = 0;
    bool _locked = false;
};

} // namespace fw
