#pragma once
// A screen: a layout group with its own cast, one of which is on display at a time.

#include "framework/cast/Listeners.h"
#include "framework/core/Debug.h"
#include "screens/Layout.h"

#include <atomic>
#include <memory>
#include <string>

class Cast;
class ZVScreen;

// The screen on display, null when none. Read by the avatar loader's thread too.
extern std::atomic<ZVScreen*> CurrentScreen;

class Screen : public LayoutGroup, public Debug, public CueListener {
public:
    Screen();
    ~Screen() override;

    Cast* GetCast() override;
    virtual void Tick() {}
    virtual int GetScreenType() { return -1; }
    virtual void Activate(bool on);

protected:
    std::wstring _backgroundImage;
    std::unique_ptr<Cast> _cast;
};
