#pragma once
// What the backends share: the receiver calls with their guards, the link in hand and
// the rule for AppLink's answers. Internal to Vistrel.

#include "vistrel/Vistrel.h"

#include <memory>
#include <string>

namespace vistrel {

// Where a page came from: the client (loading page, reply pages) or an address.
struct Origin {
    bool client = true;
    std::string address; // http or https address; empty for the client or another scheme
    static Origin Client() { return Origin(); }
    static Origin Page(const std::string& address);
};

// What to do after AppLink.
struct Answer {
    enum Kind { NOTHING, SHOW_HTML, OPEN } kind = NOTHING;
    std::string html;
    std::string address;
    std::string postData;
};

struct Session {
    explicit Session(EventReceiver* r) : receiver(r), alive(std::make_shared<bool>(true)) {}

    EventReceiver* receiver;
    // Cleared when the Vistrel is deleted; a backend holding a copy across a receiver
    // call knows then to touch nothing more.
    std::shared_ptr<bool> alive;
    std::string loadingHtml;
    std::string title;
    bool showing = false;
    bool fullScreen = false;

    // The link in hand, during AppLink.
    bool inLink = false;
    std::string link;
    Origin linkOrigin;

    // Each answers false when the window was deleted during the call.
    // address: a "link:" address; answer: what the window does next (nothing once hidden).
    bool Link(const std::string& address, const Origin& from, Answer& answer);
    bool Loaded();
    bool Failed();
    bool Closed();
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual const char* Name() const = 0;
    virtual void SetLoadingHTML() {}
    virtual void NewWindow(bool post, const std::string& url, const std::string& postData) = 0;
    virtual void ResetWindow() = 0;
    virtual bool PumpEvents(int timeoutMs) = 0;
    // A page is on its way (the window waits for the web host).
    virtual bool IsLoading() const { return false; }
};

std::unique_ptr<Backend> NewHeadlessBackend(Session& session);
// Null when the view cannot be made (no display, or built without WebKitGTK).
std::unique_ptr<Backend> NewWebKitBackend(Session& session, fw::NativeWindow parent);
bool HaveWebKit();

// The address as logged: without its query and fragment (they may carry names).
std::string LogAddress(const std::string& address);
// An http(s) address's scheme, lower-cased ("" for another).
std::string HttpScheme(const std::string& address);
bool IsLinkAddress(const std::string& address);
// "link://pass/?a=b" -> "pass/?a=b".
std::string StripLinkScheme(const std::string& address);
std::string PercentDecode(const std::string& text);
// Form encoding of one name or value: unreserved characters kept, space as "+".
std::string FormEncode(const std::string& text);

} // namespace vistrel
