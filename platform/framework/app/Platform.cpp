/*
 * Answers questions about the desktop, the native window and the mouse. The desktop size is
 * measured once, while SDL video runs but no mode is set yet; as long as that has not succeeded,
 * callers get the fallback.
 */
#include "framework/app/Platform.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace {
Point g_desktop(0, 0);
bool g_desktopKnown = false;
Point g_fallback(800, 600);
} // namespace

namespace fw {

NativeWindow GetNativeWindow() {
    SDL_SysWMinfo info;
    // SDL_GetWMInfo requires the version to be filled in beforehand.
    SDL_VERSION(&info.version);
    if (SDL_GetVideoSurface() && SDL_GetWMInfo(&info) == 1) {
#if defined(SDL_VIDEO_DRIVER_X11)
        if (info.subsystem == SDL_SYSWM_X11 && info.info.x11.window)
            return static_cast<NativeWindow>(info.info.x11.window);
#endif
    }
    // Headless: any non-zero token will do, callers only pass it on.
    return 1;
}

void NoteDesktopSize() {
    // Once a surface exists SDL would report the game's own mode as the desktop, so a late
    // measurement is refused.
    if (g_desktopKnown || SDL_GetVideoSurface())
        return;
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    const SDL_VideoInfo* vi = SDL_GetVideoInfo();
    if (vi && vi->current_w > 0 && vi->current_h > 0) {
        g_desktop = Point(vi->current_w, vi->current_h);
        g_desktopKnown = true;
    }
}

Point GetDesktopSize() {
    NoteDesktopSize();
    if (g_desktopKnown)
        return g_desktop;
    return g_fallback;
}

void SetDesktopFallback(Point size) {
    // A size with a zero or negative side is ignored, and the previous fallback stays.
    if (size.x > 0 && size.y > 0)
        g_fallback = size;
}

Point GetMousePos() {
    int x = 0, y = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_GetMouseState(&x, &y);
    return Point(x, y);
}

Rectangle GetClientRect() { return Rectangle(0, 0, 800, 600); }

} // namespace fw

int GetScreenX() { return fw::GetDesktopSize().x; }
int GetScreenY() { return fw::GetDesktopSize().y; }
