#pragma once
// A screen with its own cast, made current, for the side windows' tests: it records the chat
// lines the shell gives it. The lobby's images are loaded as a game variant would.

#include "framework/app/Script.h"
#include "framework/cast/AnimationManager.h"
#include "framework/cast/Cast.h"
#include "framework/gfx/ImageResources.h"
#include "framework/testing/Harness.h"
#include "screens/ZVScreen.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace sidewindow {

class TestScreen : public ZVScreen {
public:
    TestScreen() {
        _cast = std::make_unique<Cast>();
        _cast->SetName(L"test screen cast");
    }
    ~TestScreen() override {
        AnimationManager* m = AnimationManager::Instance();
        if (m && m->GetCast() == _cast.get())
            m->SetCast(nullptr);
        if (CurrentScreen.load() == this)
            CurrentScreen = nullptr;
    }
    int GetScreenType() override { return 1; }
    void AddChatMessage(const std::wstring& sender, const std::wstring& text) override {
        lines.push_back(sender + L": " + text);
    }
    // On display: the current screen, its cast the animation manager's.
    void Install() {
        ImageResources::Load(L"mp-ui");
        CurrentScreen = this;
        if (AnimationManager* m = AnimationManager::Instance())
            m->SetCast(_cast.get());
    }
    Cast* OwnCast() { return _cast.get(); }
    std::vector<std::wstring> lines;
};

// Runs the client to its main menu and holds the main script there, so that it leaves the
// screen a test installs alone. False when the menu did not come.
inline bool HoldAtMainMenu(fw::test::Harness& harness, Script& script) {
    const bool reached = harness.RunUntil([&] { return script.GetState() == 11; }, 400);
    script.ChangeStateLock(true);
    harness.Step(10);
    return reached;
}

// Where screenshots go: $ZARN_SHOTS, else the test's home folder.
inline std::string ShotPath(const std::string& name) {
    const char* dir = std::getenv("ZARN_SHOTS");
    if (!dir)
        dir = std::getenv("ZARNIVAL_HOME");
    return std::string(dir ? dir : ".") + "/" + name;
}

} // namespace sidewindow
