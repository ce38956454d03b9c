#pragma once
// Stand-ins for the operating system calls of the game: the desktop size, the game's
// native window, the mouse relative to the game window.

#include "framework/core/Types.h"

#include <cstdint>

namespace fw {

// An X11 window id when the video driver has one, else a token that is never 0.
using NativeWindow = uintptr_t;
NativeWindow GetNativeWindow();
// The desktop's size: the video driver's before a mode is set, else the fallback
// ([video] desktop of the framework's game configuration; 800 x 600 unless set).
Point GetDesktopSize();
// Call before the first video mode is set (the framework does).
void NoteDesktopSize();
void SetDesktopFallback(Point size);
// The mouse relative to the game window; the client rectangle is 800 x 600.
Point GetMousePos();
Rectangle GetClientRect();

} // namespace fw

int GetScreenX();
int GetScreenY();
