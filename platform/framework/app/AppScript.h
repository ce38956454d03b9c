#pragma once
// The application's script: the framework's own states (start, main menu, play, back,
// quit) and the hooks a game overrides.

#include "framework/app/Script.h"
#include "framework/cast/Listeners.h"

#include <memory>
#include <string>
#include <vector>

class Application;
class Cast;
class CastMember;
class CastMemberDialog;
class ConfigFile;

class AppScript : public Script, public ButtonListener, public CueListener, public DialogListener {
public:
    AppScript(Application* app, GameTime* time);
    // The options and rules dialogs belong to the subclass that shows them: not deleted here.
    ~AppScript() override;

    void DoScript(unsigned ticks) override;
    bool KeyDown(SDLKey key, SDLMod mod, wchar_t character, bool down) override;
    virtual void WaitOnThreads() {}
    virtual void InitGame() {}
    virtual void DestroyGame() {}
    virtual void SetFullScreen(bool on);
    virtual void ShowOptions();
    virtual bool MultiplayerGame() { return false; }
    // We ship no updater: answers false.
    virtual bool HandleUpdate(bool check, const std::wstring& iniPath, const std::wstring& other);

    // 1 solo, 2 team: the game variant and state 12; 11 quits.
    void ButtonClicked(int id, int value) override;
    void Cue(CastMember* member, int cue, int value) override;
    using CueListener::Cue;
    void ChangeStateSound(int state, int delay) override;
    // Closes the framework's options (4) and rules (5) dialogs.
    void DialogButtonClicked(int dialogId, int button, int value) override;
    void DialogDetached(int dialogId) override;

    void SetEarlyUpdate(bool on) { _earlyUpdate = on; }
    void SetGameVariant(int variant) { _gameVariant = variant; }
    int GetGameVariant() const { return _gameVariant; }
    // Opens the rules dialog (id 5) from the rules configuration.
    void ShowRules();
    // The current cast of the application's animation manager.
    Cast* GetCast() const;
    Application* GetApp() const { return _app; }

    // The framework's menu and dialog configurations; LoadMenuResources fills them.
    ConfigFile* _menuConfig = nullptr;
    ConfigFile* _rulesConfig = nullptr;
    ConfigFile* _optionsConfig = nullptr;
    ConfigFile* _playAsConfig = nullptr;
    ConfigFile* _tellFriendConfig = nullptr;
    ConfigFile* _loginConfig = nullptr;
    ConfigFile* _highDetailConfig = nullptr;
    std::wstring _playAsPrefix;
    bool _menuResourcesLoaded = false;
    CastMemberDialog* _optionsDialog = nullptr; // id 4
    CastMemberDialog* _rulesDialog = nullptr;   // id 5

protected:
    Application* _app;
    bool _earlyUpdate = false;
    int _gameVariant = 0;
};

class AnimatedAppScript : public AppScript {
public:
    AnimatedAppScript(Application* app, GameTime* time);
    ~AnimatedAppScript() override;

    // 8 start, 9 to the menu, 11 main menu, 12 play, 17 back, 20 quit.
    void DoState(int state) override;
    // Opens the menu configurations (cfg/menu.cfg and the dialog files) once.
    int LoadMenuResources(bool load) override;

    // The main menu's cast, built from the menu configuration in state 8.
    Cast* GetMenuCast() const { return _menuCast.get(); }
    void BuildMenuCast();

private:
    std::vector<std::unique_ptr<ConfigFile>> _ownedConfigs;
    std::unique_ptr<Cast> _menuCast;
    bool _updateChecked = false;
    bool _gameResourcesAsked = false;
};
