// The main script's side of the sign-in: the login dialog, the saved sign-in (the name in
// players.cfg, the password in the keyring), the sign-in POST and the account pages.
#include "shell/ZarnMPScript.h"

#include "shell/LoginRecord.h"
#include "shell/PasswordStore.h"
#include "shell/WebWindow.h"
#include "shell/ZarnMP.h"
#include "shell/ZarnMPConfigFile.h"

#include "framework/cast/Cast.h"
#include "framework/cast/CastMemberDialog.h"
#include "framework/config/ConfigFile.h"
#include "framework/core/StringUtils.h"

namespace {

// application/x-www-form-urlencoded: UTF-8, unreserved characters kept, space as "+".
std::string FormEncode(const std::wstring& text) {
    // URLEncode writes each code unit up to 255 as that byte, so the UTF-8 bytes go through it.
    return Debug::WS2S(StringUtils::URLEncode(Debug::S2WS(fw::Utf8Encode(text))));
}

std::wstring LowerAscii(std::wstring text) {
    for (wchar_t& c : text)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    return text;
}

} // namespace

ConfigFile* ZarnMPScript::OpenPlayersConfig() {
    if (_playersConfig)
        return _playersConfig;
    const bool fastFailure = Debug::IsFastFailureShown();
    Debug::ShowFastFailure(false);
    _playersConfig = new ConfigFile(S2WS(fw::UserConfigDir() + "/players.cfg"));
    Debug::ShowFastFailure(fastFailure);
    return _playersConfig;
}

bool ZarnMPScript::ReadSavedLogin(std::wstring& name, std::wstring& password) {
    name.clear();
    password.clear();
    if (!_playersConfig)
        return false;
    name = _playersConfig->Value(L"login", L"name", L"").AsString();
    // The password belongs in the keyring; one left in the file by an older version goes.
    if (!_playersConfig->Value(L"login", L"pass", L"").AsString().empty()) {
        DebugVar(0, L"players.cfg: a password kept in the file was removed");
        _playersConfig->Write(L"login", L"pass", L"");
        _playersConfig->Flush();
    }
    if (!name.empty())
        password = PasswordStore::Current().Lookup(name);
    return !name.empty() && !password.empty();
}

void ZarnMPScript::SaveLogin(const std::wstring& name, const std::wstring& password) {
    if (!_playersConfig)
        return;
    _playersConfig->Write(L"login", L"name", name);
    _playersConfig->Write(L"login", L"pass", L"");
    _playersConfig->Flush();
    PasswordStore& store = PasswordStore::Current();
    if (name.empty() || password.empty())
        store.Clear();
    else if (!store.Store(name, password))
        DebugVar(0, L"SaveLogin: no keyring; the password is not remembered");
}

void ZarnMPScript::SaveAcceptedLogin() {
    if (!_pendingLoginName.empty() && !_pendingLoginPassword.empty())
        SaveLogin(_pendingLoginName, _pendingLoginPassword);
    DropPendingLogin();
}

void ZarnMPScript::DropPendingLogin() {
    _pendingLoginName.clear();
    _pendingLoginPassword.clear();
}

std::wstring ZarnMPScript::BuildLoginUrl(const std::wstring& returnTo) {
    std::wstring url = L"https://" + (_application ? _application->GetWebHost() : std::wstring()) + L"/Login.do";
    if (!returnTo.empty())
        url += L"?returnTo=" + StringUtils::URLEncode(returnTo);
    return url;
}

std::string ZarnMPScript::BuildLoginBody(const std::wstring& name, const std::wstring& password) {
    return "name=" + FormEncode(name) + "&pass=" + FormEncode(password);
}

void ZarnMPScript::Login(const std::wstring& name, const std::wstring& password, const std::wstring& returnTo) {
    if (GetLoginRecord()->IsLoggedIn())
        return;
    _pendingLoginName = name;
    _pendingLoginPassword = password;
    const std::wstring url = BuildLoginUrl(returnTo);
    // Signed in only when the site's answer says so (the web window logs it then).
    DebugVar(0, L"Login: signing in as %s", name.c_str());
    GetWebWindow()->ShowSignInPage(WS2S(url), BuildLoginBody(name, password));
}

bool ZarnMPScript::IsLoginDialogShowing() const {
    Cast* cast = GetCast();
    return _loginDialog && cast && cast->Contains(_loginDialog) && _loginDialog->IsVisible();
}

void ZarnMPScript::ShowLoginDialog(const std::wstring& text) {
    if (IsLoginDialogShowing()) {
        SaveLogin(L"", L"");
        _loginDialog->ShowLoginError(text);
        DebugVar(0, L"ShowLoginDialog Error %s", text.c_str());
        return;
    }
    // Until the main menu's cast is up a dialog would go with the start-up cast unseen.
    if (!_mainMenuReached) {
        _loginDialogWaiting = true;
        return;
    }
    DebugVar(0, L"ShowLoginDialog New");
    Cast::SafeDelete(_loginDialog);
    _loginDialog = nullptr;
    if (!_loginConfig)
        LoadMenuResources(true);
    auto* d = new LoginDialog(_loginConfig, GetCast(), 101, this);
    d->SetListener(this);
    d->Init(_loginConfig, L"dialog");
    _loginDialog = d;
    d->Show(0, 0, -1, -1, false, 200);
    // The saved name comes back even when its password could not be kept.
    const std::wstring saved = _playersConfig ? _playersConfig->Value(L"login", L"name", L"").AsString() : L"";
    if (!saved.empty())
        d->SetUsername(saved);
    if (!_noKeyringSaid && !PasswordStore::Current().Available()) {
        _noKeyringSaid = true;
        const std::wstring notice = _loginConfig->Value(L"dialog", L"nokeyring", L"").AsString();
        if (!notice.empty())
            d->ShowLoginError(notice);
    }
}

void ZarnMPScript::ShowSignInUnreachable() {
    // No refusal: the saved sign-in is kept for the next start.
    DropPendingLogin();
    DebugVar(0, L"ShowLoginDialog: the sign-in site could not be reached");
    if (!IsLoginDialogShowing())
        ShowLoginDialog(L"");
    if (IsLoginDialogShowing())
        _loginDialog->ShowSiteUnreachable();
    else
        _unreachableWaiting = true;
}

void ZarnMPScript::LoginButtonClicked(int button) {
    const std::wstring home = L"http://" + (_application ? _application->GetWebHost() : std::wstring());
    switch (button) {
    case 1: {
        // An empty field is said in the dialog; nothing goes to the site.
        if (!_loginDialog || !_loginDialog->CheckFilled())
            return;
        const std::wstring name = LowerAscii(_loginDialog->GetUsername());
        const std::wstring password = _loginDialog->GetPassword();
        // Saved only once the site accepts them.
        Login(name, password, _pendingPage);
        break;
    }
    case 3:
        OpenPage(home + L"/GetUsername.do");
        break;
    case 4:
        OpenPage(home + L"/GetPassword.do");
        break;
    case 5: {
        const bool beta = _application && _application->GetConfig() && _application->GetConfig()->_beta;
        OpenPage(home + L"/Register.do" + (beta ? L"?beta=true" : L""));
        break;
    }
    default:
        break;
    }
}
