#pragma once
// The signed-in account: name, password and player id, and a main-menu button that waits
// for a sign-in. An empty name means nobody is signed in.

#include <string>

class ZarnMPScript;

class LoginRecord {
public:
    explicit LoginRecord(ZarnMPScript* owner);
    virtual ~LoginRecord();

    bool IsLoggedIn() const { return !_name.empty(); }
    // True when signed in; otherwise keeps the button and asks for the sign-in dialog.
    bool RequireLogin(int button);
    // True when a waiting button was replayed.
    bool SetLogin(const std::wstring& name, const std::wstring& password, const std::wstring& playerId);
    void Logout();

    const std::wstring& GetName() const { return _name; }
    const std::wstring& GetPassword() const { return _password; }
    const std::wstring& GetPlayerId() const { return _playerId; }
    int GetPendingButton() const { return _pendingButton; }

private:
    std::wstring _password;
    std::wstring _playerId;
    std::wstring _name;
    ZarnMPScript* _owner;
    int _pendingButton = -1;
};
