#pragma once
// Where the saved sign-in's password lives: the desktop's Secret Service keyring (through
// libsecret) when one is reachable, never players.cfg. Without a keyring the password is not
// remembered and the sign-in page asks again. Tests install an in-memory store.

#include "framework/core/StringUtils.h"

#include <map>
#include <memory>
#include <string>

// Text the service's pages and the keyring carry is UTF-8; a byte that starts no valid
// sequence is read as its Latin-1 character.
namespace signin {
inline std::string ToUtf8(const std::wstring& text) { return fw::Utf8Encode(text); }
inline std::wstring FromUtf8(const std::string& text) { return fw::Utf8Decode(text); }
} // namespace signin

class PasswordStore {
public:
    virtual ~PasswordStore();

    // False: nothing can be kept (Store then fails and Lookup answers "").
    virtual bool Available() = 0;
    virtual bool Store(const std::wstring& name, const std::wstring& password) = 0;
    // "" when nothing is kept for the name.
    virtual std::wstring Lookup(const std::wstring& name) = 0;
    // Forgets every password this program kept.
    virtual void Clear() = 0;

    // The store the client uses: the installed one, else the Secret Service store.
    static PasswordStore& Current();
    // Replaces the store (null goes back to the Secret Service store).
    static void Install(std::unique_ptr<PasswordStore> store);
    static std::unique_ptr<PasswordStore> NewSecretService();
};

class MemoryPasswordStore : public PasswordStore {
public:
    bool Available() override { return available; }
    bool Store(const std::wstring& name, const std::wstring& password) override;
    std::wstring Lookup(const std::wstring& name) override;
    void Clear() override { kept.clear(); }

    bool available = true;
    std::map<std::wstring, std::wstring> kept;
};
