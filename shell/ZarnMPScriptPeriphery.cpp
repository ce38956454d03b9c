// The main script's sparkles, update check, key hook, options and shut-down wait.
#include "shell/ZarnMPScript.h"

#include "screens/AvatarLoader.h"
#include "shell/ZarnMP.h"

// built with the periphery
void ZarnMPScript::InitGame() {
    _introSparkles = false;
    _introCounter = 0;
    _redSparkles = false;
    _blueSparkles = false;
    _teamSparkleCounter = 0;
    _burstPending = false;
}

void ZarnMPScript::UpdateSparkles() {}

bool ZarnMPScript::HandleUpdate(bool /*check*/, const std::wstring& /*iniPath*/, const std::wstring& /*other*/) {
    return false;
}

void ZarnMPScript::WaitOnThreads() {
    AnimatedAppScript::WaitOnThreads();
    if (_avatarLoader) {
        _avatarLoader->PleaseDie();
        delete _avatarLoader;
        _avatarLoader = nullptr;
    }
    if (_application) {
        _application->SignOffMatcher();
        _application->DeleteMatcher();
    }
}

bool ZarnMPScript::KeyDown(SDLKey /*key*/, SDLMod /*mod*/, wchar_t /*character*/, bool /*down*/) { return false; }

void ZarnMPScript::ShowOptions() { AnimatedAppScript::ShowOptions(); }
