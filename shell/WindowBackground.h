#pragma once
// The panel image of the side windows: it takes every click on it, and closes the boot
// window when it is sent to a state while shown (the boot window's delayed close).

#include "screens/Layout.h"

class WindowBackground : public Sprite {
public:
    WindowBackground();
    ~WindowBackground() override;
    // A click on the panel goes no further.
    bool MouseDown(int x, int y, int button) override;
    void DoState(int state) override;
};
