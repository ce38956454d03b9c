#include "shell/ZarnMPScript.h"

#include "game/ZarnLogic.h"
#include "screens/AvatarLoader.h"
#include "screens/PopulationServlet.h"
#include "shell/BootWindow.h"
#include "shell/LoginRecord.h"
#include "shell/ProfileWindow.h"
#include "shell/WebWindow.h"
#include "shell/ZarnMP.h"

#include "framework/app/Framework.h"
#include "framework/cast/CastMemberDialog.h"
#include "framework/config/ConfigFile.h"

ZarnMPScript::ZarnMPScript(ZarnMP* app, GameTime* time) : AnimatedAppScript(app, time), _application(app) {
    SetName(L"ZarnMPScript");
    SetEarlyUpdate(true);
    InitGame();
}

ZarnMPScript::~ZarnMPScript() {
    // built with the main script
    delete _population;
    delete _loginRecord;
    delete _webWindow;
    delete _bootWindow;
    delete _profileWindow;
    delete _playersConfig;
    delete _logic;
}

// built with the main script
void ZarnMPScript::DoState(int state) { AnimatedAppScript::DoState(state); }
void ZarnMPScript::DoScript(unsigned ticks) { AnimatedAppScript::DoScript(ticks); }
int ZarnMPScript::LoadMenuResources(bool load) { return AnimatedAppScript::LoadMenuResources(load); }
void ZarnMPScript::DestroyGame() {}
void ZarnMPScript::SetFullScreen(bool on) { AnimatedAppScript::SetFullScreen(on); }
void ZarnMPScript::ButtonClicked(int id, int value) { AnimatedAppScript::ButtonClicked(id, value); }
void ZarnMPScript::Cue(CastMember* member, int cue, int value) { AnimatedAppScript::Cue(member, cue, value); }
void ZarnMPScript::ChangeStateSound(int state, int delay) { ChangeState(state, delay); }
void ZarnMPScript::DialogButtonClicked(int dialogId, int button, int value) {
    AnimatedAppScript::DialogButtonClicked(dialogId, button, value);
}
void ZarnMPScript::DialogDetached(int dialogId) { AnimatedAppScript::DialogDetached(dialogId); }

void ZarnMPScript::SetScreen(int screen) { _teamMode = screen == 2 ? true : screen == 1 ? false : _teamMode; }

void ZarnMPScript::KillLogic() {
    delete _logic;
    _logic = nullptr;
    if (_application) {
        _application->SignOffMatcher();
        _application->DeleteMatcher();
    }
}

LoginRecord* ZarnMPScript::GetLoginRecord() {
    if (!_loginRecord)
        _loginRecord = new LoginRecord(this);
    return _loginRecord;
}

WebWindow* ZarnMPScript::GetWebWindow() {
    if (!_webWindow)
        _webWindow = new WebWindow(_application ? _application->GetAnimationManager() : nullptr, this);
    return _webWindow;
}

bool ZarnMPScript::LoadGameResources(bool /*load*/) {
    if (_gameResourcesLoaded)
        return false;
    _gameResourcesLoaded = true;
    return true;
}

void ZarnMPScript::UpdateWelcomeText(const std::wstring& /*name*/) {}
void ZarnMPScript::UpdateCounts() {}
CastMemberDialog* ZarnMPScript::ShowMessageDialog(const std::wstring& /*section*/, int /*id*/) { return nullptr; }
CastMemberDialog* ZarnMPScript::ShowMessageDialog2(const std::wstring& /*section*/, int /*id*/) { return nullptr; }
void ZarnMPScript::ShowMenuDialog(const std::wstring& /*section*/, int /*id*/) {}
void ZarnMPScript::ShowUserMenu(const std::wstring& /*menu*/, int /*dialogId*/, Point /*position*/, bool /*flag*/) {}
void ZarnMPScript::ShowBootLockDialog(const std::wstring& /*section*/, const std::wstring& /*text1*/,
                                      const std::wstring& /*text2*/) {}
void ZarnMPScript::ShowProfileWindow(const std::wstring& /*player*/) {}
void ZarnMPScript::ShowTextImage(const std::wstring& /*configPath*/) {}
void ZarnMPScript::CloseDialogs() {}
void ZarnMPScript::CloseBootWindow() {}
void ZarnMPScript::CloseProfileWindow() {}
void ZarnMPScript::CloseWindows() {}
void ZarnMPScript::CloseStartGameDialog() {}
void ZarnMPScript::CloseMenuDialog() {}
void ZarnMPScript::ShowLoginDialog(const std::wstring& /*text*/) {}
bool ZarnMPScript::RequireLogin(int button) { return GetLoginRecord()->RequireLogin(button); }
void ZarnMPScript::ReplayButton(int /*button*/) {}
void ZarnMPScript::Login(const std::wstring& /*name*/, const std::wstring& /*password*/) {}
void ZarnMPScript::SaveLogin(const std::wstring& /*name*/, const std::wstring& /*password*/) {}
std::wstring ZarnMPScript::BuildLoginUrl(const std::wstring& /*returnTo*/) { return std::wstring(); }
std::string ZarnMPScript::BuildLoginBody(const std::wstring& /*name*/, const std::wstring& /*password*/) {
    return std::string();
}
