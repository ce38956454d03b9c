// The main script's message dialogs, menus, side windows and the buttons and removals of
// every dialog that reports to it.
#include "shell/ZarnMPScript.h"

#include "game/ZarnLogic.h"
#include "screens/Screen.h"
#include "screens/ZVScreen.h"
#include "shell/BootWindow.h"
#include "shell/LoginRecord.h"
#include "shell/ProfileWindow.h"
#include "shell/ZarnMP.h"
#include "shell/ZarnMatcher.h"

#include "framework/app/Framework.h"
#include "framework/cast/AnimationManager.h"
#include "framework/cast/Cast.h"
#include "framework/cast/CastMemberDialog.h"
#include "framework/cast/CastMemberTextImage.h"
#include "framework/config/ConfigFile.h"

#include <algorithm>

namespace {

// The user menu closes itself (and every framework dialog with it) on a press outside it.
class UserMenuDialog : public MenuDialog {
public:
    UserMenuDialog(ConfigFile* config, Cast* cast, int id, ZarnMPScript* script)
        : MenuDialog(config, cast, id, script), _script(script) {}
    // Nothing may follow this call: CloseMenuDialog hands this very dialog to SafeDelete.
    void MouseDownOutsideOfDialog() override { _script->CloseMenuDialog(); }

private:
    // The base class gets the same script as its listener; this typed copy is only there to reach
    // CloseMenuDialog.
    ZarnMPScript* _script;
};

ConfigFile* ThemeConfig() {
    Framework* fw = Framework::GetApp();
    return fw ? fw->GetThemeConfig() : nullptr;
}

// The global manager stands in only when there is no cast. A cast whose own manager is null gives
// null, so callers test the result.
AnimationManager* ManagerOf(Cast* cast) {
    return cast ? cast->GetAnimationManager() : AnimationManager::Instance();
}

// The cast of the screen on display, else the script's.
Cast* ScreenCast(ZarnMPScript* script) {
    if (ZVScreen* s = CurrentScreen)
        if (Cast* c = s->GetCast())
            return c;
    return script->GetCast();
}

} // namespace

// Replaces the current message dialog with one built from the given section of dialogs.cfg. The
// caller gets a pointer that _messageDialog keeps, so it goes stale at the next call, or once
// DialogDetached reports id 124 or 135.
CastMemberDialog* ZarnMPScript::ShowMessageDialog(const std::wstring& section, int id) {
    if (AnimationManager* m = AnimationManager::Instance())
        m->SetFadePriority(DIALOG_FADE_PRIORITY);
    // Loaded on first use and then shared with ShowMessageDialog2, whichever of the two runs
    // first.
    if (!_dialogConfig)
        _dialogConfig = new ConfigFile(L"cfg/dialogs.cfg", ThemeConfig());
    // Closing comes before the delete, so that the old dialog is detached while _messageDialog
    // still points to it. It must also precede the new dialog, which the disposal of the cast's
    // dialogs would otherwise take along.
    CloseDialogs();
    Cast::SafeDelete(_messageDialog);
    _messageDialog = nullptr;
    auto* d = new CastMemberDialogResizable(_dialogConfig, GetCast(), id, nullptr, this);
    d->Init(_dialogConfig, section);
    _messageDialog = d;
    d->Show(0, 0, -1, -1, false, 200);
    d->Move(d->GetX(), d->GetY(), true);
    return d;
}

// Works like ShowMessageDialog but keeps its dialog in a pointer of its own. CloseDialogs detaches
// the first message dialog too, so this one takes its place on screen instead of joining it.
CastMemberDialog* ZarnMPScript::ShowMessageDialog2(const std::wstring& section, int id) {
    if (AnimationManager* m = AnimationManager::Instance())
        m->SetFadePriority(DIALOG_FADE_PRIORITY);
    if (!_dialogConfig)
        _dialogConfig = new ConfigFile(L"cfg/dialogs.cfg", ThemeConfig());
    CloseDialogs();
    Cast::SafeDelete(_messageDialog2);
    _messageDialog2 = nullptr;
    auto* d = new CastMemberDialogResizable(_dialogConfig, GetCast(), id, nullptr, this);
    d->Init(_dialogConfig, section);
    _messageDialog2 = d;
    d->Show(0, 0, -1, -1, false, 200);
    // Sits 95 higher than where Show put it: a y of 250 becomes 155.
    d->Move(d->GetX(), d->GetY() - 95, true);
    return d;
}

// Unlike the message dialogs, a menu does not call CloseDialogs first, so an attached message
// dialog or side window stays. The menu joins the cast of the current screen, while the fade runs
// on the manager of the script's cast, the same one FadeBack uses later.
void ZarnMPScript::ShowMenuDialog(const std::wstring& section, int id) {
    if (AnimationManager* m = AnimationManager::Instance())
        m->SetFadePriority(DIALOG_FADE_PRIORITY);
    if (!_menuDialogConfig)
        _menuDialogConfig = new ConfigFile(L"cfg/menudialog.cfg", ThemeConfig());
    Cast::SafeDelete(_menuDialog);
    _menuDialog = nullptr;
    auto* menu = new MenuDialog(_menuDialogConfig, ScreenCast(this), id, this);
    menu->Init(_menuDialogConfig, section);
    _menuDialog = menu;
    const DialogBackgroundControl* back = menu->GetBackgroundControl();
    // Half the configured fade time is used here and in FadeBack, so both directions take equally
    // long: 400 gives 200 each way.
    if (AnimationManager* m = ManagerOf(GetCast()))
        m->FadeTo(back->GetFadeLevel(), static_cast<unsigned>(back->GetFadeTime() / 2), nullptr);
    menu->Show(0, 0, -1, -1, false, 200);
    // Puts the bottom edge at 530 whatever the menu's height: a menu 300 high starts at y 230.
    menu->Move(menu->GetX(), 530 - menu->GetH(), true);
    // Only the in-game menu gets keys. Esc and Enter both stand for item 5, which
    // DialogButtonClicked answers with nothing but a fade back, so neither key can leave the game.
    if (id == 100) {
        menu->DisposeOnMouseDownOutside(true);
        menu->SetEscItem(5);
        menu->SetEnterItem(5);
    }
}

// The menu does not carry the player it is about. With id 108, DialogButtonClicked reads the name
// from the who's-there list's _menuPlayerName at the moment a button is pressed.
void ZarnMPScript::ShowUserMenu(const std::wstring& menu, int dialogId, Point position, bool /*flag*/) {
    if (!_userMenuConfig)
        _userMenuConfig = new ConfigFile(L"cfg/usermenu.cfg", ThemeConfig());
    Cast::SafeDelete(_userMenu);
    _userMenu = nullptr;
    auto* d = new UserMenuDialog(_userMenuConfig, ScreenCast(this), dialogId, this);
    d->Init(_userMenuConfig, menu);
    d->DisposeOnMouseDownOutside(true);
    _userMenu = d;
    // The left edge stops at 620: a press at x 700 opens the menu at 620, one at 300 opens it at
    // 300.
    d->Show(std::min(position.x, 620), position.y, -1, -1, false, 200);
}

// Brings the fade level back to 255. It reads the time from the dialog's background, so it has to
// run before the dialog is deleted.
void ZarnMPScript::FadeBack(CastMemberDialog* dialog) {
    if (!dialog)
        return;
    if (AnimationManager* m = ManagerOf(GetCast()))
        m->FadeTo(255, static_cast<unsigned>(dialog->GetBackgroundControl()->GetFadeTime() / 2), nullptr);
}

void ZarnMPScript::FadeOutDialogs() {
    // For ids 124 and 135 the detach ends in DialogDetached, which deletes the dialog and clears
    // this pointer, so read the member again afterwards instead of keeping a copy.
    if (_messageDialog && _messageDialog->IsAttached())
        _messageDialog->DetachDialog();
    if (_messageDialog2 && _messageDialog2->IsAttached())
        _messageDialog2->DetachDialog();
    // Detaching a menu reports its removal, which deletes it: fade first.
    if (_menuDialog && _menuDialog->IsAttached()) {
        FadeBack(_menuDialog);
        _menuDialog->DetachDialog();
    }
    if (_userMenu && _userMenu->IsAttached()) {
        FadeBack(_userMenu);
        _userMenu->DetachDialog();
    }
}

// Clears the side windows first, then the dialogs the script holds pointers to, and last whatever
// else the cast still shows. The game screen is told about the room lock even when no boot window
// was open.
void ZarnMPScript::CloseDialogs() {
    if (_bootWindow) {
        _bootWindow->Hide();
        CloseBootWindow();
    }
    CloseProfileWindow();
    _gameScreen.OnRoomLockChanged();
    FadeOutDialogs();
    if (Cast* cast = GetCast())
        cast->ForceDialogsDispose();
}

// Closes the window but keeps the object; ShowBootLockDialog deletes it when it makes the next
// one. Until then Close can be called again on a window already closed.
void ZarnMPScript::CloseBootWindow() {
    if (_bootWindow)
        _bootWindow->Close();
}

void ZarnMPScript::CloseProfileWindow() {
    if (_profileWindow)
        _profileWindow->Close();
}

void ZarnMPScript::CloseWindows() {
    CloseBootWindow();
    CloseProfileWindow();
}

// Ends the dialog through its own Enter handling instead of detaching it, and only if the cast's
// current dialog has id 119, so another dialog is left alone.
void ZarnMPScript::CloseStartGameDialog() {
    if (Cast* cast = GetCast())
        if (CastMemberDialog* d = cast->GetDialog())
            if (d->GetID() == 119)
                d->EnterKeyPressed();
    _gameScreen.OnRoomLockChanged();
}

// Serves the user menu only: _menuDialog is not cleared here, though the cast disposes of all its
// dialogs.
void ZarnMPScript::CloseMenuDialog() {
    if (Cast* cast = GetCast())
        cast->ForceDialogsDispose();
    Cast::SafeDelete(_userMenu);
    _userMenu = nullptr;
}

// ZarnMatcher uses this for lock results, boots and refused votes. Each call replaces the previous
// window, so only the latest notice is shown.
void ZarnMPScript::ShowBootLockDialog(const std::wstring& section, const std::wstring& text1,
                                      const std::wstring& text2) {
    if (!_bootLockConfig)
        _bootLockConfig = new ConfigFile(L"cfg/dbootlock.cfg");
    delete _bootWindow;
    _bootWindow = new BootWindow(_bootLockConfig);
    _bootWindow->Show(section, text1, text2);
    _gameScreen.OnRoomLockChanged();
}

void ZarnMPScript::ShowProfileWindow(const std::wstring& player) {
    delete _profileWindow;
    _profileWindow = new ProfileWindow();
    _profileWindow->Show(player);
    _profileWindow->SetPriority(5);
}

// The image belongs to the running game, in _waitText, so without a game nothing is shown. A
// visible practice text also suppresses it, and an earlier wait text is replaced.
void ZarnMPScript::ShowTextImage(const std::wstring& configPath) {
    if (!_logic)
        return;
    if (_logic->_practiceText && _logic->_practiceText->IsVisible())
        return;
    Cast::SafeDelete(_logic->_waitText);
    _logic->_waitText = nullptr;
    auto* text = new CastMemberTextImage(configPath, nullptr, this, nullptr);
    _logic->_waitText = text;
    text->StartAnimation(0, false);
}

// The base class handles the click first, then the dialog id picks the case and the button number
// the action. These numbers have to agree with the ids passed to the Show methods and the buttons
// in the config files.
void ZarnMPScript::DialogButtonClicked(int dialogId, int button, int value) {
    AnimatedAppScript::DialogButtonClicked(dialogId, button, value);
    // Not to be used after DeleteMatcher, which the menu's leave buttons call below.
    ZarnMatcher* matcher = _application ? _application->GetMatcher() : nullptr;
    switch (dialogId) {
    case 132: // audio_failed
    case 135: // downtime
        ChangeState(20);
        break;
    case 124: // quitconfirm
        if (button == 1) {
            KillLogic();
            if (_application)
                _application->Shutdown();
            ShowQuitVoice();
        }
        break;
    case 119: // startgame
        if (button == 1) {
            if (matcher)
                matcher->SendStartGame();
            ShowTextImage(L"cfg/animations/waitteam.cfg");
            if (_logic)
                _logic->ChangeState();
        }
        break;
    case 100: // the in-game menu
        switch (button) {
        case 1:
            ChangeState(107, 50);
            // Signing off needs the matcher, so it comes before the delete.
            if (_application) {
                _application->SignOffMatcher();
                _application->DeleteMatcher();
            }
            FadeBack(_menuDialog);
            break;
        case 2:
            // The menu goes before the options open; disposing afterwards would take the new
            // dialog as well.
            if (Cast* cast = GetCast())
                cast->ForceDialogsDispose();
            ShowOptions();
            break;
        case 3:
            if (Cast* cast = GetCast())
                cast->ForceDialogsDispose();
            ShowRules();
            // With the script as listener, the removal of the rules reaches DialogDetached as id
            // 5, which deletes them.
            if (_rulesDialog)
                _rulesDialog->SetListener(this);
            break;
        case 4:
        case 7:
            // Cleared at once, because other code here and in ZarnMatcher takes a non-null _logic
            // to mean a game is running.
            delete _logic;
            _logic = nullptr;
            ChangeState(button == 4 ? 115 : 116, 50);
            if (_application) {
                _application->SignOffMatcher();
                _application->DeleteMatcher();
            }
            break;
        case 5:
            FadeBack(_menuDialog);
            break;
        case 6:
            // This also detaches the menu through CloseDialogs, which deletes it, so _menuDialog
            // is null afterwards.
            ShowMessageDialog(L"quitconfirm", 124);
            break;
        default:
            break;
        }
        break;
    case 101:
        LoginButtonClicked(button);
        break;
    case 108: { // the user menu
        const std::wstring player = _gameScreen.GetWhosThereList()->_menuPlayerName;
        if (player.empty() || !matcher)
            break;
        switch (button) {
        case 109:
            matcher->GetProfile(player);
            _statsReceived = false;
            _awardsReceived = false;
            ShowProfileWindow(player);
            break;
        case 110:
            matcher->AddBuddy(player);
            break;
        case 111:
            // Toggles: an ignored player is heard again, any other becomes ignored.
            matcher->SetIgnore(player, !matcher->IsIgnored(player));
            break;
        case 122:
            matcher->SendBootVote(player);
            break;
        case 133:
            matcher->RemoveBuddy(player);
            break;
        default:
            break;
        }
        break;
    }
    case 112:
        if (_messageDialog)
            FadeBack(_messageDialog);
        break;
    default:
        break;
    }
}

// Deletes dialogs once their removal is reported and clears the pointers, so that later checks do
// not touch freed objects. A message dialog with an id not listed, such as 119, stays in its
// pointer until the next Show call replaces it.
void ZarnMPScript::DialogDetached(int dialogId) {
    AnimatedAppScript::DialogDetached(dialogId);
    switch (dialogId) {
    case 4:
        Cast::SafeDelete(_optionsDialog);
        _optionsDialog = nullptr;
        break;
    case 5:
        Cast::SafeDelete(_rulesDialog);
        _rulesDialog = nullptr;
        break;
    case 100:
        // Fades before the delete, as the fade time comes from the menu itself. After
        // FadeOutDialogs this is a second fade to the same level.
        FadeBack(_menuDialog);
        Cast::SafeDelete(_menuDialog);
        _menuDialog = nullptr;
        break;
    case 108:
        Cast::SafeDelete(_userMenu);
        _userMenu = nullptr;
        break;
    case 124:
    case 135:
        Cast::SafeDelete(_messageDialog);
        _messageDialog = nullptr;
        break;
    default:
        break;
    }
}
