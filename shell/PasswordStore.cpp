// The saved sign-in's password in the Secret Service keyring, or in memory for tests.
#include "shell/PasswordStore.h"

#include "framework/core/Debug.h"

#include <cstdlib>
#include <mutex>
#include <sys/stat.h>

#ifdef ZARN_HAVE_LIBSECRET
#include <libsecret/secret.h>
#endif

PasswordStore::~PasswordStore() = default;

bool MemoryPasswordStore::Store(const std::wstring& name, const std::wstring& password) {
    if (!available)
        return false;
    kept[name] = password;
    return true;
}

std::wstring MemoryPasswordStore::Lookup(const std::wstring& name) {
    auto it = kept.find(name);
    // Switching available off hides the kept entries without erasing them; switching it on again
    // brings them back.
    return available && it != kept.end() ? it->second : std::wstring();
}


namespace {

using signin::FromUtf8;
using signin::ToUtf8;

#ifdef ZARN_HAVE_LIBSECRET

SecretSchema MakeSchema() {
    // Zeroing matters: the attribute slots after "user" keep null names, and libsecret ends the
    // list at the first null name.
    SecretSchema s{};
    s.name = "org.zarnival.SignIn";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0].name = "user";
    s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
    return s;
}

const SecretSchema* Schema() {
    static const SecretSchema schema = MakeSchema();
    return &schema;
}

// A session bus must be there already: without one GLib would try to start one (dbus-launch
// on X11), which is not ours to do.
bool SessionBusReachable() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // A set address counts as reachable without a connection attempt; if it is stale, the failure
    // shows up in Available's service call. An empty value counts as unset.
    if (address && *address)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return false;
    struct stat st {};
    // The fallback is the usual per-user bus socket; a plain file of that name does not count.
    return stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

class SecretServiceStore : public PasswordStore {
public:
    bool Available() override {
        // The probe runs once per store object and its answer is kept, failure included. A keyring
        // that starts later is noticed only by a new store, for example after Install(nullptr).
        if (_checked)
            return _available;
        _checked = true;
        if (!SessionBusReachable()) {
            Debug::DebugVar(0, L"PasswordStore: no session bus; the password is not remembered");
            return _available = false;
        }
        GError* error = nullptr;
        SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
        if (!service) {
            Debug::DebugVar(0, L"PasswordStore: no Secret Service (%S); the password is not remembered",
                            error ? error->message : "");
            if (error)
                g_error_free(error);
            return _available = false;
        }
        // The service was fetched only to see whether it answers. The password calls below find it
        // on their own, so this reference is given back at once.
        g_object_unref(service);
        return _available = true;
    }

    bool Store(const std::wstring& name, const std::wstring& password) override {
        if (!Available())
            return false;
        GError* error = nullptr;
        const std::string user = ToUtf8(name);
        const std::string secret = ToUtf8(password);
        // The attribute list must name "user" as the schema does and end with a null. An item with
        // the same user is updated, not duplicated. The call blocks, and may wait while the
        // desktop asks to unlock the keyring.
        const bool ok = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, "Zarnival sign-in",
                                                   secret.c_str(), nullptr, &error, "user", user.c_str(),
                                                   nullptr) != FALSE;
        if (!ok) {
            Debug::DebugVar(0, L"PasswordStore: the keyring did not keep the password (%S)",
                            error ? error->message : "");
        }
        if (error)
            g_error_free(error);
        return ok;
    }

    std::wstring Lookup(const std::wstring& name) override {
        if (!Available())
            return std::wstring();
        GError* error = nullptr;
        const std::string user = ToUtf8(name);
        // Null means either no match or a failure; only the error tells them apart. The caller
        // gets "" in both cases, and a failure is also logged.
        gchar* found = secret_password_lookup_sync(Schema(), nullptr, &error, "user", user.c_str(), nullptr);
        if (error) {
            Debug::DebugVar(0, L"PasswordStore: keyring lookup failed (%S)", error->message);
            g_error_free(error);
        }
        std::wstring out;
        if (found) {
            out = FromUtf8(found);
            // The result is libsecret's own allocation and needs this call, which wipes the text
            // before freeing it.
            secret_password_free(found);
        }
        return out;
    }

    void Clear() override {
        if (!Available())
            return;
        GError* error = nullptr;
        // No attributes: every item of our schema.
        secret_password_clear_sync(Schema(), nullptr, &error, nullptr);
        if (error) {
            Debug::DebugVar(0, L"PasswordStore: keyring clear failed (%S)", error->message);
            g_error_free(error);
        }
    }

private:
    bool _checked = false;
    bool _available = false;
};

#else

// The build without libsecret keeps the same class name, so NewSecretService needs no condition.
// The reason is logged once, on the first call of Available; the other methods stay silent.
class SecretServiceStore : public PasswordStore {
public:
    bool Available() override {
        if (!_logged)
            Debug::DebugVar(0, L"PasswordStore: built without libsecret; the password is not remembered");
        _logged = true;
        return false;
    }
    bool Store(const std::wstring&, const std::wstring&) override { return false; }
    std::wstring Lookup(const std::wstring&) override { return std::wstring(); }
    void Clear() override {}

private:
    bool _logged = false;
};

#endif

// Guards the pointer below, not the calls made on the store. A reference from Current holds only
// until the next Install, which destroys the old store.
std::mutex g_storeMutex;
std::unique_ptr<PasswordStore> g_store;

} // namespace

std::unique_ptr<PasswordStore> PasswordStore::NewSecretService() { return std::make_unique<SecretServiceStore>(); }

PasswordStore& PasswordStore::Current() {
    std::lock_guard<std::mutex> lock(g_storeMutex);
    // Built on first use, and again after Install was given null.
    if (!g_store)
        g_store = NewSecretService();
    return *g_store;
}

void PasswordStore::Install(std::unique_ptr<PasswordStore> store) {
    std::lock_guard<std::mutex> lock(g_storeMutex);
    g_store = std::move(store);
}
