#include "screens/Screen.h"

#include "framework/cast/Cast.h"
#include "screens/ZVScreen.h"

std::atomic<ZVScreen*> CurrentScreen{nullptr};

Screen::Screen() {}

Screen::~Screen() {
    if (CurrentScreen.load() == static_cast<void*>(this))
        CurrentScreen = nullptr;
}

// built with the screens
Cast* Screen::GetCast() { return _cast.get(); }

void Screen::Activate(bool on) {
    ZVScreen* self = dynamic_cast<ZVScreen*>(this);
    if (on)
        CurrentScreen = self;
    else if (CurrentScreen.load() == self)
        CurrentScreen = nullptr;
}
