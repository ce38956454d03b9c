#include "shell/WindowBackground.h"

WindowBackground::WindowBackground() = default;
WindowBackground::~WindowBackground() = default;

bool WindowBackground::MouseDown(int /*x*/, int /*y*/, int /*button*/) { return true; }
// built with the side windows
void WindowBackground::DoState(int state) { Sprite::DoState(state); }
