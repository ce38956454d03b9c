/*
 * Does the per-frame work for the current cast: it advances members and fades, redraws what
 * changed, and routes input and queued calls. Draw records what each visible member would paint,
 * compares that with the previous frame and repaints either the changed rectangles or the whole
 * screen; Flip then shows the same area. Other methods ask for more drawing through _repaintAll
 * and _dirty, which Draw uses up. A fade level below 255 forces full drawing and keeps keys from
 * covered members. Handlers may destroy the member they belong to, so pointers used after a call
 * are checked through life tokens.
 */
#include "framework/cast/AnimationManager.h"

#include "framework/app/AppScript.h"
#include "framework/cast/Cast.h"
#include "framework/cast/CastMember.h"
#include "framework/cast/CastMemberDialog.h"
#include "framework/core/Clock.h"
#include "framework/gfx/Canvas.h"
#include "framework/gfx/DrawCache.h"

#include <algorithm>
#include <unordered_map>

namespace {
// Holds the living managers in order of construction, so Instance answers with the newest one.
std::vector<AnimationManager*>& Instances() {
    static std::vector<AnimationManager*> list;
    return list;
}
constexpr int SCREEN_W = 800;
constexpr int SCREEN_H = 600;
// Past this share of the screen, or this many rectangles, the whole screen is drawn.
constexpr int64_t FULL_SHARE_PERCENT = 50;
constexpr size_t MAX_RECTS = 48;
constexpr int BIG = 0x7fffffff;
// Written as -BIG - 1 because 0x80000000 is not an int literal that could be negated.
constexpr int LOW = -BIG - 1;

int64_t Area(const Rectangle& r) { return int64_t{r.w} * r.h; }
bool Meet(const Rectangle& a, const Rectangle& b) { return fw::Intersection(a, b).w > 0; }
bool SameRect(const Rectangle& a, const Rectangle& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}
} // namespace

AnimationManager::AnimationManager(SDL_Surface* screen) {
    SetScreenSurface(screen);
    _fadeCanvas = std::make_unique<Canvas>(SCREEN_W, SCREEN_H);
    // The cast is given a plain pointer to the fade canvas, so the canvas has to be made first.
    _defaultCast = std::make_unique<Cast>(this, _fadeCanvas.get());
    _defaultCast->SetName(L"Default cast");
    _cast = _defaultCast.get();
    Instances().push_back(this);
}

AnimationManager::~AnimationManager() {
    auto& list = Instances();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // Destroyed here, while the other members it was given pointers to still exist. The manager
    // has already left the list, so Exists answers false from this point.
    _defaultCast.reset();
    if (_screen && !_ownScreen)
        _screen->Release();
}

AnimationManager* AnimationManager::Instance() {
    auto& list = Instances();
    return list.empty() ? nullptr : list.back();
}

bool AnimationManager::Exists(const AnimationManager* manager) {
    const auto& list = Instances();
    // Compares addresses without following the pointer, so it may be asked about a manager that is
    // already gone.
    return manager && std::find(list.begin(), list.end(), manager) != list.end();
}

void AnimationManager::SetScreenSurface(SDL_Surface* screen) {
    // Release is called only for a canvas wrapped around the caller's surface; _ownScreen marks
    // one that was made here.
    if (_screen && !_ownScreen)
        _screen->Release();
    _screen.reset();
    if (screen) {
        _screen = std::make_unique<Canvas>(screen);
        _ownScreen = false;
    } else {
        _screen = std::make_unique<Canvas>(SCREEN_W, SCREEN_H);
        _ownScreen = true;
    }
    _repaintAll = true;
}

void AnimationManager::RepaintAll(bool) { _repaintAll = true; }

void AnimationManager::AddDirtyRect(const Rectangle& rect) {
    if (rect.w > 0 && rect.h > 0)
        _dirty.push_back(rect);
}

SDL_Surface* AnimationManager::GetScreenSurface() const { return _screen ? _screen->GetSurface() : nullptr; }

void AnimationManager::SetCast(Cast* cast) {
    _cast = cast ? cast : _defaultCast.get();
    _repaintAll = true;
    // Both belong to the previous cast, and the new one must not get a release or a "leave" for
    // them.
    _pressed = nullptr;
    _over = nullptr;
}

GameTime* AnimationManager::GetGameTime() const {
    // GameTime is one clock for the whole program; the pointer is a token callers pass on.
    static GameTime time;
    return &time;
}

void AnimationManager::SetScript(AppScript* script) {
    _script = script;
    if (_script)
        _script->ChangeState(8);
}

void AnimationManager::SetScreenModeNow() {
    // Leaves full screen if it is on; otherwise goes to the preferred mode, which may be windowed
    // again.
    _fullScreen = _fullScreen ? false : _preferFullScreen;
    if (SDL_Surface* s = SDL_GetVideoSurface()) {
        bool isFull = (s->flags & SDL_FULLSCREEN) != 0;
        // SDL can only toggle the mode, so the surface's real state is checked first; a blind call
        // could switch the wrong way.
        if (isFull != _fullScreen)
            SDL_WM_ToggleFullScreen(s);
    }
    _repaintAll = true;
}

void AnimationManager::FadeIn(unsigned ms, CueListener* listener, bool) {
    // FadeTo starts from the current level, so this makes the fade begin at black.
    _fadeLevel = 0;
    FadeTo(255, ms, listener);
}

void AnimationManager::FadeTo(int level, unsigned ms, CueListener* listener) {
    // A fade begun during another goes on from the level reached, without a jump. The new listener
    // replaces the old one, so only the latest fade sends its cue.
    _fadeFrom = _fadeLevel;
    _fadeTo = std::clamp(level, 0, 255);
    _fadeStart = GameTime::Time();
    _fadeLength = ms;
    _fadeListener = listener;
    _fadeActive = true;
}

void AnimationManager::UpdateFade(unsigned now) {
    if (!_fadeActive)
        return;
    unsigned dt = now - _fadeStart;
    // A start time later than now would wrap to a huge unsigned value and end the fade at once, so
    // it counts as no time passed.
    if (static_cast<int32_t>(dt) < 0)
        dt = 0;
    // A length of 0 ends here, which also keeps the division below from dividing by zero.
    if (dt >= _fadeLength) {
        _fadeLevel = _fadeTo;
        _fadeActive = false;
        CueListener* l = _fadeListener;
        // The fade's state is cleared before the call because the listener may start the next fade
        // from inside Cue; clearing it afterwards would wipe that one.
        _fadeListener = nullptr;
        if (l)
            l->Cue(nullptr, 1, 0);
        return;
    }
    // The difference may be negative, so the time is cast to int. From 255 to 55 over 1000 ms, the
    // level at 500 ms is 255 - 200 * 500 / 1000 = 155.
    _fadeLevel = _fadeFrom + (_fadeTo - _fadeFrom) * static_cast<int>(dt) / static_cast<int>(_fadeLength);
}

void AnimationManager::UpdateAnimations(unsigned now) {
    if (_cast)
        _cast->Update(now);
    if (_cursor) {
        _cursor->Move(_mouseX, _mouseY, false);
        // A cursor that is also a member of the cast is left to the cast's own update, so it does
        // not advance twice in a frame.
        if (!_cast || !_cast->Contains(_cursor))
            _cursor->Update(now);
    }
}

void AnimationManager::DrawAll(Canvas* target) {
    Cast* cast = _cast;
    if (_fadeLevel < 255) {
        // SDL's fill does not blend: it covers the background and the members under the
        // dimming whole, so they are not drawn.
        target->FillRect(Rectangle(0, 0, target->GetW(), target->GetH()), Color(0, 0, 0, 255 - _fadeLevel));
        cast->DrawMembers(target, LOW, _fadePriority);
    } else {
        cast->DrawBackground(target);
        cast->DrawMembers(target, LOW, BIG);
    }
    if (_cursor && _cursor->IsVisible() && !cast->Contains(_cursor))
        _cursor->Draw(target, 255);
    cast->DrawCursor(target);
}

// Lists what a frame would show, in drawing order, by drawing each thing into a recorder instead
// of onto the screen. The bounds and hash of each record let FindChanges compare two frames
// without comparing pixels.
void AnimationManager::Survey(Cast* cast, std::vector<Shown>& out) {
    out.clear();
    fw::DrawRecord record;
    Canvas recorder(&record, _screen->GetW(), _screen->GetH());
    const Rectangle screen(0, 0, _screen->GetW(), _screen->GetH());
    auto note = [&](CastMember* m, uint64_t serial, int alpha) {
        // Something that drew nothing is left out, so FindChanges treats a member that became
        // empty or invisible like a removed one and repaints its old place.
        if (!record.Empty())
            out.push_back(Shown{m, serial, alpha, fw::Intersection(record.Bounds(), screen), record.Hash()});
        // Cleared after each thing, so the next hash and bounds cover that one alone.
        record.Clear();
    };
    // The background counts as one thing under everything (serial 0 is no member's).
    cast->DrawBackground(&recorder);
    note(nullptr, 0, 255);
    // The order and the choice are DrawMembers's and DrawCursor's.
    CastMember* castCursor = cast->GetCursor();
    for (CastMember* m : cast->Members()) {
        // The cast's own cursor is skipped here and noted last, so that it ends up on top.
        if (m == castCursor || !m->IsVisible() || m->GetPriority() >= BIG)
            continue;
        m->Draw(&recorder, cast->GetAlpha());
        note(m, m->Serial(), cast->GetAlpha());
    }
    if (_cursor && _cursor->IsVisible() && !cast->Contains(_cursor)) {
        _cursor->Draw(&recorder, 255);
        note(_cursor, _cursor->Serial(), 255);
    }
    if (castCursor && castCursor->IsVisible()) {
        castCursor->Draw(&recorder, 255);
        note(castCursor, castCursor->Serial(), 255);
    }
}

// Answers true with the rectangles to repaint, or false when the whole screen should be drawn, in
// which case rects is of no use. An empty list with true means that nothing changed.
bool AnimationManager::FindChanges(const std::vector<Shown>& before, const std::vector<Shown>& now,
                                   std::vector<Rectangle>& rects) {
    rects = _dirty;
    // Matched by serial and not by pointer: members of the earlier frame may be gone, so their
    // pointers are not followed here.
    std::unordered_map<uint64_t, size_t> was;
    was.reserve(before.size());
    for (size_t i = 0; i < before.size(); ++i)
        was.emplace(before[i].serial, i);
    std::vector<bool> seen(before.size(), false);
    // A member drawn after one it was drawn under before: the order changed where they meet,
    // which lies inside its rectangle.
    size_t latest = 0;
    bool any = false;
    for (const Shown& s : now) {
        auto it = was.find(s.serial);
        if (it == was.end()) {
            rects.push_back(s.bounds);
            continue;
        }
        const Shown& old = before[it->second];
        seen[it->second] = true;
        // latest is the highest earlier position met so far. If A, B, C becomes B, A, C, then B
        // sets latest to 1 and A, formerly 0, counts as reordered; C at 2 does not.
        const bool reordered = any && it->second < latest;
        if (!any || it->second > latest)
            latest = it->second;
        any = true;
        if (old.look != s.look || !SameRect(old.bounds, s.bounds) || old.alpha != s.alpha || reordered) {
            if (s.member == nullptr)
                return false; // the background changed
            // The old place has to be repainted as well, or the member's former image would stay
            // behind.
            rects.push_back(old.bounds);
            rects.push_back(s.bounds);
        }
    }
    // What was shown before and is missing now leaves a gap where the things beneath it must be
    // drawn again.
    for (size_t i = 0; i < before.size(); ++i)
        if (!seen[i])
            rects.push_back(before[i].bounds);

    // Clipped to the screen, and merged where their union costs little more than both: one
    // inside another, or side by side. Rectangles that only overlap stay apart (their common
    // part is drawn twice, the same both times), so an L of changes is not drawn as its box.
    const Rectangle screen(0, 0, _screen->GetW(), _screen->GetH());
    std::vector<Rectangle> merged;
    for (const Rectangle& r : rects) {
        Rectangle c = fw::Intersection(r, screen);
        if (c.w > 0 && c.h > 0)
            merged.push_back(c);
    }
    // The scan starts over after each merge, as the grown rectangle may now fit an earlier one. It
    // ends because every merge removes a rectangle.
    for (bool again = true; again;) {
        again = false;
        for (size_t i = 0; i < merged.size() && !again; ++i)
            for (size_t j = i + 1; j < merged.size(); ++j) {
                const Rectangle u = fw::Union(merged[i], merged[j]);
                // Allows the union up to 25% more than the two areas together. Two 10 by 10
                // squares side by side pass (200 * 4 <= 200 * 5); two that touch only at a corner
                // do not (400 * 4 > 200 * 5).
                if (Area(u) * 4 <= (Area(merged[i]) + Area(merged[j])) * 5) {
                    merged[i] = u;
                    merged.erase(merged.begin() + static_cast<long>(j));
                    again = true;
                    break;
                }
            }
    }
    int64_t total = 0;
    for (const Rectangle& r : merged)
        total += Area(r);
    rects.swap(merged);
    // Overlaps count twice in total, as they are also drawn twice. On an 800 by 600 screen the
    // limit is 240000 pixels.
    return rects.size() <= MAX_RECTS && total * 100 <= Area(screen) * FULL_SHARE_PERCENT;
}

void AnimationManager::Draw() {
    Canvas* target = _screen.get();
    if (!target)
        return;
    Cast* cast = _cast;
    if (!cast)
        return;
    const bool faded = _fadeLevel < 255;
    _survey.clear();
    // Faded frames are not surveyed and leave _shown empty, so _lastFaded forces one more full
    // draw after the fade.
    if (!faded)
        Survey(cast, _survey);
    std::vector<Rectangle> rects;
    // FindChanges stands last so that it runs only when no other reason for a full draw holds;
    // _shown is then a survey of this same cast.
    const bool full = _repaintAll || faded || _lastFaded || cast != _shownCast || !target->GetSurface() ||
                      !FindChanges(_shown, _survey, rects);
    _updated.clear();
    if (full) {
        DrawAll(target);
        _updated.push_back(Rectangle(0, 0, target->GetW(), target->GetH()));
    } else {
        SDL_Surface* surface = target->GetSurface();
        for (const Rectangle& r : rects) {
            SDL_Rect clip{static_cast<Sint16>(r.x), static_cast<Sint16>(r.y), static_cast<Uint16>(r.w),
                          static_cast<Uint16>(r.h)};
            // Members are drawn whole, and the clip keeps pixels outside r as they are. Within r
            // the background and all members that meet it are redrawn in survey order, so blended
            // ones are not laid over their own earlier image.
            SDL_SetClipRect(surface, &clip);
            cast->DrawBackground(target);
            for (const Shown& s : _survey)
                if (s.member && Meet(s.bounds, r))
                    s.member->Draw(target, s.alpha);
        }
        // The clip belongs to the surface and would otherwise cut off whatever is drawn there
        // next.
        SDL_SetClipRect(surface, nullptr);
        _updated = rects;
    }
    // This frame's survey becomes the basis for the next comparison. _survey takes over the old
    // list, which the next Draw clears.
    _shown.swap(_survey);
    _dirty.clear();
    _shownCast = cast;
    _repaintAll = false;
    _lastFaded = faded;
    _lastFull = full;
    ++_frames;
    if (_drawObserver)
        _drawObserver();
}

// Draws the whole scene with the cache switched off and then puts the setting back. It leaves the
// surveys and dirty rectangles alone, so the next Draw is not affected.
void AnimationManager::DrawReference(Canvas* target) {
    if (!target || !_cast)
        return;
    const bool was = fw::DrawCache::Enabled();
    fw::DrawCache::SetEnabled(false);
    DrawAll(target);
    fw::DrawCache::SetEnabled(was);
}

void AnimationManager::Flip() {
    Draw();
    SDL_Surface* s = GetScreenSurface();
    // Drawing has taken place in any case, but only the real SDL video surface can be shown; a
    // canvas made by the manager stops here.
    if (!s || s != SDL_GetVideoSurface())
        return;
    if (_lastFull) {
        SDL_Flip(s);
        return;
    }
    if (_updated.empty())
        return;
    std::vector<SDL_Rect> rects;
    rects.reserve(_updated.size());
    for (const Rectangle& r : _updated)
        rects.push_back(SDL_Rect{static_cast<Sint16>(r.x), static_cast<Sint16>(r.y), static_cast<Uint16>(r.w),
                                 static_cast<Uint16>(r.h)});
    SDL_UpdateRects(s, static_cast<int>(rects.size()), rects.data());
}

void AnimationManager::Post(std::function<void()> call) { _queue.push_back(std::move(call)); }

void AnimationManager::DeliverQueued() {
    // Calls queued by the calls themselves run too, in order.
    for (size_t i = 0; i < _queue.size(); ++i) {
        // Moved into a local for the same reason: the function must not sit in the vector while it
        // runs.
        auto call = std::move(_queue[i]);
        call();
    }
    _queue.clear();
}

void AnimationManager::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
        RouteKey(event.key);
        break;
    case SDL_KEYUP:
        if (_script)
            _script->KeyUp(event.key.keysym.sym, event.key.keysym.mod,
                           static_cast<wchar_t>(event.key.keysym.unicode), false);
        break;
    case SDL_MOUSEBUTTONDOWN:
        // Stored before routing, whoever takes the event, because UpdateAnimations places the
        // cursor from these values.
        _mouseX = event.button.x;
        _mouseY = event.button.y;
        RouteMouseDown(event.button.x, event.button.y, event.button.button);
        break;
    case SDL_MOUSEBUTTONUP:
        _mouseX = event.button.x;
        _mouseY = event.button.y;
        RouteMouseUp(event.button.x, event.button.y, event.button.button);
        break;
    case SDL_MOUSEMOTION:
        _mouseX = event.motion.x;
        _mouseY = event.motion.y;
        // The state field is a mask of the buttons held down, so non-zero means a drag.
        RouteMouseMove(event.motion.x, event.motion.y, event.motion.state != 0);
        break;
    case SDL_VIDEOEXPOSE:
        _repaintAll = true;
        break;
    default:
        break;
    }
}

// Offers the key to the script, then to the open dialog, then to the focused member. The first two
// can end the search by answering true.
void AnimationManager::RouteKey(const SDL_KeyboardEvent& key) {
    const SDLKey sym = key.keysym.sym;
    const SDLMod mod = key.keysym.mod;
    const wchar_t ch = static_cast<wchar_t>(key.keysym.unicode);
    if (_script && _script->KeyDown(sym, mod, ch, true))
        return;
    // Read after the script has had the key, since its handler may have switched to another cast.
    Cast* cast = _cast;
    if (!cast)
        return;
    if (CastMemberDialog* dialog = cast->GetDialog()) {
        if (dialog->HandleKey(sym, mod))
            return;
    }
    CastMember* focus = cast->GetFocus();
    // A member the dimming behind a dialog covers is not drawn, so it takes no keys either.
    const bool covered = focus && _fadeLevel < 255 && focus->GetPriority() >= _fadePriority;
    if (focus && focus->IsVisible() && focus->AllowInput() && !covered)
        focus->KeyDown(static_cast<int>(sym), static_cast<int>(mod), ch, true);
}

void AnimationManager::RouteMouseDown(int x, int y, int button) {
    Cast* cast = _cast;
    if (!cast)
        return;
    if (InputCatcher* c = cast->GetInputCatcher()) {
        // An input catcher takes the mouse alone: neither the dialog nor the members hear of the
        // event.
        c->MouseDown(x, y, button);
        return;
    }
    // A press outside the open dialog that closes on such a press.
    if (CastMemberDialog* dialog = cast->GetDialog()) {
        if (dialog->DisposesOnMouseDownOutside() && !dialog->Contains(x, y)) {
            // The handler may destroy the dialog. If it did, the press is used up and does not
            // reach what lay behind; otherwise it goes on to the normal hit test.
            std::weak_ptr<int> token = dialog->LifeToken();
            dialog->MouseDownOutsideOfDialog();
            if (token.expired())
                return;
        }
    }
    CastMember* m = cast->MemberAt(x, y);
    _pressed = nullptr;
    if (!m)
        return;
    // Taken before the call, because m may be gone afterwards. Only a member that accepted the
    // press and still exists will get the release.
    std::weak_ptr<int> token = m->LifeToken();
    if (m->MouseDown(x, y, button) && !token.expired()) {
        _pressed = m;
        _pressedToken = token;
    }
}

void AnimationManager::RouteMouseUp(int x, int y, int button) {
    Cast* cast = _cast;
    if (!cast)
        return;
    if (InputCatcher* c = cast->GetInputCatcher()) {
        // Removed before the call, so a catcher set by the MouseUp handler stays in place.
        cast->SetInputCatcher(nullptr);
        c->MouseUp(x, y, button);
        return;
    }
    CastMember* m = _pressed;
    _pressed = nullptr;
    // The release goes to the member that took the press, wherever the pointer is now. The token
    // is tested first, as GetCast must not be called on a destroyed member.
    if (m && !_pressedToken.expired() && m->GetCast() == cast)
        m->MouseUp(x, y, button);
}

void AnimationManager::RouteMouseMove(int x, int y, bool buttonDown) {
    Cast* cast = _cast;
    if (!cast)
        return;
    if (InputCatcher* c = cast->GetInputCatcher()) {
        c->MouseDrag(x, y, buttonDown);
        return;
    }
    CastMember* m = cast->MemberAt(x, y);
    // A member that was destroyed or has moved to another cast gets no "leave" call. The token is
    // tested before the pointer is followed.
    CastMember* old = (_over && !_overToken.expired() && _over->GetCast() == cast) ? _over : nullptr;
    if (old != m) {
        if (old)
            old->OnMouseOver(x, y, false);
        _over = m;
        _overToken = m ? m->LifeToken() : std::weak_ptr<int>();
    }
    // Sent on every move over the member and not just on entering it.
    if (m && !_overToken.expired())
        m->OnMouseOver(x, y, true);
}
