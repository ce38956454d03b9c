#pragma once
// The embedded browser window the game opens the service's pages in. The pages talk back
// through "link://" addresses, which the window hands to its EventReceiver.
//
// Backends, chosen by the environment variable FW_BROWSER when the window is made:
//   headless (default)  libcurl, no display: pages are fetched and read, not drawn
//   webkit              a GTK window with a WebKitGTK view (when built with it)
//   none                opens nothing and reports the window closed at once

#include "framework/app/Platform.h"

#include <memory>
#include <string>

// The window's calls to its owner, on the main thread, from inside Vistrel::PumpEvents.
class EventReceiver {
public:
    // Every "link://" address a page opens. link is the address without "link://"
    // ("pass/?uname=bob&pid=7", "start_link"). Answers: reply "delete" - nothing more to
    // show; a reply beginning with "<html>" - shown as the page; any other reply - an
    // address to open, POSTed with postData as the form body when postData is not empty.
    virtual void AppLink(const std::string& link, std::string& reply, std::string& postData) = 0;
    // The player closed the window.
    virtual void OnClose() = 0;
    // A page is on show (an argument-less notice; no action is needed).
    virtual void OnPageShown() {}
    // Vistrel::PAGE_LOAD_FAILED or Vistrel::PAGE_LOADED (after every page that loaded).
    virtual void OnPageError(int code) = 0;
    virtual ~EventReceiver();
};

namespace vistrel {
class Backend;
struct Session;
} // namespace vistrel

class Vistrel {
public:
    static constexpr int PAGE_LOAD_FAILED = -726;
    static constexpr int PAGE_LOADED = -5501;

    // parent: the game window (fw::GetNativeWindow ()); the browser window stays above it.
    Vistrel(EventReceiver* receiver, fw::NativeWindow parent, bool fullScreen);
    // Closes the window. May be called from inside a receiver call: the window then
    // touches nothing of itself afterwards.
    ~Vistrel();
    Vistrel(const Vistrel&) = delete;
    Vistrel& operator=(const Vistrel&) = delete;

    // The page shown while a page loads (and after a page failed to load).
    void SetLoadingHTML(std::string html);
    // Shows the window with the caption and opens url; with post, postData is sent as an
    // application/x-www-form-urlencoded body of a POST. flag: unused.
    void NewWindow(const std::string& title, bool fullScreen, bool flag, bool post, const std::string& url,
                   const std::string& postData);
    // A parameter of the link being handled ("" when absent), %-decoded with "+" kept.
    // Only inside AppLink.
    std::string ParamValue(const std::string& name);
    // Hides the window and keeps it for the next page.
    void ResetWindow(bool);
    // Runs the window for up to timeoutMs and returns, also while a page is still on its way
    // (the headless one does one step: a wait of at most timeoutMs for the web host).
    // False when the game was asked to quit (an SDL_QUIT waits in SDL's queue; it is left
    // there for the game's own loop).
    bool PumpEvents(int timeoutMs);
    bool IsShowing() const;
    // Shown and waiting for a page from the web host (until it is on show or has failed).
    bool IsLoading() const;
    // "headless", "webkit" or "none".
    std::string BackendName() const;

    // Where the link being handled came from; only inside AppLink. A link from a client
    // page comes from the loading page or a page given as an AppLink reply; otherwise
    // LinkPageAddress is the address of the page it came from (after redirects; empty when
    // that page was not an http or https page).
    bool LinkFromClientPage() const;
    const std::string& LinkPageAddress() const;
    // LinkFromClientPage, or the link's page is on the web host (IsOnWebHost).
    bool IsLinkFromHost(const std::string& webHost) const;

    // The window's own log: a debug line "HtmlLog: " + text (trailing line breaks dropped).
    static void HtmlLog(std::string text);

    // An http or https address whose host (and port) is webHost ("host" or "host:port",
    // no other port than the scheme's default when none is given). No user part.
    static bool IsOnWebHost(const std::string& address, const std::string& webHost);
    // The command part of an AppLink link: up to its "?" ("pass/" of "pass/?uname=x").
    static std::string LinkCommand(const std::string& link);

    // The CA certificates TLS is verified with: this file when set, else the file named by
    // FW_BROWSER_CAFILE, else the system's store. Verification itself is never off.
    static void SetCAFile(const std::string& path);
    static std::string CAFile();
    // How long a page of the web may take before it counts as failed: 30 s, or ms when set
    // above 0 (tests).
    static void SetPageTimeout(int ms);
    static int PageTimeoutMs();

private:
    std::unique_ptr<vistrel::Session> _session;
    std::unique_ptr<vistrel::Backend> _backend;
};
