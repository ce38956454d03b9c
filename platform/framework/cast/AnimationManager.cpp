#include "framework/cast/AnimationManager.h"

#include "framework/app/AppScript.h"
#include "framework/cast/Cast.h"
#include "framework/cast/CastMember.h"
#include "framework/cast/CastMemberDialog.h"
#include "framework/core/Clock.h"
#include "framework/gfx/Canvas.h"

#include <algorithm>

namespace {
std::vector<AnimationManager*>& Instances() {
    static std::vector<AnimationManager*> list;
    return list;
}
constexpr int SCREEN_W = 800;
constexpr int SCREEN_H = 600;
} // namespace

AnimationManager::AnimationManager(SDL_Surface* screen) {
    SetScreenSurface(screen);
    _fadeCanvas = std::make_unique<Canvas>(SCREEN_W, SCREEN_H);
    _defaultCast = std::make_unique<Cast>(this, _fadeCanvas.get());
    _defaultCast->SetName(L"Default cast");
    _cast = _defaultCast.get();
    Instances().push_back(this);
}

AnimationManager::~AnimationManager() {
    auto& list = Instances();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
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
    return manager && std::find(list.begin(), list.end(), manager) != list.end();
}

void AnimationManager::SetScreenSurface(SDL_Surface* screen) {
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
}

SDL_Surface* AnimationManager::GetScreenSurface() const { return _screen ? _screen->GetSurface() : nullptr; }

void AnimationManager::SetCast(Cast* cast) {
    _cast = cast ? cast : _defaultCast.get();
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
    _fullScreen = _fullScreen ? false : _preferFullScreen;
    if (SDL_Surface* s = SDL_GetVideoSurface()) {
        bool isFull = (s->flags & SDL_FULLSCREEN) != 0;
        if (isFull != _fullScreen)
            SDL_WM_ToggleFullScreen(s);
    }
}

void AnimationManager::FadeIn(unsigned ms, CueListener* listener, bool) {
    _fadeLevel = 0;
    FadeTo(255, ms, listener);
}

void AnimationManager::FadeTo(int level, unsigned ms, CueListener* listener) {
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
    if (static_cast<int32_t>(dt) < 0)
        dt = 0;
    if (dt >= _fadeLength) {
        _fadeLevel = _fadeTo;
        _fadeActive = false;
        CueListener* l = _fadeListener;
        _fadeListener = nullptr;
        if (l)
            l->Cue(nullptr, 1, 0);
        return;
    }
    _fadeLevel = _fadeFrom + (_fadeTo - _fadeFrom) * static_cast<int>(dt) / static_cast<int>(_fadeLength);
}

void AnimationManager::UpdateAnimations(unsigned now) {
    if (_cast)
        _cast->Update(now);
    if (_cursor) {
        _cursor->Move(_mouseX, _mouseY, false);
        if (!_cast || !_cast->Contains(_cursor))
            _cursor->Update(now);
    }
}

void AnimationManager::Draw() {
    Canvas* target = _screen.get();
    if (!target)
        return;
    Cast* cast = _cast;
    if (!cast)
        return;
    cast->DrawBackground(target);
    const int big = 0x7fffffff;
    const int low = -big - 1;
    if (_fadeLevel < 255) {
        cast->DrawMembers(target, _fadePriority, big);
        target->FillRect(Rectangle(0, 0, target->GetW(), target->GetH()), Color(0, 0, 0, 255 - _fadeLevel));
        cast->DrawMembers(target, low, _fadePriority);
    } else {
        cast->DrawMembers(target, low, big);
    }
    if (_cursor && _cursor->IsVisible() && !cast->Contains(_cursor))
        _cursor->Draw(target, 255);
    cast->DrawCursor(target);
    ++_frames;
}

void AnimationManager::Flip() {
    Draw();
    if (SDL_Surface* s = GetScreenSurface())
        if (s == SDL_GetVideoSurface())
            SDL_Flip(s);
}

void AnimationManager::Post(std::function<void()> call) { _queue.push_back(std::move(call)); }

void AnimationManager::DeliverQueued() {
    // Calls queued by the calls themselves run too, in order.
    for (size_t i = 0; i < _queue.size(); ++i) {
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
        RouteMouseMove(event.motion.x, event.motion.y, event.motion.state != 0);
        break;
    default:
        break;
    }
}

void AnimationManager::RouteKey(const SDL_KeyboardEvent& key) {
    const SDLKey sym = key.keysym.sym;
    const SDLMod mod = key.keysym.mod;
    const wchar_t ch = static_cast<wchar_t>(key.keysym.unicode);
    if (_script && _script->KeyDown(sym, mod, ch, true))
        return;
    Cast* cast = _cast;
    if (!cast)
        return;
    if (CastMemberDialog* dialog = cast->GetDialog()) {
        if (dialog->HandleKey(sym, mod))
            return;
    }
    CastMember* focus = cast->GetFocus();
    if (focus && focus->IsVisible() && focus->AllowInput())
        focus->KeyDown(static_cast<int>(sym), static_cast<int>(mod), ch, true);
}

void AnimationManager::RouteMouseDown(int x, int y, int button) {
    Cast* cast = _cast;
    if (!cast)
        return;
    if (InputCatcher* c = cast->GetInputCatcher()) {
        c->MouseDown(x, y, button);
        return;
    }
    // A press outside the open dialog that closes on such a press.
    if (CastMemberDialog* dialog = cast->GetDialog()) {
        if (dialog->DisposesOnMouseDownOutside() && !dialog->Contains(x, y)) {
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
        cast->SetInputCatcher(nullptr);
        c->MouseUp(x, y, button);
        return;
    }
    CastMember* m = _pressed;
    _pressed = nullptr;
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
    CastMember* old = (_over && !_overToken.expired() && _over->GetCast() == cast) ? _over : nullptr;
    if (old != m) {
        if (old)
            old->OnMouseOver(x, y, false);
        _over = m;
        _overToken = m ? m->LifeToken() : std::weak_ptr<int>();
    }
    if (m && !_overToken.expired())
        m->OnMouseOver(x, y, true);
}
