#pragma once
// The panel image of the side windows: it takes every click on it, and closes its window
// when it is sent away.

#include "screens/Layout.h"

class WindowBackground : public Sprite {
public:
    WindowBackground();
    ~WindowBackground() override;
    bool MouseDown(int x, int y, int button) override;
    void DoState(int state) override;
};
