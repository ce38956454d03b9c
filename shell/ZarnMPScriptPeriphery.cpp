// The main script's sparkles, update check, key hook, options and shut-down wait.
#include "shell/ZarnMPScript.h"

#include "framework/app/AutoUpdater.h"
#include "framework/app/Framework.h"
#include "framework/cast/Cast.h"
#include "framework/cast/CastMemberImage.h"
#include "framework/config/ConfigFile.h"
#include "framework/core/Clock.h"
#include "screens/AvatarLoader.h"
#include "screens/Screen.h"
#include "screens/ZVScreen.h"
#include "shell/ChatFilterOptionsDialog.h"
#include "shell/ZarnMP.h"

namespace {

// More than this in one burst is a broken file, not a burst.
const int MAX_BURST = 100;
const unsigned AVATAR_LOADER_WAIT_MS = 5000;
const unsigned AVATAR_LOADER_STEP_MS = 20;

int Define(ConfigFile* config, const wchar_t* key, const wchar_t* def) {
    return config ? config->Value(L"Defines", key, def).AsInt() : MultiType(std::wstring(def)).AsInt();
}

// One sparkle: the member joins the current cast, plays state 0 and removes itself. Nobody
// keeps it, so its removal deletes it, and so does its cast when that goes first.
void StartSparkle(ConfigFile* config) {
    if (!config)
        return;
    auto* sparkle = new CastMemberImage(L"", config, nullptr, nullptr);
    if (!sparkle->GetCast()) {
        delete sparkle;
        return;
    }
    sparkle->SetCastOwned(true);
    sparkle->DeleteOnRemovedFromCast(true);
    sparkle->StartAnimation(0, false);
}

} // namespace

void ZarnMPScript::InitGame() {
    _introSparkles = false;
    _introCounter = 0;
    _introPeriod = Define(_sparkleIntroConfig, L"INTRO_SPARKLES_FREQ", L"10");
    _redSparkles = false;
    _blueSparkles = false;
    _teamSparkleCounter = 0;
    _teamSparklePeriod = Define(_sparkleRedConfig, L"TEAM_SPARKLE_FREQ", L"10");
    _burstPending = false;
}

void ZarnMPScript::UpdateSparkles() {
    // A period of 0 or less switches that sparkle off.
    if (_introSparkles && _introPeriod > 0) {
        if (++_introCounter >= _introPeriod) {
            _introCounter = 0;
            StartSparkle(_sparkleIntroConfig);
        }
    }
    if ((_redSparkles || _blueSparkles) && _teamSparklePeriod > 0) {
        if (++_teamSparkleCounter >= _teamSparklePeriod) {
            _teamSparkleCounter = 0;
            StartSparkle(_redSparkles ? _sparkleRedConfig : _sparkleBlueConfig);
        }
    }
    if (_burstPending) {
        const int count = Define(_sparkleBurstConfig, L"NUM_SPARKLES", L"NoDefault");
        if (count > MAX_BURST)
            DebugVar(-1, L"Sparkles: NUM_SPARKLES %d is more than %d, no burst", count, MAX_BURST);
        else
            for (int i = 0; i < count; ++i)
                StartSparkle(_sparkleBurstConfig);
        _burstPending = false;
    }
}

bool ZarnMPScript::HandleUpdate(bool check, const std::wstring& /*iniPath*/, const std::wstring& /*other*/) {
    if (!check)
        return false;
    std::wstring version = Debug::GetProductVersion();
    const size_t dot = version.find(L'.');
    if (dot != std::wstring::npos)
        version.erase(dot, 1);
    if (AutoUpdater::HandleUpdate(L"zv/updater" + version + L".ini")) {
        // The update kit takes over.
        if (_application)
            _application->Quit(0);
    }
    return true;
}

void ZarnMPScript::WaitOnThreads() {
    AnimatedAppScript::WaitOnThreads();
    if (_avatarLoader) {
        const unsigned start = fw::Ticks();
        _avatarLoader->PleaseDie();
        bool stopped = true;
        while (_avatarLoader->IsRunning()) {
            if (fw::Ticks() - start > AVATAR_LOADER_WAIT_MS) {
                stopped = false;
                break;
            }
            fw::Delay(AVATAR_LOADER_STEP_MS);
        }
        if (stopped) {
            delete _avatarLoader;
            _avatarLoader = nullptr;
        } else {
            // Kept: the application waits for the thread's last request (bounded by the request
            // limit) before anything it touches goes.
            DebugVar(-1, L"Avatar Loader Did not Quit Properly!");
        }
    }
    if (_application) {
        _application->SignOffMatcher();
        _application->DeleteMatcher();
    }
}

bool ZarnMPScript::KeyDown(SDLKey key, SDLMod mod, wchar_t /*character*/, bool /*down*/) {
    if (key == SDLK_TAB && CurrentScreen.load() == static_cast<ZVScreen*>(&_gameScreen))
        return _gameScreen.KeyPressed(SDLK_TAB, mod);
    return false;
}

void ZarnMPScript::ShowOptions() {
    Cast::SafeDelete(_optionsDialog);
    _optionsDialog = nullptr;
    auto* dialog = new ChatFilterOptionsDialog(
        _application, this, _application ? _application->GetGameConfig() : nullptr, _optionsConfig,
        _highDetailConfig, _tellFriendConfig, GetCast(), 4, nullptr, nullptr);
    _optionsDialog = dialog;
    dialog->Init(_optionsConfig, L"dialog");
    // In a game its removal must reach the main script (DialogDetached with 4).
    if (_logic)
        dialog->SetOuterListener(this);
    dialog->Show(0, 0, -1, -1, false, 200);
}
