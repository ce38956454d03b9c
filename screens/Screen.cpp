#include "screens/Screen.h"

#include "framework/app/Framework.h"
#include "framework/cast/AnimationManager.h"
#include "framework/cast/Cast.h"
#include "framework/cast/CastMember.h"
#include "screens/ZVScreen.h"

std::atomic<ZVScreen*> CurrentScreen{nullptr};

namespace {

// The screens hang off the application's manager, which may come after them in tests.
AnimationManager* Manager() { return AnimationManager::Instance(); }

} // namespace

Screen::Screen() {
    AnimationManager* manager = Manager();
    // No manager of its own: the screens outlive the application's manager, and the cast
    // then finds none instead of a destroyed one.
    _cast = std::make_unique<Cast>(nullptr, manager ? manager->GetFadeCanvas() : nullptr);
    _cast->RemoveAll();
}

Screen::~Screen() {
    AnimationManager* manager = Manager();
    Framework* app = Framework::GetApp();
    if (CastMember* cursor = app ? app->GetCursorMember() : nullptr)
        if (cursor->GetCast() == _cast.get())
            cursor->SetCast(nullptr);
    if (CurrentScreen.load() == static_cast<void*>(this))
        CurrentScreen = nullptr;
    if (manager && manager->GetCast() == _cast.get())
        manager->SetCast(nullptr);
    _cast->DeleteBackground();
}

Cast* Screen::GetCast() { return _cast.get(); }

void Screen::Activate(bool on) {
    ZVScreen* self = dynamic_cast<ZVScreen*>(this);
    if (!on) {
        if (CurrentScreen.load() == self)
            CurrentScreen = nullptr;
        return;
    }
    CurrentScreen = self;
    _cast->SetBackground(_backgroundImage);
    AnimationManager* manager = Manager();
    if (!manager)
        return;
    Framework* app = Framework::GetApp();
    _cast->SetCursor(app ? app->GetCursorMember() : manager->GetCursorMember());
    _cast->AdjustAlpha(manager->GetMasterAlpha());
    manager->SetCast(_cast.get());
    if (app)
        app->ShowCursor();
}
