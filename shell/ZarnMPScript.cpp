// The main script: construction, the state table, the frame tick, the screen switch, the
// main-menu texts, the cue handler and the buttons.
#include "shell/ZarnMPScript.h"

#include "game/ZarnLogic.h"
#include "screens/AvatarLoader.h"
#include "screens/PlayerRecord.h"
#include "screens/PopulationServlet.h"
#include "screens/ServletReader.h"
#include "shell/BootWindow.h"
#include "shell/Bot.h"
#include "shell/LoginRecord.h"
#include "shell/ProfileWindow.h"
#include "shell/WebWindow.h"
#include "shell/ZarnMP.h"
#include "shell/ZarnMPConfigFile.h"
#include "shell/ZarnMatcher.h"

#include "framework/app/Framework.h"
#include "framework/audio/Channel.h"
#include "framework/audio/Sound.h"
#include "framework/cast/AnimationManager.h"
#include "framework/cast/Cast.h"
#include "framework/cast/CastMemberDialog.h"
#include "framework/cast/CastMemberText.h"
#include "framework/config/ConfigFile.h"
#include "framework/core/Clock.h"
#include "framework/gfx/ImageResources.h"

#include <SDL.h>

namespace {

// DoScript compares with a strict greater-than, so a refresh is due from 60001 ms after the last
// one.
const unsigned POPULATION_REFRESH_MS = 60000;

// Prefers the application's own manager and falls back to the shared instance when there is no
// application or it has none. DoState and DoScript still test the result for null.
AnimationManager* Manager(ZarnMP* app) {
    return app && app->GetAnimationManager() ? app->GetAnimationManager() : AnimationManager::Instance();
}

} // namespace

// The three screens are members, so they exist before this body runs and their casts can be named
// here. InitGame comes last, when the sparkle configurations are already open.
ZarnMPScript::ZarnMPScript(ZarnMP* app, GameTime* time) : AnimatedAppScript(app, time), _application(app) {
    SetName(L"ZarnMPScript");
    if (Cast* c = _soloScreen.GetCast())
        c->SetName(L"Solo screen cast");
    if (Cast* c = _teamScreen.GetCast())
        c->SetName(L"Solo screen cast");
    SetEarlyUpdate(true);
    _sparkleIntroConfig = new ConfigFile(L"cfg/animations/sparkleintro.cfg", false, false, false, false);
    _sparkleRedConfig = new ConfigFile(L"cfg/animations/sparkleredteam.cfg", false, false, false, false);
    _sparkleBlueConfig = new ConfigFile(L"cfg/animations/sparkleblueteam.cfg", false, false, false, false);
    _sparkleBurstConfig = new ConfigFile(L"cfg/animations/sparkledoubletriple.cfg", false, false, false, false);
    InitGame();
}

ZarnMPScript::~ZarnMPScript() {
    // The background is taken off the cast first, while this object's members are still intact.
    DestroyGame();
    delete _population;
    _population = nullptr;
    // The cast owns the texts.
    _welcomeText = _signInText = _soloCountText = _teamCountText = nullptr;
    // Dialogs and menus go through Cast::SafeDelete, the other objects through plain delete.
    // Clearing the pointer keeps code that runs later in the teardown from reaching a dead dialog.
    Cast::SafeDelete(_optionsDialog);
    _optionsDialog = nullptr;
    Cast::SafeDelete(_rulesDialog);
    _rulesDialog = nullptr;
    Cast::SafeDelete(_loginDialog);
    _loginDialog = nullptr;
    delete _loginRecord;
    _loginRecord = nullptr;
    delete _webWindow;
    _webWindow = nullptr;
    Cast::SafeDelete(_messageDialog);
    _messageDialog = nullptr;
    Cast::SafeDelete(_messageDialog2);
    _messageDialog2 = nullptr;
    delete _dialogConfig;
    delete _menuDialogConfig;
    Cast::SafeDelete(_menuDialog);
    _menuDialog = nullptr;
    delete _bootWindow;
    _bootWindow = nullptr;
    delete _bootLockConfig;
    delete _profileWindow;
    _profileWindow = nullptr;
    Cast::SafeDelete(_userMenu);
    _userMenu = nullptr;
    delete _userMenuConfig;
    delete _playersConfig;
    _playersConfig = nullptr;
    delete _sparkleIntroConfig;
    delete _sparkleRedConfig;
    delete _sparkleBlueConfig;
    delete _sparkleBurstConfig;
    delete _logic;
    _logic = nullptr;
}

// Runs the framework's handling of a state first and then adds the client's own. Start-up goes 8,
// 113, 9; entering a lobby goes 100, 101, 102. A lost or failed connection (109, 110) passes
// through 107 to 17, while a forfeit or a full team (111, 112) returns to the team lobby through
// 116. The reason is kept in a flag, and the message appears only after the new screen is up.
void ZarnMPScript::DoState(int state) {
    // State 8 is held back from the framework until state 113 runs it, so that the saved sign-in
    // is started first.
    if (state != 8)
        AnimatedAppScript::DoState(state);
    AnimationManager* manager = Manager(_application);
    switch (state) {
    case 8:
        // The saved sign-in is tried once per script object; later visits to state 8 go straight
        // on to 113.
        if (_firstStart) {
            _firstStart = false;
            // OpenPlayersConfig opens the file only when it is not open, so dropping the old
            // object forces a fresh read.
            delete _playersConfig;
            _playersConfig = nullptr;
            OpenPlayersConfig();
            std::wstring name, password;
            if (ReadSavedLogin(name, password))
                Login(name, password, L"");
        }
        ChangeState(113, 500);
        break;
    case 11:
        // Comes back to this state until LoadGameResources has set the flag. The rest of the case
        // runs on each of these visits, so it must stand being repeated.
        if (!_gameResourcesLoaded)
            ChangeState(11, 100);
        // The four texts are made together, so testing one of them is enough to avoid building a
        // second set.
        if (!_welcomeText && _application && _application->GetConfig()) {
            ZarnMPConfigFile* c = _application->GetConfig();
            Cast* cast = GetCast();
            const Color black(0, 0, 0, 255);
            _welcomeText = new CastMemberText(cast, L"Welcome to the Party!", c->_welcomeFont, c->_welcomeColor,
                                              c->_welcomeColor, c->_welcomeShadowColor, c->_welcomeWidth,
                                              c->_welcomePos.x, c->_welcomePos.y, 20);
            _welcomeText->SetName(L"welcome text");
            _signInText = new CastMemberText(cast, L"Sign In...", c->_signInFont, c->_signInColor, c->_signInColor2,
                                             c->_signInShadowColor, c->_signInWidth, c->_signInPos.x,
                                             c->_signInPos.y, 20);
            _signInText->SetName(L"sign-in text");
            // A click on this text arrives in ButtonClicked as id 104, which signs in or out.
            _signInText->SetID(104);
            _signInText->SetButtonListener(this);
            _soloCountText = new CastMemberText(cast, L"0 Players", c->_soloCountFont, c->_welcomeColor,
                                                c->_welcomeColor, c->_welcomeShadowColor, c->_soloCountWidth,
                                                c->_soloCountPos.x, c->_soloCountPos.y, 20);
            _soloCountText->SetName(L"solo count text");
            _teamCountText = new CastMemberText(cast, L"0 Players", c->_teamCountFont, c->_welcomeColor,
                                                c->_welcomeColor, c->_welcomeShadowColor, c->_teamCountWidth,
                                                c->_teamCountPos.x, c->_teamCountPos.y, 20);
            _teamCountText->SetName(L"team count text");
            for (CastMemberText* t : {_welcomeText, _signInText, _soloCountText, _teamCountText}) {
                t->Justify(2, true);
                // The sign-in text has its own shadow offset; the other three share the welcome
                // text's.
                t->SetDropShadow(t == _signInText ? c->_signInShadow : c->_welcomeShadow, black, 64);
            }
        }
        _mainMenuReached = true;
        UpdateCounts();
        UpdateWelcomeText(L"");
        ShowPendingDialogs();
        // "audio_failed" stands alone on its visit.
        if (_loginDialogWaiting && _musicOn) {
            _loginDialogWaiting = false;
            ShowLoginDialog(L"");
            // The dialog pointer may be null if the dialog did not open, so it is used only after
            // the check that it is showing.
            if (_unreachableWaiting && IsLoginDialogShowing())
                _loginDialog->ShowSiteUnreachable();
            _unreachableWaiting = false;
        }
        _introSparkles = true;
        break;
    case 100:
        ImageResources::Load(L"mp-ui");
        // Polls until the resources are marked as loaded, and only then lets state 101 set up the
        // screens.
        if (_gameResourcesLoaded)
            ChangeState(101);
        else
            ChangeState(100, 100);
        break;
    case 101:
        // The episode mode is set before Init, and all three screens are initialised before
        // SetScreen activates one.
        _soloScreen.SetEpisodeMode(_episodeMode);
        _soloScreen.Init();
        _teamScreen.Init();
        _gameScreen.Init(GetGameVariant());
        // The variant doubles as the screen number: 1 opens the solo room list and 2 the team room
        // list.
        SetScreen(GetGameVariant());
        ChangeState(102);
        break;
    case 102:
        if (manager) {
            // No following state is named here. The script passes itself as the fade's listener,
            // and a cue of 1 or 6 to 8 arriving in this state makes Cue call ChangeState.
            manager->FadeIn(400, this, false);
            manager->SetFadePriority(DIALOG_FADE_PRIORITY);
        }
        break;
    case 103:
        // The flags were set by states 111 and 112. Each is cleared before its message opens, so
        // the message is not repeated on the next visit, and a forfeit takes precedence over a
        // full team.
        if (_teamForfeit) {
            _teamForfeit = false;
            ShowMessageDialog(L"teamforfeit", 130);
        } else if (_teamFull) {
            _teamFull = false;
            ShowMessageDialog(L"teamfull", 131);
        }
        break;
    case 104:
        // A logic left from an earlier game is deleted before the new one is made, so at most one
        // exists.
        delete _logic;
        _logic = new ZarnLogic(GetGameTime());
        _logic->Init();
        break;
    case 105:
        ChangeState(104, 200);
        break;
    case 107:
        KillLogic();
        DebugVar(0, L"Returning to main screen");
        ChangeState(17, 50);
        break;
    case 109:
        // The flag outlives KillLogic in state 107 and is turned into a dialog by
        // ShowPendingDialogs once the main menu is reached.
        _disconnected = true;
        Channel::DetachCueListener(nullptr);
        ChangeState(107, 50);
        break;
    case 110:
        _didNotConnect = true;
        ChangeState(107, 50);
        break;
    case 111:
        KillLogic();
        _teamForfeit = true;
        Channel::DetachCueListener(nullptr);
        ChangeState(116, 50);
        break;
    case 112:
        KillLogic();
        _teamFull = true;
        Channel::DetachCueListener(nullptr);
        ChangeState(116, 50);
        break;
    case 113:
        // This is the framework's share of state 8, put off until now.
        AnimatedAppScript::DoState(8);
        // The population reader and the avatar loader are made once and kept. On a later visit the
        // existing reader is only asked to refresh.
        if (!_population)
            _population = new PopulationServlet();
        else
            PopulationReader.SetRefreshFlag(true);
        if (!_avatarLoader && _application)
            _avatarLoader = new AvatarLoader(_application);
        ChangeState(9);
        break;
    case 114:
        ChangeState(20);
        break;
    case 115:
        // Returns to the solo room list without the resource wait of state 100; state 116 does the
        // same for teams.
        _soloScreen.Init();
        _gameScreen.Init(1);
        SetScreen(1);
        ChangeState(102);
        break;
    case 116:
        _teamScreen.Init();
        _gameScreen.Init(2);
        SetScreen(2);
        ChangeState(102);
        break;
    default:
        break;
    }
}

void ZarnMPScript::ShowPendingDialogs() {
    // Without sound only this message is shown. The other flags stay set and wait for a visit with
    // sound on.
    if (!_musicOn) {
        ShowMessageDialog(L"audio_failed", 132);
        return;
    }
    if (_didNotConnect) {
        _didNotConnect = false;
        ShowMessageDialog(L"didnotconnect", 120);
    }
    if (_disconnected) {
        _disconnected = false;
        // A text set earlier is kept; only an empty one is replaced by the general sentence.
        if (_errorText.empty())
            _errorText = L"Connection to game server lost";
        if (CastMemberDialog* d = ShowMessageDialog(L"disconnected", 120))
            if (DialogItem* item = d->GetItemByID(10))
                item->SetText(_errorText);
    }
}

// The framework's tick comes first, then the bot, the sparkles and the game logic. The logic
// pointer is tested just before use, because it is null outside a game.
void ZarnMPScript::DoScript(unsigned ticks) {
    AnimatedAppScript::DoScript(ticks);
    if (TheBot)
        TheBot->DoScript(ticks);
    UpdateSparkles();
    if (_logic)
        _logic->DoScript(ticks);
    // Counts frames down and acts once on reaching zero: a value of 3 repaints on the third frame,
    // after which the counter rests at 0. Full-screen mode skips the repaint.
    if (_repaintCountdown > 0 && --_repaintCountdown == 0) {
        AnimationManager* manager = Manager(_application);
        if (manager && !manager->IsFullScreen()) {
            if (_application)
                _application->OnMouseFocus();
            manager->RepaintAll(false);
        }
    }
    if (GetState() == 11) {
        const unsigned now = fw::Ticks();
        // The unsigned subtraction stays right when the 32-bit tick counter wraps: with a last
        // refresh at 4294967000 and now at 60000 the difference is 60296, so a refresh is due.
        if (now - _lastPopulationRefresh > POPULATION_REFRESH_MS) {
            _lastPopulationRefresh = now;
            PopulationReader.SetRefreshFlag(true);
        }
    }
}

int ZarnMPScript::LoadMenuResources(bool load) {
    // The framework script's own loader makes the same files with the same parents.
    return AnimatedAppScript::LoadMenuResources(load);
}

void ZarnMPScript::DestroyGame() {
    if (Cast* cast = GetCast())
        cast->SetBackground(nullptr);
}

void ZarnMPScript::SetFullScreen(bool on) { AnimatedAppScript::SetFullScreen(on); }

// Passes the cue to the framework, the state machine and the game logic in that order. The
// framework receives 0 in place of the value, while the logic gets the real one. Only states from
// 100 up are advanced here.
void ZarnMPScript::Cue(CastMember* member, int cue, int value) {
    AppScript::Cue(member, cue, 0);
    if (GetState() >= 100 && (cue == 1 || (cue >= 6 && cue <= 8)))
        ChangeState();
    if (_logic)
        _logic->Cue(member, cue, value);
}

void ZarnMPScript::ChangeStateSound(int state, int delay) { ChangeState(state, delay); }

// Dialogs are closed for any screen number, even one that the switch does not handle. A message
// meant for the new screen must therefore be opened after this call.
void ZarnMPScript::SetScreen(int screen) {
    CloseDialogs();
    switch (screen) {
    case 1:
        _gameScreen.ClearPlayers();
        _soloScreen.Activate(true);
        // Only the two room lists set the team mode. Screens 4 and 6 leave it alone, so during a
        // game it still tells which list the player came from.
        _teamMode = false;
        _soloScreen.PlayersChanged();
        break;
    case 2:
        _gameScreen.ClearPlayers();
        _teamScreen.Activate(true);
        _teamMode = true;
        _teamScreen.PlayersChanged();
        break;
    case 4:
        // The game screen is activated before both room lists are switched off, and the closing
        // ChangeState call moves the state machine on.
        _gameScreen.Activate(true);
        _soloScreen.Activate(false);
        _teamScreen.Activate(false);
        _gameScreen.PlayersChanged();
        ChangeState();
        break;
    case 6:
        _gameScreen.ClearPlayers();
        _soloScreen.Activate(false);
        _teamScreen.Activate(false);
        _gameScreen.Activate(false);
        break;
    default:
        break;
    }
}

// Deletes the logic before the client it played through is signed off and deleted, then hides the
// screens. It can be called with no game running. SetScreen(6) also closes dialogs, which is why
// states 109 to 112 note their reason in a flag instead of showing it at once.
void ZarnMPScript::KillLogic() {
    DebugVar(0, L"Killing logic");
    delete _logic;
    _logic = nullptr;
    if (_application) {
        _application->SignOffMatcher();
        _application->DeleteMatcher();
    }
    SetScreen(6);
}

// The result is not null, so ButtonClicked uses it unchecked. UpdateWelcomeText reads the member
// instead and so does not create a record just to draw a greeting.
LoginRecord* ZarnMPScript::GetLoginRecord() {
    if (!_loginRecord)
        _loginRecord = new LoginRecord(this);
    return _loginRecord;
}

WebWindow* ZarnMPScript::GetWebWindow() {
    if (!_webWindow)
        _webWindow = new WebWindow(Manager(_application), this);
    return _webWindow;
}

// The argument is ignored. Setting the flag is what ends the waiting in states 11 and 100.
bool ZarnMPScript::LoadGameResources(bool /*load*/) {
    if (_gameResourcesLoaded)
        return false;
    _gameResourcesLoaded = true;
    return true;
}

// A given name takes precedence over the one in the account record. An empty name shows the
// record's name when somebody is signed in, and the guest texts otherwise.
void ZarnMPScript::UpdateWelcomeText(const std::wstring& name) {
    const bool signedIn = _loginRecord && _loginRecord->IsLoggedIn();
    if (name.empty() && !signedIn) {
        if (_welcomeText)
            _welcomeText->SetText(L"Welcome to the Party!");
        if (_signInText)
            _signInText->SetText(L"Sign in...");
        return;
    }
    // The record cannot be null where it is read here: an empty name gets past the test above only
    // if somebody is signed in.
    const std::wstring shown = name.empty() ? _loginRecord->GetName() : name;
    if (_welcomeText)
        _welcomeText->SetText(L"Welcome, " + NameBeforeAt(shown));
    if (_signInText)
        _signInText->SetText(L"If this isn't you, sign out...");
}

void ZarnMPScript::UpdateCounts() {
    if (_population)
        _population->Update();
    // Only exactly 1 takes the singular: 0 gives "0 Players" and 1 gives "1 Player". Without a
    // population reader both texts show 0.
    auto count = [](int n) { return std::to_wstring(n) + (n == 1 ? L" Player" : L" Players"); };
    if (_soloCountText)
        _soloCountText->SetText(count(_population ? _population->solo : 0));
    if (_teamCountText)
        _teamCountText->SetText(count(_population ? _population->team : 0));
}

void ZarnMPScript::ShowQuitVoice() {
    // Passes 114 along with the voice, the state whose case in DoState goes on to state 20.
    Sound::PlayOneOf(L"VO_PLAYERQUITS", 0, this, 114, 1);
}

// Sorts clicks by id: 1 to 10 need an account, 11 quits, and everything else goes to the framework
// first. Ids of 100 and up are then handled here as well.
void ZarnMPScript::ButtonClicked(int id, int value) {
    // The id is handed to RequireLogin, and the click goes no further. ReplayButton can carry it
    // out later.
    if (id >= 1 && id <= 10 && !GetLoginRecord()->IsLoggedIn()) {
        RequireLogin(id);
        Sound::Play(L"AU_DIALOG_SELECT");
        return;
    }
    // Quitting bypasses the framework's handler. The logic is deleted before the application shuts
    // down its connection, and the parting voice comes last.
    if (id == 11) {
        Channel::FadeAll(50);
        delete _logic;
        _logic = nullptr;
        if (_application)
            _application->Shutdown();
        ShowQuitVoice();
        return;
    }
    AnimatedAppScript::ButtonClicked(id, value);
    if (id < 100)
        return;
    // The host is joined without a slash, so each path passed to page must begin with one.
    const std::wstring home = L"http://" + (_application ? _application->GetWebHost() : std::wstring());
    auto page = [&](const wchar_t* path) {
        _pendingPage = home + path;
        OpenPage(_pendingPage);
    };
    switch (id) {
    case 100:
        ShowMenuDialog(L"mainmenu", 100);
        break;
    case 101:
        page(L"/dispatchEditProfile.do?method=myprofile&pg=account");
        break;
    case 102:
        page(L"/zarnival/help/help.jsp?faq=gettingstarted");
        break;
    case 103:
        page(L"/dispatchEditProfile.do?method=myprofile");
        break;
    case 104: {
        Framework* fw = Framework::GetApp();
        CastMember* cursor = fw ? fw->GetCursorMember() : nullptr;
        // The system cursor is queried only when SDL video is running; otherwise 0 is logged.
        DebugVar(0, L"Cursor: %d %d", SDL_WasInit(SDL_INIT_VIDEO) ? SDL_ShowCursor(SDL_QUERY) : 0,
                 cursor && cursor->IsVisible() ? 1 : 0);
        // Neither signing in nor signing out from here should leave an earlier button's page
        // pending.
        _pendingPage.clear();
        if (!GetLoginRecord()->IsLoggedIn()) {
            ShowLoginDialog(L"");
        } else {
            // Empty values forget the saved sign-in, so the next start does not sign the player in
            // again after this sign-out.
            SaveLogin(L"", L"");
            OpenPage(home + L"/zarnival/login/logoutt.jsp");
        }
        break;
    }
    case 105:
        page(L"/Buddy.do?method=form");
        break;
    case 106:
        page(L"/SubmitQuestion.do");
        break;
    case 107:
        page(L"/Avatar.do?method=builder");
        break;
    case 113:
    case 115:
    case 116:
    case 117:
    case 126:
    case 213:
    case 215:
    case 227:
        CloseBootWindow();
        break;
    case 125:
        // State 107 runs KillLogic after the delay, but the room is left at once here.
        // SignOffMatcher and DeleteMatcher are thus called a second time and must accept that the
        // client is already gone.
        ChangeState(107, 50);
        if (_application) {
            _application->SignOffMatcher();
            _application->DeleteMatcher();
        }
        _soloScreen.Activate(false);
        _teamScreen.Activate(false);
        break;
    case 134:
        CloseProfileWindow();
        break;
    case 234:
    case 334:
    case 434:
        // The window may have been closed already. The button id itself selects the page.
        if (_profileWindow)
            _profileWindow->SelectPage(id);
        break;
    default:
        DebugVar(0, L"Unknown button id %d", id);
        break;
    }
}

bool ZarnMPScript::RequireLogin(int button) { return GetLoginRecord()->RequireLogin(button); }

// Calls the framework's handler directly, so the account test in ButtonClicked is not run again.
// Ids outside 1 to 10 are ignored.
void ZarnMPScript::ReplayButton(int button) {
    if (button >= 1 && button <= 10)
        AnimatedAppScript::ButtonClicked(button, 1);
}

void ZarnMPScript::OpenPage(const std::wstring& url, bool post, const std::string& postData) {
    // Creates the web window on first use. The address is converted to a narrow string, while the
    // post data is passed on as it is and must already be encoded.
    GetWebWindow()->ShowWebWindow(false, "Zarnival", true, WS2S(url), post, postData);
}
