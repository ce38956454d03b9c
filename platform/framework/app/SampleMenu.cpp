/*
 * Supplies a small application built on the framework, plus the script that drives its menu.
 * RunSampleMenu executes the app. OnInit creates the script on the animation manager's clock and
 * installs it there. From then on, states reach DoState, which handles two numbers itself after
 * the base class has handled them. The app owns the script, while the manager is given a plain
 * pointer.
 */
#include "framework/app/SampleMenu.h"

#include "framework/cast/AnimationManager.h"
#include "framework/cast/Cast.h"
#include "framework/cast/CastMemberDialog.h"
#include "framework/cast/CastMemberTextImage.h"
#include "framework/config/ConfigFile.h"

namespace fw {

SampleMenuScript::SampleMenuScript(Application* app, GameTime* time) : AnimatedAppScript(app, time) {
    SetName(L"SampleMenuScript");
}

SampleMenuScript::~SampleMenuScript() = default;

// Builds the menu on the first true load and hands _menuConfig a borrowed pointer to it, so _menu
// must outlive its use. Later calls, and a false load, change nothing and still answer 1.
int SampleMenuScript::LoadMenuResources(bool load) {
    if (_menuResourcesLoaded || !load)
        return 1;
    Framework* f = Framework::GetApp();
    _menu = std::make_unique<ConfigFileMenu>(L"cfg/framework/menu.cfg", f ? f->GetThemeConfig() : nullptr);
    _menuConfig = _menu.get();
    _menuResourcesLoaded = true;
    return 1;
}

void SampleMenuScript::DoState(int state) {
    AnimatedAppScript::DoState(state);
    switch (state) {
    case 8:
        ChangeState(9);
        break;
    case 100: {
        // The game would start here; the sample shows a line and goes back to the menu.
        const wchar_t* variant = GetGameVariant() == 2 ? L"team" : L"solo";
        _playText = new CastMemberTextImage(GetCast(), std::wstring(L"A ") + variant + L" game would start here",
                                            fw::GetDialogFont(), Color(255, 230, 120), 200, 560, 10, 400);
        _playText->Justify(2);
        _playText->SetName(L"play text");
        _playText->SetCastOwned(true);
        // The text stays up for 2000 ms before state 17 is entered.
        ChangeState(17, 2000);
        break;
    }
    default:
        break;
    }
}

void SampleMenuScript::DestroyGame() {
    if (_playText)
        Cast::SafeDelete(_playText);
    // Cleared so a second call does not delete the text again.
    _playText = nullptr;
}

bool SampleMenuScript::KeyDown(SDLKey key, SDLMod, wchar_t, bool) {
    if (key == SDLK_ESCAPE && GetState() == 11) {
        ChangeState(20);
        return true;
    }
    return false;
}

SampleMenuApp::SampleMenuApp() { SetName(L"SampleMenuApp"); }
SampleMenuApp::~SampleMenuApp() { OnExit(); }

bool SampleMenuApp::OnInit(int argc, char** argv) {
    if (!Framework::OnInit(argc, argv))
        return false;
    SetTitle(L"Framework sample", L"");
    AnimationManager* m = GetAnimationManager();
    _script = std::make_unique<SampleMenuScript>(this, m->GetGameTime());
    m->SetScript(_script.get());
    return true;
}

void SampleMenuApp::OnExit() {
    // Destroys the script before the framework it was built on shuts down. The destructor also
    // calls OnExit, and resetting an empty pointer does nothing.
    _script.reset();
    Framework::OnExit();
}

void SampleMenuApp::DoIt() {
    _cap.Wait();
    Framework::DoIt();
}

int RunSampleMenu(int argc, char** argv) {
    SampleMenuApp app;
    return app.Execute(argc, argv);
}

} // namespace fw
