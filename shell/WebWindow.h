#pragma once
// The bridge to the embedded browser window: opens the service's pages modally and carries
// out the "link://" commands by which they talk back.
//
// Commands are obeyed only from pages of the web host and from the client's own pages (the
// loading page, the reply pages); a redirect after sign-in is opened only on the web host
// (or the service's public home). Link addresses and POST bodies are never logged.

#include "framework/core/Debug.h"
#include "framework/core/Types.h"
#include "vistrel/Vistrel.h"

#include <memory>
#include <string>

class AnimationManager;
class ZarnMPScript;
namespace fw {
class TextRenderer;
}

class WebWindow : public EventReceiver, public Debug {
public:
    // The page shown while a page loads.
    static const char* const LOADING_PAGE;
    static const char* const PAGE_HEAD;
    static const char* const PAGE_FOOT;

    WebWindow(AnimationManager* manager, ZarnMPScript* script);
    ~WebWindow() override;
    WebWindow(const WebWindow&) = delete;
    WebWindow& operator=(const WebWindow&) = delete;

    // One link command; reply and post data are the answers to the window.
    void AppLink(const std::string& link, std::string& reply, std::string& postData) override;
    void OnClose() override;
    void OnPageError(int code) override;
    // Returns when the game window is shown again (or the game is asked to quit).
    virtual void ShowWebWindow(bool detached, std::string title, bool flag, std::string url, bool post,
                               std::string postData);
    virtual void ShowGameWindow();
    // ShowWebWindow for the site's sign-in page: the POST of the form body to url. When that
    // page cannot be loaded the window closes and the login dialog says so.
    void ShowSignInPage(const std::string& url, const std::string& postData);
    void RestoreMouse();
    bool IsShowing() const { return _showing; }
    Vistrel* GetBrowser() const { return _window; }

    // Settings ([web] of the game configuration), read by the constructor.
    struct Settings {
        // The service's public home page (a redirect there closes the window).
        std::string publicHome;
        // The "start_link" test page and its fake sign-in; off unless a developer turns it on.
        bool testPages = false;
        std::string testName;
        std::string testPassword;
        std::string testPlayerId;
    };
    Settings _settings;

protected:
    // The mouse relative to the game window, and moving it there.
    virtual Point MousePos();
    virtual void WarpMouse(int x, int y);

    Vistrel* _window = nullptr;
    bool _showing = false;
    AnimationManager* _animation;
    ZarnMPScript* _script;
    bool _detached = false;
    bool _errorArmed = false;
    // The saved sign-in is posted again at most once per showing.
    bool _reposted = false;
    // The sign-in page is on its way: no page of it has loaded and no command has come yet.
    bool _signInPage = false;

private:
    // One turn of the game window while the web window is up (see the source).
    void KeepGameWindow();
    void Close(std::string& reply);
    void LoginFail(std::string& reply, std::string& postData);
    void Pass(std::string& reply);
    void Join(std::string& reply);
    std::string WebHost() const;
    // http or https on the web host, or on the public home's host.
    bool MayOpen(const std::string& address) const;

    std::unique_ptr<fw::TextRenderer> _notice; // the wait notice, made on first use
};
