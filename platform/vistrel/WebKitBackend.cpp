// The real browser window: a GTK top-level window with a WebKitGTK view. "link:" addresses
// are taken out of the view's navigation (and its "link" scheme) and handed to the
// receiver from PumpEvents, never from inside a WebKit signal.

#include "vistrel/Backend.h"

#include "framework/core/Debug.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <deque>
#include <set>

namespace vistrel {

bool HaveWebKit() { return true; }

namespace {

// The "link" scheme callback is registered once for the whole process and has no backend of its
// own to point to, so each view carries its backend under this key.
const char* BACKEND_KEY = "vistrel-backend";

// state is -1 until the first call, then 0 or 1 for good, so GTK is initialised once and a failed
// start is not tried again.
bool GtkReady() {
    static int state = -1;
    if (state < 0)
        state = gtk_init_check(nullptr, nullptr) ? 1 : 0;
    return state == 1;
}

// Escapes both quote characters as well as the angle brackets and the ampersand, because PostPage
// puts the result inside quoted attribute values.
std::string HtmlEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// WebKitGTK has no POST for a plain load: a client page with the form, sent on load. The
// body's fields are decoded here and encoded again by the view (same encoding). The view
// shows this page until the answer comes, so it looks like the loading page when there is one.
std::string PostPage(const std::string& address, const std::string& body, const std::string& loadingHtml) {
    std::string fields;
    std::string::size_type start = 0;
    // For "a=1&b=x+y" the first pass takes positions 0 to 3 and sets start to 4. The second finds
    // no '&', takes "b=x+y" up to the size, 9, and sets start to 10, which ends the loop. An empty
    // body gives a form without fields.
    while (start <= body.size() && !body.empty()) {
        std::string::size_type end = body.find('&', start);
        if (end == std::string::npos)
            end = body.size();
        std::string pair = body.substr(start, end - start);
        // The order matters: split at '&', turn '+' into a space, and percent-decode last. So
        // "a%2Bb+c" becomes "a+b c", and an encoded '&' or '=' stays part of its value.
        for (char& c : pair)
            if (c == '+')
                c = ' ';
        // A pair without '=' becomes a field with the whole pair as its name and an empty value,
        // since substr(0, npos) takes all of it.
        const std::string::size_type eq = pair.find('=');
        fields += "<input type=\"hidden\" name=\"" + HtmlEscape(PercentDecode(pair.substr(0, eq))) + "\" value=\"" +
                  HtmlEscape(eq == std::string::npos ? "" : PercentDecode(pair.substr(eq + 1))) + "\">";
        start = end + 1;
    }
    const std::string form = "<form style=\"display:none\" method=\"post\" "
                             "enctype=\"application/x-www-form-urlencoded\" accept-charset=\"utf-8\" "
                             "action=\"" +
                             HtmlEscape(address) + "\">" + fields + "</form>";
    // Sent a moment after the load, so that the view has drawn the page it shows meanwhile.
    const std::string onload = " onload=\"setTimeout(function() { document.forms[0].submit(); }, 100)\"";
    const std::string meta = "<meta charset=\"utf-8\">";
    // The loading page's own head and body, with the charset, the onload and the form added.
    const std::string::size_type head = loadingHtml.find("<head>");
    const std::string::size_type bodyTag = loadingHtml.find("<body");
    const std::string::size_type bodyEnd =
        bodyTag == std::string::npos ? std::string::npos : loadingHtml.find('>', bodyTag);
    // Without a "<head>" followed by a complete "<body ...>" tag there is nowhere to insert the
    // pieces, so a bare page carries the form. This also covers an empty loading page.
    if (head == std::string::npos || bodyEnd == std::string::npos || head > bodyTag)
        return "<html><head>" + meta + "</head><body" + onload + ">" + form + "</body></html>";
    std::string page = loadingHtml;
    // Inserted from back to front, so that each insertion leaves the positions still to be used
    // unchanged. The offsets 5 and 6 are the lengths of "<body" and "<head>".
    page.insert(bodyEnd + 1, form);
    page.insert(bodyTag + 5, onload);
    page.insert(head + 6, meta);
    return page;
}

class WebKitBackend : public Backend {
public:
    WebKitBackend(Session& s, fw::NativeWindow parent) : _s(s) {
        WebKitWebContext* context = webkit_web_context_get_default();
        // The default context is shared by all backends of the process, so the scheme and the
        // certificate policy are set up by the first one only.
        static bool registered = false;
        if (!registered) {
            registered = true;
            webkit_web_context_register_uri_scheme(context, "link", OnLinkScheme, nullptr, nullptr);
            // With this policy a bad certificate stops the load and raises
            // "load-failed-with-tls-errors", which OnTlsErrors depends on.
            webkit_website_data_manager_set_tls_errors_policy(webkit_web_context_get_website_data_manager(context),
                                                              WEBKIT_TLS_ERRORS_POLICY_FAIL);
        }
        _window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_default_size(GTK_WINDOW(_window), 800, 600);
        _view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
        gtk_container_add(GTK_CONTAINER(_window), GTK_WIDGET(_view));
        g_object_set_data(G_OBJECT(_view), BACKEND_KEY, this);
        g_signal_connect(_view, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
        g_signal_connect(_view, "load-changed", G_CALLBACK(OnLoadChanged), this);
        g_signal_connect(_view, "load-failed", G_CALLBACK(OnLoadFailed), this);
        g_signal_connect(_view, "load-failed-with-tls-errors", G_CALLBACK(OnTlsErrors), this);
        g_signal_connect(_window, "delete-event", G_CALLBACK(OnDelete), this);
        SetParent(parent);
    }

    // The key and the handlers go first, so that nothing raised while the window is destroyed
    // calls back into this object. The short, bounded run of GTK's loop at the end lets the
    // destruction take effect even if nobody pumps events afterwards.
    ~WebKitBackend() override {
        g_object_set_data(G_OBJECT(_view), BACKEND_KEY, nullptr);
        g_signal_handlers_disconnect_by_data(_view, this);
        g_signal_handlers_disconnect_by_data(_window, this);
        gtk_widget_destroy(_window);
        if (_parent)
            g_object_unref(_parent);
        for (int i = 0; i < 100 && gtk_events_pending(); ++i)
            gtk_main_iteration_do(FALSE);
    }

    const char* Name() const override { return "webkit"; }

    void SetLoadingHTML() override { LoadClient(_s.loadingHtml); }

    void NewWindow(bool post, const std::string& url, const std::string& postData) override {
        gtk_window_set_title(GTK_WINDOW(_window), _s.title.c_str());
        if (_s.fullScreen)
            gtk_window_fullscreen(GTK_WINDOW(_window));
        else
            gtk_window_unfullscreen(GTK_WINDOW(_window));
        gtk_widget_show_all(_window);
        gtk_window_present(GTK_WINDOW(_window));
        // Set before Open, whose link or failure events wait in the queue: Deliver throws away
        // whatever it finds while the window is not showing.
        _s.showing = true;
        // ResetWindow may have dropped a queued CLOSED with this flag still set. Left set, it
        // would make Queue ignore the close button of the new window.
        _closeQueued = false;
        Open(url, post ? postData : std::string(), post, Origin::Client());
    }

    void ResetWindow() override {
        _s.showing = false;
        // Events of the session that just ended must not reach the receiver during the next one.
        // Deliver may be running at this point, and it then finds the queue empty and ends.
        _events.clear();
        _timing = false;
        gtk_widget_hide(_window);
        LoadClient(_s.loadingHtml);
        // Nothing runs GTK's loop while the game has the player: unless the unmap reaches the
        // X server now, the page stays over the game's window and swallows its clicks.
        if (GdkDisplay* display = gdk_display_get_default())
            gdk_display_sync(display);
    }

    bool IsLoading() const override { return webkit_web_view_is_loading(_view); }

    // Returns after the first batch of delivered events, or when timeoutMs has passed. A timeout
    // of 0 still makes one full round. Nothing of this object is touched after Deliver, because
    // the receiver may have deleted it there.
    bool PumpEvents(int timeoutMs) override {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (true) {
            // Bounded, so that a page that keeps producing GTK events cannot hold back the time
            // check and the queue.
            for (int i = 0; i < 1000 && gtk_events_pending(); ++i)
                gtk_main_iteration_do(FALSE);
            CheckPageTime();
            if (!_events.empty()) {
                Deliver();
                return true;
            }
            if (std::chrono::steady_clock::now() >= until)
                return true;
            g_usleep(2000);
        }
    }

private:
    // Only LINK uses address and from. The other kinds are queued with an empty address and a
    // default Origin.
    struct Event {
        enum Kind { LINK, LOADED, FAILED, CLOSED } kind;
        std::string address;
        Origin from;
    };

    // The view has no bound of its own on a web host that accepts and never answers.
    void CheckPageTime() {
        if (!_timing || !webkit_web_view_is_loading(_view))
            return;
        const std::chrono::milliseconds bound(Vistrel::PageTimeoutMs());
        if (std::chrono::steady_clock::now() - _loadSince < bound)
            return;
        // Both flags change before the load is stopped, so that the finish reported for the
        // stopped load is not queued as LOADED after the FAILED below.
        _timing = false;
        _loadFailed = true;
        Debug::DebugVar(0, L"Vistrel: page failed: %S (no answer in %d ms)", LogAddress(_provisional).c_str(),
                        Vistrel::PageTimeoutMs());
        webkit_web_view_stop_loading(_view); // reported as cancelled, which is not passed on
        Queue(Event::FAILED, std::string(), Origin());
    }

    void SetParent(fw::NativeWindow parent) {
        // fw::GetNativeWindow gives 1 when the game has no X11 window.
        GdkDisplay* display = gdk_display_get_default();
        if (parent <= 1 || !display || !GDK_IS_X11_DISPLAY(display))
            return;
        // The GdkWindow used below does not exist until the widget is realized, and at
        // construction nothing has been shown yet.
        gtk_widget_realize(_window);
        // The parent's id comes from outside GDK and may already be invalid. Without the trap, the
        // resulting X error would by default end the program.
        gdk_x11_display_error_trap_push(display);
        _parent = gdk_x11_window_foreign_new_for_display(display, static_cast<Window>(parent));
        if (_parent)
            gdk_window_set_transient_for(gtk_widget_get_window(_window), _parent);
        gdk_x11_display_error_trap_pop_ignored(display);
    }

    void LoadClient(const std::string& html) {
        // Set before the load, so that OnLoadChanged leaves this page untimed when it starts and
        // marks it as the client's own when it commits. With no base address the page reports
        // itself as "about:blank", which is what the commit checks for.
        _expectClient = true;
        webkit_web_view_load_html(_view, html.c_str(), nullptr);
    }

    // Opens an address for the client (NewWindow, an AppLink reply).
    void Open(const std::string& address, const std::string& postData, bool post, const Origin& from) {
        // A link never reaches the view. It is queued even here, so a link answered with another
        // link is handled by the loop in Deliver and not by recursion.
        if (IsLinkAddress(address)) {
            Queue(Event::LINK, address, from);
            return;
        }
        // Any other scheme is refused as a failed page, so the receiver still gets an outcome for
        // the address it asked for.
        if (HttpScheme(address).empty()) {
            Debug::DebugVar(0, L"Vistrel: only http and https pages are opened, not %S", LogAddress(address).c_str());
            Queue(Event::FAILED, std::string(), Origin());
            return;
        }
        // Remembered so that OnTlsErrors can repeat the request. That retry passes these same
        // members back in, and assigning a string to itself leaves it unchanged.
        _lastAddress = address;
        _lastPost = post;
        _lastBody = postData;
        // A POST first loads a client page, which is not timed. The time bound starts with the
        // load that the submitted form begins.
        if (post)
            LoadClient(PostPage(address, postData, _s.loadingHtml));
        else
            webkit_web_view_load_uri(_view, address.c_str());
    }

    // The signal handlers only add to the queue, so the receiver, which may delete the window,
    // never runs inside a WebKit or GTK callback. Repeated clicks on the close button count once
    // until the first is delivered.
    void Queue(Event::Kind kind, const std::string& address, const Origin& from) {
        if (kind == Event::CLOSED) {
            if (_closeQueued)
                return;
            _closeQueued = true;
        }
        _events.push_back(Event{kind, address, from});
    }

    // Hands the queued events to the receiver; stops at once when it deletes the window.
    void Deliver() {
        while (!_events.empty()) {
            // Copied and removed before the receiver is called, since the call may clear the queue
            // through ResetWindow or delete this object.
            const Event e = _events.front();
            _events.pop_front();
            if (!_s.showing)
                continue;
            switch (e.kind) {
            case Event::LINK: {
                Answer answer;
                // A false result means that the window is gone, so return without touching a
                // member. The same holds for the three calls below.
                if (!_s.Link(e.address, e.from, answer))
                    return;
                if (answer.kind == Answer::SHOW_HTML)
                    LoadClient(answer.html);
                else if (answer.kind == Answer::OPEN)
                    Open(answer.address, answer.postData, !answer.postData.empty(), Origin::Client());
                break;
            }
            case Event::LOADED:
                if (!_s.Loaded())
                    return;
                break;
            case Event::FAILED:
                // Replaces the failed page before the receiver is told, because this object may no
                // longer exist after Failed returns.
                LoadClient(_s.loadingHtml);
                if (!_s.Failed())
                    return;
                break;
            case Event::CLOSED:
                // Cleared before the call, so that the close button works again if the receiver
                // leaves the window open.
                _closeQueued = false;
                if (!_s.Closed())
                    return;
                break;
            }
        }
    }

    static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer data) {
        WebKitBackend* self = static_cast<WebKitBackend*>(data);
        // FALSE leaves the decision to WebKit's default handling, as for response decisions here.
        // TRUE tells it that the decision has been made.
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
            type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
            return FALSE;
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        const std::string address = uri ? uri : "";
        if (IsLinkAddress(address)) {
            webkit_policy_decision_ignore(decision);
            // A redirect to a link comes from the page that redirected, not the one on show.
            const Origin from =
                webkit_navigation_action_is_redirect(action) ? Origin::Page(self->_provisional) : self->_committed;
            self->Queue(Event::LINK, address, from);
            return TRUE;
        }
        // The request is cancelled and its address loaded in the existing view. An address that is
        // neither http nor https is dropped.
        if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) { // one window: open it here
            webkit_policy_decision_ignore(decision);
            if (!HttpScheme(address).empty())
                webkit_web_view_load_uri(self->_view, address.c_str());
            return TRUE;
        }
        return FALSE;
    }

    static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
        WebKitBackend* self = static_cast<WebKitBackend*>(data);
        const gchar* uri = webkit_web_view_get_uri(view);
        const std::string address = uri ? uri : "";
        switch (event) {
        case WEBKIT_LOAD_STARTED:
            // Each new load starts clean, so a failure of the previous page, or of the try before
            // a certificate retry, does not suppress its LOADED.
            self->_loadFailed = false;
            self->_provisional = address;
            self->_timing = !self->_expectClient;
            // Set at the start only. Redirects do not restart the clock, so a whole chain of them
            // shares one bound.
            self->_loadSince = std::chrono::steady_clock::now();
            break;
        case WEBKIT_LOAD_REDIRECTED:
            self->_provisional = address;
            break;
        case WEBKIT_LOAD_COMMITTED:
            // Both conditions are needed: a web page that goes to "about:blank" by itself does not
            // get the client's origin, and neither does a web address that commits while a client
            // page is expected.
            self->_committed = self->_expectClient && address == "about:blank" ? Origin::Client()
                                                                                : Origin::Page(address);
            self->_expectClient = false;
            if (!self->_committed.client) { // an error page of the server is a failed load
                WebKitWebResource* resource = webkit_web_view_get_main_resource(view);
                WebKitURIResponse* response = resource ? webkit_web_resource_get_response(resource) : nullptr;
                // Status 0 stands for no response and is not an error here. A 404 queues FAILED
                // and sets _loadFailed, so the finish of the same load does not add a LOADED.
                const guint status = response ? webkit_uri_response_get_status_code(response) : 0;
                if (status >= 400) {
                    self->_loadFailed = true;
                    Debug::DebugVar(0, L"Vistrel: page failed: %S (status %d)", LogAddress(address).c_str(),
                                    static_cast<int>(status));
                    self->Queue(Event::FAILED, std::string(), Origin());
                }
            }
            break;
        case WEBKIT_LOAD_FINISHED:
            self->_timing = false;
            // Client pages such as the loading page or the POST form end here silently; only web
            // pages are reported as loaded.
            if (!self->_loadFailed && !self->_committed.client) {
                self->_lastBody.clear(); // kept only for a retry after a certificate check
                self->Queue(Event::LOADED, std::string(), Origin());
            }
            break;
        }
    }

    static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
        WebKitBackend* self = static_cast<WebKitBackend*>(data);
        const std::string address = uri ? uri : "";
        // These are not page failures: links are ignored on purpose by OnDecidePolicy or ended
        // with an error by OnLinkScheme, and cancellation follows a stop or a newer load.
        // Returning TRUE here and below keeps WebKit's own error page away.
        if (IsLinkAddress(address) || g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
            g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
            return TRUE;
        self->_loadFailed = true;
        self->_timing = false;
        Debug::DebugVar(0, L"Vistrel: page failed: %S (%S)", LogAddress(address).c_str(),
                        error ? error->message : "");
        self->Queue(Event::FAILED, std::string(), Origin());
        return TRUE;
    }

    // A certificate the system does not trust may still be signed by the CA file's CAs.
    static gboolean OnTlsErrors(WebKitWebView* view, gchar* uri, GTlsCertificate* certificate,
                                GTlsCertificateFlags, gpointer data) {
        WebKitBackend* self = static_cast<WebKitBackend*>(data);
        const std::string address = uri ? uri : "";
        // Set first, so that the end of this attempt is not taken for a loaded page. A retry
        // clears it again when it starts.
        self->_loadFailed = true;
        GUri* parsed = g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, nullptr);
        const std::string host = parsed && g_uri_get_host(parsed) ? g_uri_get_host(parsed) : "";
        const int port = parsed ? g_uri_get_port(parsed) : -1;
        if (parsed)
            g_uri_unref(parsed);
        const std::string ca = Vistrel::CAFile();
        // A host is accepted once. If it fails again after that, it falls through to FAILED, which
        // keeps the retry from going round for ever.
        if (!ca.empty() && !host.empty() && !self->_tlsAllowed.count(host)) {
            GTlsDatabase* db = g_tls_file_database_new(ca.c_str(), nullptr);
            if (db) {
                // Giving the host as identity makes the check cover the name in the certificate as
                // well as its chain. GLib reports -1 when the address names no port, and 443 is
                // used then.
                GSocketConnectable* identity = g_network_address_new(host.c_str(), port > 0 ? port : 443);
                const GTlsCertificateFlags flags =
                    g_tls_database_verify_chain(db, certificate, G_TLS_DATABASE_PURPOSE_AUTHENTICATE_SERVER, identity,
                                                nullptr, G_TLS_DATABASE_VERIFY_NONE, nullptr, nullptr);
                g_object_unref(identity);
                g_object_unref(db);
                // No flags means that no problem was found. The exception covers this certificate
                // on this host only, and the page has to be requested again because the failed
                // load does not resume.
                if (flags == 0) {
                    self->_tlsAllowed.insert(host);
                    webkit_web_context_allow_tls_certificate_for_host(webkit_web_view_get_context(view), certificate,
                                                                      host.c_str());
                    // Going through Open repeats a POST with its body. Any other page, for
                    // instance one reached by following a link, is loaded again with a plain GET.
                    if (LogAddress(address) == LogAddress(self->_lastAddress))
                        self->Open(self->_lastAddress, self->_lastBody, self->_lastPost, Origin::Client());
                    else
                        webkit_web_view_load_uri(view, address.c_str());
                    return TRUE;
                }
            }
        }
        Debug::DebugVar(0, L"Vistrel: page failed: %S (certificate not trusted)", LogAddress(address).c_str());
        self->Queue(Event::FAILED, std::string(), Origin());
        return TRUE;
    }

    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
        static_cast<WebKitBackend*>(data)->Queue(Event::CLOSED, std::string(), Origin());
        return TRUE; // hidden by the receiver's ResetWindow, never destroyed here
    }

    // Link addresses the view loads itself (a frame, a resource): handed on like a navigation.
    static void OnLinkScheme(WebKitURISchemeRequest* request, gpointer) {
        WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
        // The backend is null once its destructor has cleared the key. The link is then dropped,
        // but the request is still finished below.
        auto* self = view ? static_cast<WebKitBackend*>(g_object_get_data(G_OBJECT(view), BACKEND_KEY)) : nullptr;
        const gchar* uri = webkit_uri_scheme_request_get_uri(request);
        if (self && uri)
            self->Queue(Event::LINK, uri, self->_committed);
        // Every scheme request has to be finished. Ending it with an error gives the view no
        // content to show for the link.
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "handled by the game");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
    }

    // Held by reference, so the session must outlive this backend.
    Session& _s;
    GtkWidget* _window = nullptr;
    // Belongs to _window as its child and is destroyed with it.
    WebKitWebView* _view = nullptr;
    // The game's window as GDK sees it, with a reference released in the destructor. It stays null
    // when there is no usable X11 parent.
    GdkWindow* _parent = nullptr;
    std::deque<Event> _events;
    // Origin of the page on show, given to the links it opens.
    Origin _committed;
    // Address of the load under way, updated by redirects. It names the sender of a redirect to a
    // link, and the page in the timeout message.
    std::string _provisional;
    bool _expectClient = false;
    bool _loadFailed = false;
    bool _closeQueued = false;
    // A page of the web is loading since _loadSince.
    bool _timing = false;
    std::chrono::steady_clock::time_point _loadSince;
    // Hosts whose certificate passed the check against the CA file, kept for the life of this
    // backend.
    std::set<std::string> _tlsAllowed;
    std::string _lastAddress;
    std::string _lastBody;
    bool _lastPost = false;
};

} // namespace

std::unique_ptr<Backend> NewWebKitBackend(Session& session, fw::NativeWindow parent) {
    // Without a display there is no backend, and the caller gets null.
    if (!GtkReady())
        return nullptr;
    return std::make_unique<WebKitBackend>(session, parent);
}

} // namespace vistrel
