/*
 * Connects the owner's EventReceiver to one browser backend, chosen from the environment when the
 * window is made. Vistrel owns a Session, holding the state shared with the backend, and the
 * backend itself; most public calls either read the session or pass to the backend. Events reach
 * the receiver through Session's Link, Loaded, Failed and Closed, each of which returns false when
 * the receiver destroyed the window during the call. The helpers for addresses and forms keep no
 * state, and the process-wide CA file and timeout sit behind a mutex.
 */
#include "vistrel/Vistrel.h"

#include "vistrel/Backend.h"

#include "framework/core/Debug.h"

#include <SDL.h>

#include <cctype>
#include <cstdlib>
#include <mutex>

EventReceiver::~EventReceiver() = default;

namespace vistrel {

namespace {

// Guards g_caFile and g_pageTimeoutMs, which are shared by all windows.
std::mutex g_settingsMutex;
std::string g_caFile;
constexpr int PAGE_TIMEOUT_MS = 30000;
// Zero or less means not set; PageTimeoutMs then gives PAGE_TIMEOUT_MS.
int g_pageTimeoutMs = 0;

// Only text is lowercased, so prefix must be given in lower case.
bool StartsWithNoCase(const std::string& text, const char* prefix) {
    for (std::size_t i = 0; prefix[i]; ++i)
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Returns -1 for anything but a hex digit, which PercentDecode uses to recognise a broken escape.
int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// host and port of "host[:port]"; false for anything with a user part or odd characters.
bool SplitAuthority(const std::string& authority, std::string& host, std::string& port) {
    if (authority.empty())
        return false;
    for (char c : authority)
        if (c == '@' || c == '\\' || static_cast<unsigned char>(c) <= ' ' || c == '%')
            return false;
    std::string::size_type colon = authority.rfind(':');
    // An IPv6 literal has colons of its own, so only one directly after the bracket starts a port:
    // "[::1]:80" splits into "[::1]" and "80".
    if (authority[0] == '[') { // IPv6 literal
        const std::string::size_type close = authority.find(']');
        if (close == std::string::npos)
            return false;
        colon = close + 1 < authority.size() && authority[close + 1] == ':' ? close + 1 : std::string::npos;
    }
    host = Lower(authority.substr(0, colon));
    port = colon == std::string::npos ? "" : authority.substr(colon + 1);
    // "host:" with nothing after the colon is refused, not read as the default port.
    if (host.empty() || (colon != std::string::npos && port.empty()))
        return false;
    for (char c : port)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    // Ports are compared as strings, so "0443" must become "443"; the last digit stays even when
    // it is 0.
    while (port.size() > 1 && port[0] == '0')
        port.erase(0, 1);
    return true;
}

// Input meant for the game window piles up while the browser has the player; motion is
// dropped so the queue keeps room for a quit.
bool QuitWaiting() {
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return false;
    SDL_PumpEvents();
    SDL_Event events[32];
    // Removes motion events in batches of 32 until none is left.
    while (SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_MOUSEMOTIONMASK) > 0) {
    }
    // Peeks without removing, so the quit is still in the queue for the game's own loop.
    return SDL_PeepEvents(events, 1, SDL_PEEKEVENT, SDL_QUITMASK) > 0;
}

// FW_BROWSER=none: nothing is shown; the window reports itself closed.
class NoBackend : public Backend {
public:
    explicit NoBackend(Session& s) : _s(s) {}
    const char* Name() const override { return "none"; }
    void NewWindow(bool, const std::string& url, const std::string&) override {
        Debug::DebugVar(0, L"Vistrel: no browser window; not opening %S", LogAddress(url).c_str());
        _s.showing = true;
    }
    void ResetWindow() override { _s.showing = false; }
    bool PumpEvents(int) override {
        // Closed may destroy the window and this backend with it, so nothing of the object is used
        // after the call.
        if (_s.showing)
            _s.Closed();
        return true;
    }

private:
    Session& _s;
};

} // namespace

// An address that is not http or https leaves o.address empty, so a host check on this origin
// fails.
Origin Origin::Page(const std::string& address) {
    Origin o;
    o.client = false;
    if (!HttpScheme(address).empty())
        o.address = address;
    return o;
}

// Drops the query and fragment, so their parameters do not reach the debug log.
std::string LogAddress(const std::string& address) {
    return address.substr(0, address.find_first_of("?#"));
}

std::string HttpScheme(const std::string& address) {
    if (StartsWithNoCase(address, "https://"))
        return "https";
    if (StartsWithNoCase(address, "http://"))
        return "http";
    return "";
}

bool IsLinkAddress(const std::string& address) { return StartsWithNoCase(address, "link:"); }

std::string StripLinkScheme(const std::string& address) {
    std::string rest = address.substr(5);
    if (rest.compare(0, 2, "//") == 0)
        rest.erase(0, 2);
    return rest;
}

std::string PercentDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        int hi, lo;
        // Two characters must follow the percent sign, and lo is read only when hi was valid. A
        // broken escape such as "%4" or "%zz" is copied as it stands.
        if (text[i] == '%' && i + 2 < text.size() && (hi = HexValue(text[i + 1])) >= 0 &&
            (lo = HexValue(text[i + 2])) >= 0) {
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Encodes for a form body, where a space is "+": "a b&c" becomes "a+b%26c". The loop variable is
// unsigned so that the shift gives an index from 0 to 15 for bytes above 127 too.
std::string FormEncode(const std::string& text) {
    static const char* HEX = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '*') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
    return out;
}

// Hands a link to the receiver and turns its reply into answer. False means the session is gone
// and the caller must touch nothing of it.
bool Session::Link(const std::string& address, const Origin& from, Answer& answer) {
    answer = Answer();
    // The copy of the shared pointer keeps the flag readable after the Session is destroyed;
    // ~Vistrel sets it to false.
    const std::shared_ptr<bool> living = alive;
    std::string reply, postData;
    // inLink, link and linkOrigin are set before the call because ParamValue and the origin
    // queries read them from inside AppLink.
    inLink = true;
    link = StripLinkScheme(address);
    linkOrigin = from;
    const std::string text = link; // the receiver may delete us: hand it its own copy
    receiver->AppLink(text, reply, postData);
    if (!*living)
        return false;
    inLink = false;
    link.clear();
    // The receiver may have hidden the window during the call; its reply is then ignored and
    // answer keeps its initial state.
    if (!showing || reply.empty() || reply == "delete")
        return true;
    if (reply.compare(0, 6, "<html>") == 0) {
        answer.kind = Answer::SHOW_HTML;
        answer.html = reply;
    } else {
        answer.kind = Answer::OPEN;
        answer.address = reply;
        answer.postData = postData;
    }
    return true;
}

// The flag is tested between the two notices, since OnPageShown may already have destroyed the
// window.
bool Session::Loaded() {
    const std::shared_ptr<bool> living = alive;
    receiver->OnPageShown();
    if (!*living)
        return false;
    receiver->OnPageError(Vistrel::PAGE_LOADED);
    return *living;
}

bool Session::Failed() {
    const std::shared_ptr<bool> living = alive;
    receiver->OnPageError(Vistrel::PAGE_LOAD_FAILED);
    return *living;
}

bool Session::Closed() {
    const std::shared_ptr<bool> living = alive;
    receiver->OnClose();
    return *living;
}

} // namespace vistrel

using namespace vistrel;

// The session is made first because the backend is given a reference to it. An unset or empty
// FW_BROWSER means "headless".
Vistrel::Vistrel(EventReceiver* receiver, fw::NativeWindow parent, bool fullScreen)
    : _session(std::make_unique<Session>(receiver)) {
    _session->fullScreen = fullScreen;
    const char* env = std::getenv("FW_BROWSER");
    const std::string choice = env && *env ? env : "headless";
    if (choice == "webkit") {
        _backend = NewWebKitBackend(*_session, parent);
        if (!_backend)
            Debug::DebugVar(-1, L"Vistrel: the WebKitGTK window cannot be opened%s; no browser window",
                            HaveWebKit() ? L" (no display)" : L" (not built with WebKitGTK)");
    } else if (choice == "headless") {
        _backend = NewHeadlessBackend(*_session);
    } else if (choice != "none") {
        Debug::DebugVar(-1, L"Vistrel: unknown FW_BROWSER \"%S\"; no browser window", choice.c_str());
    }
    // Covers "none", an unknown choice and a WebKit window that could not be made, so the other
    // methods can use _backend without a null check.
    if (!_backend)
        _backend = std::make_unique<NoBackend>(*_session);
    Debug::DebugVar(0, L"Vistrel: %S browser", _backend->Name());
}

// The flag is cleared first, so that a Session call still on the stack sees on its return that the
// window is gone.
Vistrel::~Vistrel() {
    *_session->alive = false;
    // The backend goes while the session it refers to still exists.
    _backend.reset();
}

void Vistrel::SetLoadingHTML(std::string html) {
    _session->loadingHtml = std::move(html);
    _backend->SetLoadingHTML();
}

void Vistrel::NewWindow(const std::string& title, bool fullScreen, bool, bool post, const std::string& url,
                        const std::string& postData) {
    _session->title = title;
    _session->fullScreen = fullScreen;
    _backend->NewWindow(post, url, postData);
}

// Compares names undecoded and returns the first match. For "pass/?uname=bob&pid=7" and "pid", the
// search starts at 6, passes "uname=bob" and continues at 16, where "pid=7" gives "7".
std::string Vistrel::ParamValue(const std::string& name) {
    if (!_session->inLink)
        return std::string();
    const std::string& link = _session->link;
    const std::string::size_type q = link.find('?');
    if (q == std::string::npos)
        return std::string();
    std::string::size_type start = q + 1;
    while (start <= link.size()) {
        std::string::size_type end = link.find('&', start);
        if (end == std::string::npos)
            end = link.size();
        const std::string pair = link.substr(start, end - start);
        const std::string::size_type eq = pair.find('=');
        if (pair.substr(0, eq) == name)
            return eq == std::string::npos ? std::string() : PercentDecode(pair.substr(eq + 1));
        // After the last pair, start becomes link.size() + 1, which ends the loop.
        start = end + 1;
    }
    return std::string();
}

void Vistrel::ResetWindow(bool) { _backend->ResetWindow(); }

bool Vistrel::PumpEvents(int timeoutMs) {
    if (QuitWaiting())
        return false;
    // A receiver call inside may destroy this object, so the result is returned directly and no
    // member is read afterwards.
    return _backend->PumpEvents(timeoutMs);
}

bool Vistrel::IsShowing() const { return _session->showing; }

bool Vistrel::IsLoading() const { return _session->showing && _backend->IsLoading(); }

std::string Vistrel::BackendName() const { return _backend->Name(); }

bool Vistrel::LinkFromClientPage() const { return _session->inLink && _session->linkOrigin.client; }

// Returns a reference into the session, so copy the address if it is needed after AppLink.
const std::string& Vistrel::LinkPageAddress() const {
    static const std::string none;
    return _session->inLink ? _session->linkOrigin.address : none;
}

bool Vistrel::IsLinkFromHost(const std::string& webHost) const {
    return LinkFromClientPage() || (_session->inLink && IsOnWebHost(LinkPageAddress(), webHost));
}

void Vistrel::HtmlLog(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    Debug::DebugOut(L"HtmlLog: " + Debug::S2WS(text));
}

bool Vistrel::IsOnWebHost(const std::string& address, const std::string& webHost) {
    const std::string scheme = HttpScheme(address);
    if (scheme.empty())
        return false;
    // The 3 is the length of "://".
    const std::string rest = address.substr(scheme.size() + 3);
    const std::string authority = rest.substr(0, rest.find_first_of("/?#"));
    std::string host, port, wantHost, wantPort;
    if (!SplitAuthority(authority, host, port) || !SplitAuthority(webHost, wantHost, wantPort))
        return false;
    const std::string defaultPort = scheme == "https" ? "443" : "80";
    if (port.empty())
        port = defaultPort;
    if (wantPort.empty())
        wantPort = defaultPort;
    return host == wantHost && port == wantPort;
}

std::string Vistrel::LinkCommand(const std::string& link) { return link.substr(0, link.find_first_of("?#")); }

void Vistrel::SetCAFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    g_caFile = path;
}

std::string Vistrel::CAFile() {
    {
        // The lock covers only the stored path, which is copied out on return; the environment is
        // read after it is released.
        std::lock_guard<std::mutex> lock(g_settingsMutex);
        if (!g_caFile.empty())
            return g_caFile;
    }
    const char* env = std::getenv("FW_BROWSER_CAFILE");
    return env ? env : "";
}

void Vistrel::SetPageTimeout(int ms) {
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    g_pageTimeoutMs = ms;
}

int Vistrel::PageTimeoutMs() {
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    return g_pageTimeoutMs > 0 ? g_pageTimeoutMs : PAGE_TIMEOUT_MS;
}
