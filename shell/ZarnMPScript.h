#pragma once
// The main script: carries the player from start-up through the main menu, the lobbies and
// a room's game and back, owns the screens, the game logic, the account record, the web
// window, the side windows, the dialogs and the avatar loader.

#include "comm/OrvoCommMatcherListener.h"
#include "framework/app/AppScript.h"
#include "framework/cast/Listeners.h"
#include "framework/core/Types.h"
#include "screens/GameScreen.h"
#include "screens/SoloRoomSelectScreen.h"
#include "screens/TeamRoomSelectScreen.h"

#include <string>
#include <vector>

class AvatarLoader;
class BootWindow;
class CastMemberDialog;
class CastMemberText;
class ConfigFile;
class LoginDialog;
class LoginRecord;
class MenuDialog;
class PopulationServlet;
class ProfileWindow;
class WebWindow;
class ZarnLogic;
class ZarnMP;

// The statistics of the shown player's profile.
struct ProfileStats {
    int cr = 1500;
    int ber = 1500;
    int ngp = 50000;
    int hs = 123456;
    int tp = 1234567;
    std::wstring lg = L"0";
};

class ZarnMPScript : public AnimatedAppScript, public DialogAttachListener, public RemoveListener {
public:
    // The fade behind the dialogs covers every member of this priority and higher; the
    // dialogs themselves lie above it.
    static constexpr int DIALOG_FADE_PRIORITY = 3;

    ZarnMPScript(ZarnMP* app, GameTime* time);
    ~ZarnMPScript() override;

    void DoState(int state) override;
    void DoScript(unsigned ticks) override;
    void PositionCursor() override {}
    bool KeyDown(SDLKey key, SDLMod mod, wchar_t character, bool down) override;
    int LoadMenuResources(bool load) override;
    void WaitOnThreads() override;
    void InitGame() override;
    void DestroyGame() override;
    void SetFullScreen(bool on) override;
    void ShowOptions() override;
    bool MultiplayerGame() override { return true; }
    bool HandleUpdate(bool check, const std::wstring& iniPath, const std::wstring& other) override;

    void ButtonClicked(int id, int value) override;
    void Cue(CastMember* member, int cue, int value) override;
    using CueListener::Cue;
    void ChangeStateSound(int state, int delay) override;
    void DialogButtonClicked(int dialogId, int button, int value) override;
    void DialogDetached(int dialogId) override;
    using DialogAttachListener::DialogDetached;

    // 1 solo room select, 2 team room select, 4 game screen, 6 none.
    void SetScreen(int screen);
    // Ends the running game and leaves the room.
    void KillLogic();
    // Created on first call.
    LoginRecord* GetLoginRecord();
    WebWindow* GetWebWindow();
    // True on the first call only.
    bool LoadGameResources(bool load);
    void UpdateWelcomeText(const std::wstring& name);
    void UpdateCounts();
    bool IsTeamMode() const { return _teamMode; }
    ZarnLogic* GetLogic() const { return _logic; }
    GameScreen* GetGameScreen() { return &_gameScreen; }
    AvatarLoader* GetAvatarLoader() const { return _avatarLoader; }

    // Dialogs and menus.
    CastMemberDialog* ShowMessageDialog(const std::wstring& section, int id);
    CastMemberDialog* ShowMessageDialog2(const std::wstring& section, int id);
    void ShowMenuDialog(const std::wstring& section, int id);
    void ShowUserMenu(const std::wstring& menu, int dialogId, Point position, bool flag);
    void ShowBootLockDialog(const std::wstring& section, const std::wstring& text1, const std::wstring& text2);
    void ShowProfileWindow(const std::wstring& player);
    // Replaces the game logic's wait text.
    void ShowTextImage(const std::wstring& configPath);
    void CloseDialogs();
    void CloseBootWindow();
    void CloseProfileWindow();
    void CloseWindows();
    void CloseStartGameDialog();
    void CloseMenuDialog();

    // Sign-in.
    void ShowLoginDialog(const std::wstring& text);
    // The sign-in page could not be loaded: the login dialog (opened when it is not) says so.
    void ShowSignInUnreachable();
    bool RequireLogin(int button);
    void ReplayButton(int button);
    // Posts the sign-in in the web window unless somebody is signed in already; the
    // credentials are kept in memory until the site accepts them.
    void Login(const std::wstring& name, const std::wstring& password, const std::wstring& returnTo = L"");
    // players.cfg [login] keeps the name (pass is written empty); the password goes to the
    // keyring. An empty name or password forgets the saved sign-in.
    void SaveLogin(const std::wstring& name, const std::wstring& password);
    // The saved sign-in: the name from players.cfg, the password from the keyring.
    bool ReadSavedLogin(std::wstring& name, std::wstring& password);
    // The site accepted the sign-in: the credentials of the sign-in in progress are saved.
    void SaveAcceptedLogin();
    // The site refused: the sign-in in progress is dropped.
    void DropPendingLogin();
    std::wstring BuildLoginUrl(const std::wstring& returnTo);
    // Form-encoded (UTF-8, percent-encoded) "name=...&pass=...".
    std::string BuildLoginBody(const std::wstring& name, const std::wstring& password);
    // Opens a page of the service in the web window.
    void OpenPage(const std::wstring& url, bool post = false, const std::string& postData = std::string());
    ConfigFile* GetPlayersConfig() const { return _playersConfig; }
    // Opens players.cfg when it is not open (state 8 does it first).
    ConfigFile* OpenPlayersConfig();
    LoginDialog* GetLoginDialog() const { return _loginDialog; }
    bool IsLoginDialogShowing() const;
    // Buttons of the login dialog (id 101).
    void LoginButtonClicked(int button);

    // The main-menu pending dialogs of state 11, in their order.
    void ShowPendingDialogs();
    // Fades the screen back to full over half the dialog's fade time.
    void FadeBack(CastMemberDialog* dialog);
    void FadeOutDialogs();
    void ShowQuitVoice();

    // Sparkles, once a frame.
    void UpdateSparkles();

    ZarnMP* _application;
    ConfigFile* _playersConfig = nullptr;
    ZarnLogic* _logic = nullptr;
    SoloRoomSelectScreen _soloScreen;
    TeamRoomSelectScreen _teamScreen;
    GameScreen _gameScreen;
    bool _teamMode = false;
    LoginRecord* _loginRecord = nullptr;
    LoginDialog* _loginDialog = nullptr;
    // A login dialog asked for before the main menu was up (a saved sign-in refused at
    // start-up); the main menu opens it.
    bool _loginDialogWaiting = false;
    // ... and it is to say that the sign-in site could not be reached.
    bool _unreachableWaiting = false;
    bool _mainMenuReached = false;
    // The sign-in dialog said once that without a keyring the password is not remembered.
    bool _noKeyringSaid = false;
    // The sign-in in progress, saved once the site accepts it.
    std::wstring _pendingLoginName;
    std::wstring _pendingLoginPassword;
    AvatarLoader* _avatarLoader = nullptr;
    PopulationServlet* _population = nullptr;
    unsigned _lastPopulationRefresh = 0;
    std::wstring _pendingPage;
    std::wstring _errorText;
    bool _disconnected = false;
    bool _teamForfeit = false;
    bool _teamFull = false;
    bool _didNotConnect = false;
    bool _musicOn = false;
    int _repaintCountdown = 0;
    bool _questionDump = false;
    bool _showQuestionId = false;
    bool _firstStart = true;
    bool _episodeMode = false;

    // The shown player's profile, filled by the lobby listener.
    std::wstring _profile[8];
    ProfileStats _stats;
    std::vector<MatcherAward> _awards;
    bool _statsReceived = false;
    bool _awardsReceived = false;
    std::vector<std::wstring> _friendsPresent;

    WebWindow* _webWindow = nullptr;
    BootWindow* _bootWindow = nullptr;
    ProfileWindow* _profileWindow = nullptr;

    CastMemberText* _welcomeText = nullptr;
    CastMemberText* _signInText = nullptr;
    CastMemberText* _soloCountText = nullptr;
    CastMemberText* _teamCountText = nullptr;

    ConfigFile* _dialogConfig = nullptr;
    ConfigFile* _menuDialogConfig = nullptr;
    ConfigFile* _userMenuConfig = nullptr;
    ConfigFile* _bootLockConfig = nullptr;
    CastMemberDialog* _messageDialog = nullptr;
    CastMemberDialog* _messageDialog2 = nullptr;
    MenuDialog* _menuDialog = nullptr;
    MenuDialog* _userMenu = nullptr;

    ConfigFile* _sparkleIntroConfig = nullptr;
    ConfigFile* _sparkleRedConfig = nullptr;
    ConfigFile* _sparkleBlueConfig = nullptr;
    ConfigFile* _sparkleBurstConfig = nullptr;
    bool _introSparkles = false;
    int _introCounter = 0;
    int _introPeriod = 0;
    bool _redSparkles = false;
    bool _blueSparkles = false;
    int _teamSparkleCounter = 0;
    int _teamSparklePeriod = 0;
    bool _burstPending = false;

    bool _gameResourcesLoaded = false;
};
