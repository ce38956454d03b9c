// The headless browser: pages fetched with libcurl and read for their links, forms and
// automatic refresh; nothing is drawn. Tests drive it through vistrel::test::Browser.

#include "vistrel/Backend.h"
#include "vistrel/HtmlScan.h"
#include "vistrel/VistrelTest.h"

#include "framework/core/Debug.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>

namespace vistrel {

namespace {

// 8u << 20 is 8,388,608 bytes. WriteBody still takes a body of exactly that size and stops at the
// first chunk that would pass it.
constexpr std::size_t MAX_PAGE = 8u << 20;
// Start counts hops from 0, so the first request and ten redirects are made, and the eleventh
// redirect fails the page.
constexpr int MAX_REDIRECTS = 10;
// A page that keeps refreshing itself is followed this often in a row, then left alone.
constexpr int MAX_AUTO_FOLLOWS = 5;
constexpr long CONNECT_TIMEOUT_MS = 10000;

// Runs once per process however many backends are made, also when two threads make their first at
// the same time.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string LowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// base + a relative reference, as a browser resolves it; "" when it cannot be.
std::string Resolve(const std::string& base, const std::string& ref) {
    // An address that is already whole needs no base, so this also works when base is empty.
    if (!HttpScheme(ref).empty() || IsLinkAddress(ref))
        return ref;
    if (HttpScheme(base).empty())
        return std::string();
    // The second curl_url_set on the same handle resolves ref against the base set first:
    // /a/b.html with c.html gives /a/c.html. A failure leaves out empty.
    CURLU* url = curl_url();
    std::string out;
    char* text = nullptr;
    if (curl_url_set(url, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
        curl_url_set(url, CURLUPART_URL, ref.c_str(), 0) == CURLUE_OK &&
        curl_url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK && text)
        out = text;
    curl_free(text);
    curl_url_cleanup(url);
    // curl also parses schemes such as ftp, so the result is checked again and anything but http
    // and https becomes empty.
    return HttpScheme(out).empty() ? std::string() : out;
}

struct Response {
    long status = 0;
    std::string body;
    std::string location;
    std::string contentType;
    bool tooLarge = false;
};

// curl calls this for each chunk of the body. Returning less than n makes curl abort the transfer
// with an error; tooLarge lets Finish tell this case from other failures.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    Response* r = static_cast<Response*>(user);
    const size_t n = size * count;
    if (r->body.size() + n > MAX_PAGE) {
        r->tooLarge = true;
        return 0;
    }
    r->body.append(data, n);
    return n;
}

// curl hands over one header line per call, not ended by a zero, so the line is built from its
// length. Each path returns n, since another value would abort the transfer.
size_t ReadHeader(char* data, size_t size, size_t count, void* user) {
    Response* r = static_cast<Response*>(user);
    const size_t n = size * count;
    std::string line(data, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    if (line.compare(0, 5, "HTTP/") == 0) { // a new response (after 100 Continue): start over
        r->location.clear();
        r->contentType.clear();
        return n;
    }
    const std::string::size_type colon = line.find(':');
    if (colon == std::string::npos)
        return n;
    const std::string name = LowerAscii(line.substr(0, colon));
    std::string value = line.substr(colon + 1);
    // For a value of blanks only, find_first_not_of answers npos and erase empties the string;
    // Finish treats an empty location as no redirect.
    value.erase(0, value.find_first_not_of(" \t"));
    if (name == "location")
        r->location = value;
    else if (name == "content-type")
        r->contentType = value;
    return n;
}

// Works as a small state machine that PumpEvents moves on. One easy handle serves each request in
// turn, so cookies carry over from page to page, and at most one transfer runs at a time. Receiver
// calls made through the session may delete the window, so a method that makes one touches no
// member afterwards unless the call answered that the window still lives.
class HeadlessBackend : public Backend {
public:
    explicit HeadlessBackend(Session& s) : _s(s) {
        GlobalInit();
        _curl = curl_easy_init();
        _multi = curl_multi_init();
        if (_curl)
            curl_easy_setopt(_curl, CURLOPT_COOKIEFILE, ""); // session cookies, in memory only
        ShowClientPage(std::string());
    }
    ~HeadlessBackend() override {
        test::Browser::ClearLivePage();
        // A running transfer must leave the multi handle and free its header list before either
        // curl handle is cleaned up.
        Detach();
        if (_multi)
            curl_multi_cleanup(_multi);
        if (_curl)
            curl_easy_cleanup(_curl);
    }

    const char* Name() const override { return "headless"; }

    void SetLoadingHTML() override {
        if (_page.client)
            ShowClientPage(_s.loadingHtml);
    }

    // Drops a running transfer and only notes the address; the next PumpEvents opens it, so the
    // receiver is not called from inside this method. The origin is the client, which matters when
    // url is a link address.
    void NewWindow(bool post, const std::string& url, const std::string& postData) override {
        Detach();
        _s.showing = true;
        _closeSent = false;
        _autoFollows = 0;
        ShowClientPage(_s.loadingHtml);
        _pending = Navigation{post ? "POST" : "GET", url, post ? postData : std::string(), Origin::Client()};
    }

    void ResetWindow() override {
        _s.showing = false;
        Detach();
        _pending.reset();
        ShowClientPage(_s.loadingHtml);
    }

    bool IsLoading() const override { return _s.showing && (_transfer || _pending); }

    // Does one step per call, in a fixed order: the running transfer, the address NewWindow left,
    // the page's refresh, the next test action, and last the close notice. A test action thus
    // waits until the page before it has loaded or failed. While the window is hidden nothing
    // moves and queued actions stay queued.
    bool PumpEvents(int timeoutMs) override {
        if (!_s.showing)
            return true;
        if (_transfer) {
            Continue(timeoutMs);
            return true;
        }
        if (_pending) {
            // Copied and cleared before opening, because the receiver may call NewWindow during
            // Open and set a new one, which must not be wiped.
            const Navigation nav = *_pending;
            _pending.reset();
            Open(nav);
            return true;
        }
        if (!_page.refresh.empty() && _autoFollows < MAX_AUTO_FOLLOWS) {
            ++_autoFollows;
            const std::string target = _page.refresh;
            // Cleared first: if the load fails, the old page is still current and would otherwise
            // follow the same refresh again.
            _page.refresh.clear();
            FromPage(target, "GET", std::string());
            return true;
        }
        test::Action action{test::Action::CLOSE, {}, 0, {}, {}};
        if (test::Browser::TakeAction(action)) {
            // A test action ends the row of refreshes, so the page it leads to may refresh five
            // times again.
            _autoFollows = 0;
            Perform(action);
            return true;
        }
        if (!_closeSent) {
            // Set before the call, because the receiver may delete the window during Closed. The
            // notice goes out once for each NewWindow when no action is left.
            _closeSent = true;
            _s.Closed();
        }
        return true;
    }

private:
    struct Navigation {
        std::string method;
        std::string address;
        std::string body;
        Origin from; // for a "link:" address: the page that opened it
    };

    // Lives on the heap because curl keeps raw pointers to its address-independent parts, the body
    // and the response, until Detach.
    struct Transfer {
        std::string method;
        std::string address;
        std::string body; // the POST body curl reads from
        int hop = 0;      // redirects followed to get here
        Response response;
        curl_slist* headers = nullptr;
    };

    struct Page {
        bool client = true;
        std::string address;
        std::string html;
        PageScan scan;
        std::vector<test::Link> links; // resolved
        std::string refresh;           // resolved, "" once followed
    };

    void ShowClientPage(const std::string& html) { SetPage(true, std::string(), html); }

    // Starts from a fresh Page so that no link, form or refresh of the old one survives, and
    // publishes the result to the test browser last, once the links are resolved.
    void SetPage(bool client, const std::string& address, const std::string& html) {
        _page = Page();
        _page.client = client;
        _page.address = address;
        _page.html = html;
        _page.scan = ScanPage(html);
        for (const PageLink& l : _page.scan.links) {
            // A client page has no address to resolve against, so its relative links get an empty
            // href. They stay in the list, which keeps link indexes in page order; FromPage
            // ignores them when followed.
            const std::string href = client ? (IsLinkAddress(l.href) || !HttpScheme(l.href).empty() ? l.href : "")
                                            : Resolve(address, l.href);
            _page.links.push_back(test::Link{l.text, href});
        }
        if (!_page.scan.refresh.empty())
            _page.refresh = client ? _page.scan.refresh : Resolve(address, _page.scan.refresh);
        test::Browser::SetLivePage(html, address, _page.links);
    }

    Origin PageOrigin() const { return _page.client ? Origin::Client() : Origin::Page(_page.address); }

    // The page opens an address (a click, a form, a refresh).
    void FromPage(const std::string& address, const std::string& method, const std::string& body) {
        if (address.empty()) {
            Debug::DebugOut(L"Vistrel: the page opens an address that cannot be resolved; ignored");
            return;
        }
        Open(Navigation{method, address, body, PageOrigin()});
    }

    // Link addresses go to the receiver and never reach curl; anything else becomes a transfer,
    // and Start refuses it unless it is http or https.
    void Open(const Navigation& nav) {
        if (IsLinkAddress(nav.address)) {
            HandleLink(nav.address, nav.from);
            return;
        }
        Load(nav.method, nav.address, nav.body);
    }

    void HandleLink(const std::string& address, const Origin& from) {
        test::Browser::Record(test::Request{"LINK", Vistrel::LinkCommand(StripLinkScheme(address)), 0, ""});
        Answer answer;
        // The answer is read only if the window still lives. With NOTHING the current page stays;
        // an OPEN answer goes through Open again and may itself be a link address.
        if (!_s.Link(address, from, answer))
            return; // deleted
        if (answer.kind == Answer::SHOW_HTML) {
            ShowClientPage(answer.html);
        } else if (answer.kind == Answer::OPEN) {
            // The reply is the client's own address: a link in it counts as the client's.
            Open(Navigation{answer.postData.empty() ? "GET" : "POST", answer.address, answer.postData,
                            Origin::Client()});
        }
    }

    // Starts the page's transfer; PumpEvents carries it on, so the caller's loop keeps
    // running while the web host is slow or silent.
    void Load(const std::string& method, const std::string& address, const std::string& body) {
        Start(method, address, body, 0);
    }

    // Makes one request; each redirect comes back here with hop one higher. Expects no transfer to
    // be running, since the easy handle is shared. Refusals call Failed at once, from inside this
    // call.
    void Start(const std::string& method, const std::string& address, const std::string& body, int hop) {
        if (hop > MAX_REDIRECTS) {
            Debug::DebugVar(0, L"Vistrel: page failed: %S (too many redirects)", LogAddress(address).c_str());
            _s.Failed();
            return;
        }
        if (HttpScheme(address).empty()) {
            Debug::DebugVar(0, L"Vistrel: only http and https pages are opened, not %S",
                            LogAddress(address).c_str());
            _s.Failed();
            return;
        }
        // Recorded before curl is tried, so tests see the request even if it cannot start, and
        // each redirect gets its own entry.
        test::Browser::Record(test::Request{method, address, method == "POST" ? body.size() : 0,
                                            method == "POST" ? "application/x-www-form-urlencoded" : ""});
        if (!_curl || !_multi) {
            Debug::DebugVar(0, L"Vistrel: page failed: %S (no HTTP client)", LogAddress(address).c_str());
            _s.Failed();
            return;
        }
        auto t = std::make_unique<Transfer>();
        t->method = method;
        t->address = address;
        t->body = body;
        t->hop = hop;
        CURL* c = _curl;
        curl_easy_setopt(c, CURLOPT_URL, t->address.c_str());
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
        // Redirects come back to Finish instead, which must catch link addresses among them and
        // count the hops.
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        const long pageTimeout = Vistrel::PageTimeoutMs();
        // A page timeout of 3000 limits connecting to 3000 as well; one of 30000 leaves it at
        // 10000. Both limits start anew with each redirect.
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, std::min(CONNECT_TIMEOUT_MS, pageTimeout));
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, pageTimeout);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        const std::string ca = Vistrel::CAFile();
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.empty() ? nullptr : ca.c_str());
        curl_easy_setopt(c, CURLOPT_USERAGENT, "Vistrel/1 (headless)");
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteBody);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &t->response);
        curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, ReadHeader);
        curl_easy_setopt(c, CURLOPT_HEADERDATA, &t->response);
        if (method == "POST") {
            t->headers = curl_slist_append(t->headers, "Content-Type: application/x-www-form-urlencoded");
            curl_easy_setopt(c, CURLOPT_POST, 1L);
            // curl does not copy this body, so it points into the Transfer, which lives until the
            // handle is detached. The size is given so that curl need not look for a terminating
            // zero.
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, t->body.c_str());
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
        } else {
            // The handle is reused, so a GET must undo the POST setting of an earlier request.
            curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
        }
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, t->headers);
        if (curl_multi_add_handle(_multi, c) != CURLM_OK) {
            curl_slist_free_all(t->headers);
            Debug::DebugVar(0, L"Vistrel: page failed: %S (no HTTP client)", LogAddress(address).c_str());
            _s.Failed();
            return;
        }
        _transfer = std::move(t);
    }

    // Waits at most timeoutMs for the web host, then hands a finished transfer on.
    void Continue(int timeoutMs) {
        int running = 0;
        curl_multi_perform(_multi, &running);
        if (running) {
            // Waits only while the transfer is unfinished. A negative timeout is raised to 0, as
            // curl refuses one; the second perform then handles what arrived.
            curl_multi_poll(_multi, nullptr, 0, std::max(0, timeoutMs), nullptr);
            curl_multi_perform(_multi, &running);
        }
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(_multi, &left))
            if (m->msg == CURLMSG_DONE && m->easy_handle == _curl) {
                // The result is passed by value because the message does not outlive the handle's
                // removal in Finish. Return at once: Finish may have started another transfer or
                // let the receiver delete the window.
                Finish(m->data.result);
                return;
            }
    }

    // Takes the transfer out of the multi handle; the easy handle keeps its cookies.
    std::unique_ptr<Transfer> Detach() {
        // Answers null when nothing runs. Callers that drop the result cancel the transfer. The
        // easy handle's pointers to headers and body are cleared because both are about to go.
        std::unique_ptr<Transfer> t = std::move(_transfer);
        if (t) {
            curl_multi_remove_handle(_multi, _curl);
            curl_easy_setopt(_curl, CURLOPT_HTTPHEADER, nullptr);
            curl_easy_setopt(_curl, CURLOPT_POSTFIELDS, nullptr);
            curl_slist_free_all(t->headers);
            t->headers = nullptr;
        }
        return t;
    }

    void Finish(CURLcode rc) {
        // Detached first, so the handle is free for a redirect's Start. Holding t here keeps
        // address and the response valid until the end, even after _transfer is replaced.
        const std::unique_ptr<Transfer> t = Detach();
        Response& r = t->response;
        const std::string& address = t->address;
        if (rc != CURLE_OK) {
            Debug::DebugVar(0, L"Vistrel: page failed: %S (%S)", LogAddress(address).c_str(),
                            r.tooLarge ? "page too large" : curl_easy_strerror(rc));
            _s.Failed();
            return;
        }
        curl_easy_getinfo(_curl, CURLINFO_RESPONSE_CODE, &r.status);
        // A 3xx answer without a location falls through and is shown as an ordinary page.
        if (r.status >= 300 && r.status < 400 && !r.location.empty()) {
            if (IsLinkAddress(r.location)) {
                // The redirecting page counts as the link's origin, not the page on display.
                HandleLink(r.location, Origin::Page(address));
                return;
            }
            const std::string next = Resolve(address, r.location);
            if (next.empty()) {
                Debug::DebugVar(0, L"Vistrel: page failed: %S (bad redirect)", LogAddress(address).c_str());
                _s.Failed();
                return;
            }
            // 307 and 308 repeat the method and body; other redirects turn into a GET without one.
            // A POST answered by 302 is thus followed by a GET.
            const bool keep = r.status == 307 || r.status == 308;
            Start(keep ? t->method : "GET", next, keep ? t->body : std::string(), t->hop + 1);
            return;
        }
        // The body of an error answer is dropped, and the current page is not replaced here.
        if (r.status >= 400) {
            Debug::DebugVar(0, L"Vistrel: page failed: %S (status %d)", LogAddress(address).c_str(),
                            static_cast<int>(r.status));
            _s.Failed();
            return;
        }
        // The page is set before Loaded so that the receiver's call already finds it current.
        SetPage(false, address, r.body);
        _s.Loaded();
    }

    void Perform(const test::Action& a) {
        using test::Action;
        switch (a.kind) {
        case Action::FOLLOW:
        case Action::FOLLOW_INDEX: {
            const test::Link* found = nullptr;
            // Takes the first link whose text matches exactly, or the one at a zero-based index.
            for (std::size_t i = 0; i < _page.links.size() && !found; ++i)
                if (a.kind == Action::FOLLOW ? _page.links[i].text == a.text : static_cast<int>(i) == a.index)
                    found = &_page.links[i];
            if (!found) {
                test::Browser::Fail(a.kind == Action::FOLLOW ? "no link \"" + a.text + "\" on the page"
                                                             : "no link " + std::to_string(a.index) + " on the page");
                return;
            }
            // Copied because found points into _page, which a reply to a link address replaces.
            const std::string href = found->href;
            FromPage(href, "GET", std::string());
            return;
        }
        case Action::NAVIGATE:
            FromPage(_page.client ? a.text : Resolve(_page.address, a.text), "GET", std::string());
            return;
        case Action::SUBMIT:
            Submit(a);
            return;
        case Action::CLOSE:
            _s.Closed();
            return;
        case Action::FAIL:
            _s.Failed();
            return;
        case Action::EXPECT:
            // Matches any part of the address. A client page has an empty address, so a non-empty
            // text fails there.
            if (_page.address.find(a.text) == std::string::npos)
                test::Browser::Fail("expected a page at \"" + a.text + "\", the page is \"" +
                                    LogAddress(_page.address) + "\"");
            return;
        case Action::CALL:
            if (a.call)
                a.call();
            return;
        }
    }

    // Given fields override the form's own and unknown names are added: a form with a=1 and b=2,
    // submitted with b=3 and c=4, sends a=1&b=3&c=4. The form on the page is not changed.
    void Submit(const test::Action& a) {
        if (a.index < 0 || a.index >= static_cast<int>(_page.scan.forms.size())) {
            test::Browser::Fail("no form " + std::to_string(a.index) + " on the page");
            return;
        }
        const PageForm& form = _page.scan.forms[static_cast<std::size_t>(a.index)];
        std::vector<std::pair<std::string, std::string>> fields = form.fields;
        for (const auto& [name, value] : a.fields) {
            bool set = false;
            for (auto& f : fields)
                if (f.first == name) {
                    f.second = value;
                    set = true;
                }
            if (!set)
                fields.emplace_back(name, value);
        }
        std::string body;
        for (const auto& f : fields)
            body += (body.empty() ? "" : "&") + FormEncode(f.first) + "=" + FormEncode(f.second);
        // A form without an action goes to its own page's address. On a client page only a whole
        // address is usable, so a relative one becomes empty and FromPage ignores it.
        std::string action = form.action.empty() ? _page.address : form.action;
        action = _page.client && (IsLinkAddress(action) || !HttpScheme(action).empty()) ? action
                 : _page.client                                                         ? std::string()
                                                                                        : Resolve(_page.address, action);
        // A form aimed at a link address sends its fields in the query even with method post,
        // because HandleLink passes on only the address.
        if (form.method == "post" && !IsLinkAddress(action)) {
            FromPage(action, "POST", body);
            return;
        }
        // The fields replace a query already in the action: pass?x=1 with a=2 becomes pass?a=2.
        action = action.substr(0, action.find('?'));
        FromPage(action.empty() ? action : action + "?" + body, "GET", std::string());
    }

    Session& _s;
    CURL* _curl = nullptr;
    CURLM* _multi = nullptr;
    std::unique_ptr<Transfer> _transfer; // the page being fetched
    Page _page;
    // Set by NewWindow, taken by the next PumpEvents, and dropped by ResetWindow.
    std::optional<Navigation> _pending;
    int _autoFollows = 0;
    bool _closeSent = false;
};

} // namespace

std::unique_ptr<Backend> NewHeadlessBackend(Session& session) { return std::make_unique<HeadlessBackend>(session); }

} // namespace vistrel
