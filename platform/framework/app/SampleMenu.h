#pragma once
// A small framework application: the framework's main menu in a window (or headless),
// a stand-in "game" state, and quit. `make run` can start it until the client exists.

#include "framework/app/AppScript.h"
#include "framework/app/FrameCap.h"
#include "framework/app/Framework.h"

#include <memory>

class CastMemberTextImage;

namespace fw {

class SampleMenuScript : public AnimatedAppScript {
public:
    SampleMenuScript(Application* app, GameTime* time);
    ~SampleMenuScript() override;
    void DoState(int state) override;
    int LoadMenuResources(bool load) override;
    void DestroyGame() override;
    bool KeyDown(SDLKey key, SDLMod mod, wchar_t character, bool down) override;

private:
    std::unique_ptr<ConfigFile> _menu;
    CastMemberTextImage* _playText = nullptr;
};

class SampleMenuApp : public Framework {
public:
    SampleMenuApp();
    ~SampleMenuApp() override;
    bool OnInit(int argc, char** argv) override;
    void OnExit() override;
    void DoIt() override;
    std::wstring GetGameName() override { return L"Framework sample"; }
    SampleMenuScript* GetScript() const { return _script.get(); }

private:
    std::unique_ptr<SampleMenuScript> _script;
    FrameCap _cap{28};
};

// Runs the sample until the window is closed or Quit is chosen; answers the exit code.
int RunSampleMenu(int argc, char** argv);

} // namespace fw
