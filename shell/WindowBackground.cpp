// The side windows' panel image.
#include "shell/WindowBackground.h"

#include "shell/ZarnMP.h"
#include "shell/ZarnMPScript.h"

// Draws the side panels' image, swallows clicks on it and, when given a nonzero state while
// visible, has the main script close the boot window before passing the state on.
WindowBackground::WindowBackground() = default;
WindowBackground::~WindowBackground() = default;

bool WindowBackground::MouseDown(int /*x*/, int /*y*/, int /*button*/) {
    return true;
}

void WindowBackground::DoState(int state) {
    if (IsVisible() && state != 0) {
        ZarnMP* app = TheApp();
        if (ZarnMPScript* script = app ? app->GetScript() : nullptr)
            script->CloseBootWindow();
    }
    CastMemberImage::DoState(state);
}
