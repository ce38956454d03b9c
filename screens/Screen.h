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

    // Every widget added to the screen or its groups lands in this cast.
    Cast* GetCast() override;
    virtual void Tick() {}
    virtual int GetScreenType() { return -1; }
    // On: this screen becomes current and its cast is drawn. Off: only the current screen
    // stops being current.
    virtual void Activate(bool on);

protected:
    std::wstring _backgroundImage;
    std::unique_ptr<Cast> _cast;
};
