// The web window: showing pages modally, giving the game window back, and the link commands.
#include "shell/WebWindow.h"

#include "comm/PC1.h"
#include "screens/RoomInfo.h"
#include "shell/LoginRecord.h"
#include "shell/PasswordStore.h"
#include "shell/ZarnMP.h"
#include "shell/ZarnMPConfigFile.h"
#include "shell/ZarnMPScript.h"

#include "framework/app/Framework.h"
#include "framework/app/Platform.h"
#include "framework/cast/AnimationManager.h"
#include "framework/cast/CastMember.h"
#include "framework/cast/CastMemberDialog.h"
#include "framework/gfx/Canvas.h"
#include "framework/gfx/TextLayout.h"

#include <SDL.h>

// Runs the browser window modally over the game. ShowWebWindow opens a page and then loops,
// pumping the browser and repainting the game window, until _showing goes false or a quit is asked
// for. The window reports back through AppLink, OnPageError and OnClose; whichever of them ends
// the showing does it through ShowGameWindow, which clears the flag the loop tests. AppLink
// answers through its reply: page text, the address to open next, or the word delete when the
// showing is over. The sign-in state that Pass and LoginFail change is held by the main script.
const char* const WebWindow::LOADING_PAGE =
    "<head><style type=\"text/css\">\n"
    "body, td, th { color: #FFFFFF; }\n"
    "body { background-color: #01648e; }\n"
    ".style1 { font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 12px; }\n"
    "</style></head>\n"
    "<body><table width=\"100%\" height=\"100%\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\">\n"
    "<tr><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td></tr>\n"
    "<tr><td>&nbsp;</td><td align=\"center\" valign=\"middle\"><span class=\"style1\">NOW LOADING ... </span></td>"
    "<td>&nbsp;</td></tr>\n"
    "<tr><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td></tr>\n"
    "</table></body></html>";
const char* const WebWindow::PAGE_HEAD = "<html><head><title>Zarnival</title></head><body>";
const char* const WebWindow::PAGE_FOOT = "<hr><BR><BR><a href='link://back/'>Back To Game</a></body></html>";

namespace {

// The game window's notice while a page is on its way: the loading page's words and colours.
const wchar_t* const WAIT_NOTICE = L"NOW LOADING ...";
const Color WAIT_BACKGROUND(0x01, 0x64, 0x8e, 255);

// An address as logged: its query and fragment may carry names.
std::string LogAddress(const std::string& address) { return address.substr(0, address.find_first_of("?#")); }

std::string Authority(const std::string& address) {
    const std::string::size_type scheme = address.find("://");
    if (scheme == std::string::npos)
        return std::string();
    const std::string rest = address.substr(scheme + 3);
    return rest.substr(0, rest.find_first_of("/?#"));
}

// Percent-encodes a value for a link's query. Letters, digits and - _ . ~ pass, every other byte
// becomes three characters, so a&b gives a%26b and cannot end its parameter early.
std::string Encode(const std::string& text) {
    static const char* HEX = "0123456789ABCDEF";
    std::string out;
    // Unsigned, because a byte above 127 held in a signed char would shift to a negative index
    // into HEX.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
    return out;
}

} // namespace

WebWindow::WebWindow(AnimationManager* manager, ZarnMPScript* script) : _animation(manager), _script(script) {
    SetName(L"WebWindow");
    ZarnMP* app = script ? script->_application : nullptr;
    if (ZarnMPConfigFile* c = app ? app->GetConfig() : nullptr) {
        _settings.publicHome = WS2S(c->Value(L"web", L"publichome", L"").AsString());
        _settings.testPages = c->Value(L"web", L"testpages", 0).AsBool();
        _settings.testName = WS2S(c->Value(L"web", L"testname", L"").AsString());
        _settings.testPassword = WS2S(c->Value(L"web", L"testpass", L"").AsString());
        _settings.testPlayerId = WS2S(c->Value(L"web", L"testpid", L"").AsString());
        const std::wstring caFile = c->Value(L"web", L"cafile", L"").AsString();
        if (!caFile.empty())
            Vistrel::SetCAFile(WS2S(caFile));
    }
}

WebWindow::~WebWindow() {
    delete _window;
    _window = nullptr;
}

// ShowWebWindow returns when the showing has ended, so the flag is up for the callbacks in
// between. A loaded page, a link command or the return to the game clears it earlier.
void WebWindow::ShowSignInPage(const std::string& url, const std::string& postData) {
    _signInPage = true;
    ShowWebWindow(false, "Zarnival", true, url, true, postData);
    _signInPage = false;
}

std::string WebWindow::WebHost() const {
    ZarnMP* app = _script ? _script->_application : nullptr;
    return app ? WS2S(app->GetWebHost()) : std::string();
}

bool WebWindow::MayOpen(const std::string& address) const {
    if (Vistrel::IsOnWebHost(address, WebHost()))
        return true;
    // The public home counts by its host, so other pages there may be opened too. An unset home is
    // ruled out before IsOnWebHost is asked.
    const std::string home = Authority(_settings.publicHome);
    return !home.empty() && Vistrel::IsOnWebHost(address, home);
}

void WebWindow::ShowWebWindow(bool detached, std::string title, bool flag, std::string url, bool post,
                              std::string postData) {
    _detached = detached;
    // Set before NewWindow: a callback that ends the showing that early leaves the flag false, and
    // the loop below does not start.
    _showing = true;
    _reposted = false;
    const fw::NativeWindow parent = fw::GetNativeWindow();
    if (_animation && _animation->IsFullScreen())
        _animation->SetScreenModeNow();
    const bool fullScreen = _animation && _animation->IsFullScreen();
    // An attached window is kept after its showing and used again; ShowGameWindow deletes a
    // detached one, so the next showing makes a new window.
    if (!_window) {
        _window = new Vistrel(this, detached ? 0 : parent, fullScreen);
        _window->SetLoadingHTML(LOADING_PAGE);
    }
    _window->NewWindow(title, fullScreen, flag, post, url, postData);
    DebugVar(0, L"ShowWebWindow: link =%S", LogAddress(url).c_str());
    bool quit = false;
    while (_window && _showing) {
        if (!_window->PumpEvents(50)) {
            quit = true;
            break;
        }
        if (_window && _showing)
            KeepGameWindow();
    }
    // The quit waits in SDL's queue for the game's own loop.
    if (quit && _showing) {
        DebugVar(0, L"ShowWebWindow: quit requested");
        ShowGameWindow();
    }
}

// The web window is modal: the game's scripts wait, and input meant for the game window is
// dropped (a quit stays queued; PumpEvents ends the showing for it). The game window still
// answers the window system and is drawn again, with a notice while a page is on its way.
void WebWindow::KeepGameWindow() {
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    SDL_PumpEvents();
    SDL_Event events[32];
    // Expose events go as well, since the window is drawn again below. Types outside the mask,
    // SDL_QUIT among them, stay queued.
    const Uint32 dropped = SDL_MOUSEMOTIONMASK | SDL_MOUSEBUTTONDOWNMASK | SDL_MOUSEBUTTONUPMASK |
                           SDL_KEYDOWNMASK | SDL_KEYUPMASK | SDL_VIDEOEXPOSEMASK;
    // At most 32 events are taken at a time, so 70 waiting ones go as 32, 32 and 6. An error
    // returns -1 and ends the loop too.
    while (SDL_PeepEvents(events, 32, SDL_GETEVENT, dropped) > 0) {
    }
    Canvas* screen = _animation ? _animation->GetScreenCanvas() : nullptr;
    if (!screen)
        return;
    _animation->Draw();
    if (_window && _window->IsLoading()) {
        if (!_notice)
            _notice = std::make_unique<fw::TextRenderer>();
        fw::TextStyle style;
        style.font = fw::GetDialogFont();
        _notice->Set(WAIT_NOTICE, style);
        if (Canvas* text = _notice->GetCanvas()) {
            // The box leaves 16 pixels at each side of the text, 8 above and below, and 24 under
            // itself. On an 800 by 600 canvas a text of 120 by 16 gets a box of 152 by 32 at 324,
            // 544, with the text at 340, 552.
            const int w = text->GetW() + 32, h = text->GetH() + 16;
            const int x = (screen->GetW() - w) / 2, y = screen->GetH() - h - 24;
            screen->FillRect(Rectangle(x, y, w, h), WAIT_BACKGROUND);
            screen->Blit(text, x + 16, y + 8);
        }
    }
    SDL_Surface* surface = screen->GetSurface();
    // SDL_Flip is for the display surface; a canvas with a surface of its own is not flipped here.
    if (surface && surface == SDL_GetVideoSurface())
        SDL_Flip(surface);
}

// Close, OnClose, the failure paths of OnPageError and a quit all end the showing here. Steps
// whose window, manager or script is null are skipped.
void WebWindow::ShowGameWindow() {
    DebugVar(0, L"Show game window");
    _showing = false;
    _signInPage = false;
    if (_detached) {
        delete _window;
        _window = nullptr;
    } else if (_window) {
        _window->ResetWindow(false);
    }
    if (_animation) {
        if (!_animation->IsFullScreen())
            _animation->SetScreenModeNow();
        if (!_animation->IsFullScreen())
            RestoreMouse();
        _animation->RepaintAll(false);
    }
    if (_script)
        _script->_repaintCountdown = 3;
}

void WebWindow::OnClose() { ShowGameWindow(); }

Point WebWindow::MousePos() { return fw::GetMousePos(); }

void WebWindow::WarpMouse(int x, int y) {
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetVideoSurface())
        SDL_WarpMouse(static_cast<Uint16>(x), static_cast<Uint16>(y));
}

// Puts the mouse at the first of three points that will do: where it is now, where the game's
// cursor member stands, or the middle of the client area. The first two are moved one pixel right,
// so 100, 50 becomes 101, 50.
void WebWindow::RestoreMouse() {
    // Our game window has no frame around its client area (a Windows frame was 8, 60).
    const Point frame(0, 0);
    // Stays 0, 0 when no cursor member is found; that point fails the test below, which leaves the
    // centre as the last resort.
    Point g(0, 0);
    CastMember* pointer = _animation ? _animation->GetCursorMember() : nullptr;
    if (!pointer)
        if (Framework* fw = Framework::GetApp())
            pointer = fw->GetCursorMember();
    if (pointer)
        g = Point(pointer->GetX(), pointer->GetY());
    Point p = MousePos();
    if (p.x - frame.x == g.x && p.y - frame.y == g.y)
        p = g;
    // The bounds are exclusive: x from 1 to 797 and y from 1 to 598 pass, so the pixel added to x
    // gives at most 798.
    auto inside = [](const Point& q) { return q.x > 0 && q.x < 798 && q.y > 0 && q.y < 599; };
    if (inside(p)) {
        WarpMouse(p.x + 1, p.y);
    } else if (inside(g)) {
        WarpMouse(g.x + 1, g.y);
    } else {
        const Rectangle r = fw::GetClientRect();
        WarpMouse(r.x + r.w / 2, r.y + r.h / 2);
    }
}

// Codes other than loaded and load failed are ignored. Outside sign-in the first failure just sets
// _errorArmed and the showing goes on; a second one with no loaded page between them ends it with
// the downtime message. A failed sign-in page ends the showing at once.
void WebWindow::OnPageError(int code) {
    if (code == Vistrel::PAGE_LOADED) {
        _errorArmed = false;
        _signInPage = false;
    } else if (code == Vistrel::PAGE_LOAD_FAILED) {
        // Not the service's downtime: the player is told in the login dialog and may try again.
        if (_signInPage) {
            DebugVar(0, L"Error loading the sign-in page... %d", code);
            ShowGameWindow();
            if (_script)
                _script->ShowSignInUnreachable();
            return;
        }
        if (!_errorArmed) {
            _errorArmed = true;
            return;
        }
        DebugVar(0, L"Error loading the page... %d", code);
        ShowGameWindow();
        if (_script)
            _script->ShowMessageDialog(L"downtime", 135);
    }
}

// Callers read their link parameters first, because ShowGameWindow deletes a detached window and
// leaves _window null.
void WebWindow::Close(std::string& reply) {
    reply = "delete";
    ShowGameWindow();
}

// The reply starts as the page head; a branch either adds its text and the foot, or replaces the
// whole with an address or, through Close, with delete. A link from a page off the web host is
// turned away before the command is matched.
void WebWindow::AppLink(const std::string& link, std::string& reply, std::string& postData) {
    reply = PAGE_HEAD;
    _signInPage = false; // the site answered
    const std::string command = Vistrel::LinkCommand(link);
    if (!_window || !_window->IsLinkFromHost(WebHost())) {
        DebugVar(0, L"WebWindow::AppLink - \"%S\" from a page off the web host (%S) refused", command.c_str(),
                 _window ? LogAddress(_window->LinkPageAddress()).c_str() : "");
        reply += PAGE_FOOT;
        return;
    }
    // These words match anywhere in the command and the first branch that fits wins, so the order
    // of the tests counts; the plain names must match exactly.
    auto has = [&](const char* word) { return command.find(word) != std::string::npos; };
    if (has("back/")) {
        Close(reply);
    } else if (has("logout/")) {
        DebugVar(0, L"WebWindow::AppLink( logout ) - ");
        if (_script)
            _script->GetLoginRecord()->Logout();
        Close(reply);
    } else if (has("loginfail/")) {
        LoginFail(reply, postData);
    } else if (has("pass/")) {
        Pass(reply);
    } else if (command == "start_link") {
        // The link offered here comes back as a pass command, so the fake sign-in runs through
        // Pass. Encoding keeps a quote or ampersand in the values from breaking the link.
        if (_settings.testPages && !_settings.testName.empty()) {
            reply += "<h1>Get Ready to Zarn!</h1><BR><BR><a href='link://pass/?uname=" + Encode(_settings.testName) +
                     "&pass=" + Encode(_settings.testPassword) + "&pid=" + Encode(_settings.testPlayerId) +
                     "'>Fake a Log-In</a><p>";
        } else {
            DebugVar(0, L"WebWindow::AppLink - the test page is off");
        }
        reply += PAGE_FOOT;
    } else if (command == "account") {
        reply += std::string("<h1>Account Info Here</h1>") + PAGE_FOOT;
    } else if (command == "help") {
        reply += std::string("<h1>Lots of Help Here</h1>") + PAGE_FOOT;
    } else if (command == "profile") {
        reply += std::string("<h1>Your Profile Here</h1>") + PAGE_FOOT;
    } else if (has("join/")) {
        Join(reply);
    } else if (has("downtime/")) {
        Close(reply);
        if (_script)
            _script->ShowMessageDialog(L"downtime", 135);
    } else {
        reply += PAGE_FOOT;
    }
}

// Handles a refused sign-in. If the player counts as signed in and a saved login exists, that
// login is posted once more by answering with the login address and body, and the window stays
// open. Otherwise the login dialog appears with the site's reason.
void WebWindow::LoginFail(std::string& reply, std::string& postData) {
    DebugVar(0, L"WebWindow::AppLink( loginfail ) - ");
    const std::string reason = _window->ParamValue("reason");
    if (!_script) {
        Close(reply);
        return;
    }
    std::wstring name, password;
    _script->ReadSavedLogin(name, password);
    // Every refusal forgets the saved sign-in; a re-post that succeeds saves it again.
    _script->SaveLogin(L"", L"");
    if (_script->GetLoginRecord()->IsLoggedIn() && !name.empty() && !password.empty() && !_reposted) {
        _reposted = true;
        // Held as pending so that a Pass answering this re-post can save the login that was just
        // forgotten.
        _script->_pendingLoginName = name;
        _script->_pendingLoginPassword = password;
        reply = WS2S(_script->BuildLoginUrl(L""));
        postData = _script->BuildLoginBody(name, password);
        Vistrel::HtmlLog("Opening URL After Login Fail:\n");
        return;
    }
    _script->DropPendingLogin();
    Vistrel::HtmlLog("Showing Game Window After Login Fail:\n");
    _script->ShowLoginDialog(signin::FromUtf8(reason));
    Close(reply);
}

void WebWindow::Pass(std::string& reply) {
    if (!_script) {
        Close(reply);
        return;
    }
    if (_script->IsLoginDialogShowing())
        _script->GetLoginDialog()->DetachDialog();
    const std::string uname = _window->ParamValue("uname");
    const std::string pass = _window->ParamValue("pass");
    const std::string pid = _window->ParamValue("pid");
    const std::string password = _window->ParamValue("password");
    const std::string returnTo = _window->ParamValue("returnTo");
    std::string redirect = _window->ParamValue("redirect");

    // The site accepted: now the sign-in may be saved.
    const std::string deciphered = password.empty() ? std::string() : PC1::Decrypt(password);
    // Three cases: a password from the site that deciphers is saved with the name; a name without
    // one accepts the pending login; with neither, the pending login is dropped.
    if (!deciphered.empty()) {
        _script->SaveLogin(signin::FromUtf8(uname), signin::FromUtf8(deciphered));
        _script->DropPendingLogin();
    } else if (!uname.empty()) {
        _script->SaveAcceptedLogin();
    } else {
        _script->DropPendingLogin();
    }
    LoginRecord* record = _script->GetLoginRecord();
    const bool replayed = record->SetLogin(signin::FromUtf8(uname), signin::FromUtf8(pass), signin::FromUtf8(pid));
    if (record->IsLoggedIn())
        DebugVar(0, L"Logged in as: %s", record->GetName().c_str());
    if (!record->IsLoggedIn() && replayed) {
        Close(reply);
        return;
    }

    const std::string home1 = "http://" + WebHost() + "/";
    const std::string home2 = home1 + "index.jsp";
    const std::string& home3 = _settings.publicHome;
    auto isHome = [&](const std::string& a) {
        return a.empty() || a == home1 || a == home2 || (!home3.empty() && a == home3);
    };
    // returnTo counts only when the redirect leads home. It may itself be home, so isHome is asked
    // again, and it must pass the same MayOpen test.
    if (isHome(redirect) && !returnTo.empty())
        redirect = returnTo;
    if (isHome(redirect)) {
        Close(reply);
    } else if (!MayOpen(redirect)) {
        DebugVar(0, L"WebWindow::AppLink( pass ) - a redirect off the web host (%S) was not opened",
                 LogAddress(redirect).c_str());
        Close(reply);
    } else {
        // The reply is now an address and _showing stays true, so the showing continues with that
        // page.
        reply = redirect;
        Vistrel::HtmlLog("Redirect after login:\n");
    }
}

// Stores the chosen room as name_serverlink before changing the state: room Fun+House with
// serverlink 7 becomes "Fun House_7". Without a room or a script the window just closes.
void WebWindow::Join(std::string& reply) {
    std::string room = _window->ParamValue("room");
    const std::string serverlink = _window->ParamValue("serverlink");
    const bool solo = _window->ParamValue("solo") == "true";
    for (char& c : room)
        if (c == '+')
            c = ' ';
    if (!room.empty() && _script) {
        LastRoomChoice = S2WS(room + "_" + serverlink);
        _script->SetGameVariant(solo ? 1 : 2);
        _script->ChangeState(12);
    }
    Close(reply);
}
