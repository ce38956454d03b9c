#pragma once
// A bare framework application for cast and input tests: no menu, a script that records
// keys, and plain images made on the spot.

#include "framework/app/AppScript.h"
#include "framework/app/Framework.h"
#include "framework/cast/AnimationManager.h"
#include "framework/gfx/Canvas.h"
#include "framework/gfx/ImageResources.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace castapp {

class KeyScript : public AnimatedAppScript {
public:
    using AnimatedAppScript::AnimatedAppScript;
    void DoState(int) override {}
    bool KeyDown(SDLKey key, SDLMod, wchar_t, bool) override {
        keys.push_back(key);
        return key == consume;
    }
    std::vector<int> keys;
    SDLKey consume = SDLK_F1;
};

class App : public Framework {
public:
    bool OnInit(int argc, char** argv) override {
        if (!Framework::OnInit(argc, argv))
            return false;
        script = std::make_unique<KeyScript>(this, GetAnimationManager()->GetGameTime());
        GetAnimationManager()->SetScript(script.get());
        return true;
    }
    void OnExit() override {
        script.reset();
        Framework::OnExit();
    }
    std::unique_ptr<KeyScript> script;
};

// An image id of a solid w x h picture (columns x rows frames).
inline std::wstring SolidImage(const std::wstring& id, int w, int h, Color color, int columns = 1, int rows = 1) {
    const char* home = std::getenv("ZARNIVAL_HOME");
    std::string path = std::string(home ? home : "/tmp") + "/" + Debug::WS2S(id) + ".bmp";
    Canvas c(w, h);
    c.Fill(color);
    c.SaveBMP(path);
    ImageResources::Define(id, Debug::S2WS(path), columns, rows);
    return id;
}

} // namespace castapp
