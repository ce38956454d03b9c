#pragma once
// The application's animation manager: the current cast, the screen fade, input routing
// to the cast, and drawing. One exists at a time (the last one made is the instance).
//
// A frame draws only what changed: every member is first drawn on a record (no pixels), and
// where its record differs from the last frame's (place, source pixels, alpha, scale, frame,
// text, order, shown or not), its old and new rectangles are drawn again, clipped, from the
// background up, and only those go to the display. The whole screen is drawn when most of it
// changed, while the screen is faded and the frame after, after a cast or mode change and
// when asked to (RepaintAll: an expose, a return from another window).

#include "framework/cast/Listeners.h"
#include "framework/core/Types.h"

#include <SDL.h>

#include <functional>
#include <memory>
#include <vector>

class AppScript;
class Canvas;
class Cast;
class CastMember;
class GameTime;

class AnimationManager {
public:
    // screen: the surface drawn on (not owned); null: an 800 x 600 canvas of its own.
    explicit AnimationManager(SDL_Surface* screen = nullptr);
    ~AnimationManager();
    AnimationManager(const AnimationManager&) = delete;
    AnimationManager& operator=(const AnimationManager&) = delete;

    // The last manager made and not yet destroyed.
    static AnimationManager* Instance();
    // False once that manager is deleted (a cast may outlive its manager at shut-down).
    static bool Exists(const AnimationManager* manager);

    // The current cast: the only one updated and drawn. Null: the manager's own cast.
    Cast* GetCast() const { return _cast; }
    void SetCast(Cast* cast);
    Cast* GetDefaultCast() const { return _defaultCast.get(); }
    GameTime* GetGameTime() const;
    // The script whose DoScript runs each frame; it starts in state 8.
    void SetScript(AppScript* script);
    AppScript* GetScript() const { return _script; }

    bool IsFullScreen() const { return _fullScreen; }
    void SetFullScreenFlag(bool on) { _fullScreen = on; }
    // Full screen -> windowed; windowed -> the preferred mode (full screen only when preferred).
    void SetScreenModeNow();
    void SetPreferFullScreen(bool on) { _preferFullScreen = on; }
    // The next frame draws and sends the whole screen.
    void RepaintAll(bool unused = true);
    // Drawn again with the next frame, beside what changed.
    void AddDirtyRect(const Rectangle& rect);

    // The screen from black to full; Cue (nullptr, 1, 0) at the end.
    void FadeIn(unsigned ms, CueListener* listener = nullptr, bool unused = false);
    // To a level 0 (black) .. 255 (full) over ms; Cue (nullptr, 1, 0) at the end.
    void FadeTo(int level, unsigned ms, CueListener* listener = nullptr);
    // Members with a lower priority number stay above the dimming.
    void SetFadePriority(int priority) { _fadePriority = priority; }
    int GetFadePriority() const { return _fadePriority; }
    int GetFadeLevel() const { return _fadeLevel; }
    bool IsFading() const { return _fadeActive; }
    Canvas* GetFadeCanvas() const { return _fadeCanvas.get(); }
    // The alpha a cast takes when it comes on screen: full. The screen fade is laid over the
    // frame when it is drawn, so a cast made current while the screen is dimmed would keep
    // that dimness for good if it took the fade level as its own alpha.
    int GetMasterAlpha() const { return 255; }
    int GetLastMouseX() const { return _mouseX; }
    int GetLastMouseY() const { return _mouseY; }

    // The software cursor member (drawn over every cast, follows the mouse).
    void SetCursorMember(CastMember* cursor) { _cursor = cursor; }
    CastMember* GetCursorMember() const { return _cursor; }

    // A frame's parts, in the order the frame loop calls them.
    // Input: keys to the script, then the open dialog, then the focused text input; mouse
    // to the input catcher or the member on top. Listener calls are queued.
    void HandleEvent(const SDL_Event& event);
    // Delivers the listener calls input caused, after hit testing.
    void DeliverQueued();
    // Queues a listener call (a handler may then delete the member that reported).
    void Post(std::function<void()> call);
    void UpdateAnimations(unsigned now);
    void UpdateFade(unsigned now);
    void Draw();
    // Draws to the screen and flips it.
    void Flip();

    Canvas* GetScreenCanvas() const { return _screen.get(); }
    SDL_Surface* GetScreenSurface() const;
    void SetScreenSurface(SDL_Surface* screen);

    // Frames drawn (tests and benchmarks).
    unsigned long FrameCount() const { return _frames; }
    // The current frame drawn in full onto the target (a surface of the screen's format), by
    // the same drawing code with no kept drawings and no partial drawing: what the screen must
    // show. Tests only; it leaves the frame's state alone.
    void DrawReference(Canvas* target);
    // What the last frame drew and handed to the display: the whole screen, or some rectangles
    // (none when nothing changed).
    bool LastFrameFull() const { return _lastFull; }
    // Called at the end of every frame's drawing, before the frame goes on (tests).
    void SetDrawObserver(std::function<void()> observer) { _drawObserver = std::move(observer); }
    const std::vector<Rectangle>& LastFrameRects() const { return _updated; }

private:
    void RouteKey(const SDL_KeyboardEvent& key);
    void RouteMouseDown(int x, int y, int button);
    void RouteMouseUp(int x, int y, int button);
    void RouteMouseMove(int x, int y, bool buttonDown);

    // One drawn thing of a frame: a member (null for the background) with its record.
    struct Shown {
        CastMember* member;
        uint64_t serial;
        int alpha;
        Rectangle bounds;
        uint64_t look;
    };
    // Every member the frame draws, in drawing order, drawn on a record.
    void Survey(Cast* cast, std::vector<Shown>& out);
    // The rectangles to draw again; false when the whole screen should be drawn.
    bool FindChanges(const std::vector<Shown>& before, const std::vector<Shown>& now,
                     std::vector<Rectangle>& rects);
    void DrawAll(Canvas* target);

    std::unique_ptr<Canvas> _screen;
    bool _ownScreen = false;
    std::unique_ptr<Canvas> _fadeCanvas;
    std::unique_ptr<Cast> _defaultCast;
    Cast* _cast = nullptr;
    AppScript* _script = nullptr;
    CastMember* _cursor = nullptr;
    bool _fullScreen = false;
    bool _preferFullScreen = false;

    int _fadeLevel = 255;
    bool _fadeActive = false;
    int _fadeFrom = 255, _fadeTo = 255;
    unsigned _fadeStart = 0, _fadeLength = 0;
    fw::ListenerPtr<CueListener> _fadeListener;
    int _fadePriority = 3;

    int _mouseX = 0, _mouseY = 0;
    // The member that took the last press; it gets the release.
    CastMember* _pressed = nullptr;
    std::weak_ptr<int> _pressedToken;
    CastMember* _over = nullptr;
    std::weak_ptr<int> _overToken;
    std::vector<std::function<void()>> _queue;
    unsigned long _frames = 0;

    std::vector<Shown> _shown, _survey;
    std::vector<Rectangle> _dirty, _updated;
    Cast* _shownCast = nullptr;
    bool _repaintAll = true;
    bool _lastFaded = false;
    bool _lastFull = true;
    std::function<void()> _drawObserver;
};
