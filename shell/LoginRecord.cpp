/*
 * Keeps the signed-in account and at most one main-menu button that waits for it: RequireLogin
 * stores the button and asks for the dialog, and SetLogin later replays it through the owner.
 */
#include "shell/LoginRecord.h"

#include "shell/ZarnMPScript.h"

LoginRecord::LoginRecord(ZarnMPScript* owner) : _owner(owner) {}

LoginRecord::~LoginRecord() = default;

bool LoginRecord::RequireLogin(int button) {
    if (IsLoggedIn())
        return true;
    _pendingButton = button;
    if (_owner)
        _owner->ShowLoginDialog(L"");
    return false;
}

bool LoginRecord::SetLogin(const std::wstring& name, const std::wstring& password, const std::wstring& playerId) {
    _name = name;
    _password = password;
    _playerId = playerId;
    if (_owner)
        _owner->UpdateWelcomeText(L"");
    if (_pendingButton == -1)
        return false;
    int button = _pendingButton;
    // Cleared before the replay, so a RequireLogin made during it keeps the button it stores.
    _pendingButton = -1;
    if (_owner)
        _owner->ReplayButton(button);
    return true;
}

void LoginRecord::Logout() {
    _pendingButton = -1;
    _name.clear();
    _password.clear();
    _playerId.clear();
    if (_owner)
        _owner->UpdateWelcomeText(L"");
}
