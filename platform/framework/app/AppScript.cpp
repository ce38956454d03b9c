/*
 * Drives the application's screens as a state machine and builds the main menu from configuration
 * files. A click on a menu entry arrives in ButtonClicked, which picks the next state, and DoState
 * then does that state's work. Startup passes from 8, which loads and builds, to 9, which shows
 * the menu cast and moves on to 11; a finished game returns through 17 to 9. The scripts share the
 * screen through the AnimationManager, which holds plain pointers to the current script and cast,
 * so both destructors take themselves out of it first.
 */
#include "framework/app/AppScript.h"

#include "framework/app/Application.h"
#include "framework/app/AutoUpdater.h"
#include "framework/app/Framework.h"
#include "framework/cast/AnimationFile.h"
#include "framework/cast/AnimationManager.h"
#include "framework/cast/Cast.h"
#include "framework/cast/CastMemberButton.h"
#include "framework/cast/CastMemberDialog.h"
#include "framework/cast/CastMemberText.h"
#include "framework/config/ConfigFile.h"
#include "framework/gfx/ConfigFileGfx.h"

namespace {

// The id of a "[button N]" section (N a whole number from 1), else 0.
int MenuButtonId(const std::wstring& section) {
    const std::wstring prefix = L"button ";
    // At least one and at most six digits may follow the prefix, so the id stays at or below
    // 999999 and the sum below cannot overflow an int.
    if (section.size() <= prefix.size() || section.size() > prefix.size() + 6 ||
        section.compare(0, prefix.size(), prefix) != 0)
        return 0;
    int id = 0;
    for (size_t i = prefix.size(); i < section.size(); ++i) {
        if (section[i] < L'0' || section[i] > L'9')
            return 0;
        // For "button 12" id goes 0, 1, then 1 * 10 + 2 = 12. "button 0" gives 0 and so counts as
        // no button.
        id = id * 10 + (section[i] - L'0');
    }
    return id;
}

} // namespace

AppScript::AppScript(Application* app, GameTime* time) : Script(time), _app(app) { SetName(L"AppScript"); }

AppScript::~AppScript() {
    AnimationManager* m = AnimationManager::Instance();
    // Another script may have taken over by now, so the manager is cleared only when it still
    // points here.
    if (m && m->GetScript() == this)
        m->SetScript(nullptr);
}

void AppScript::DoScript(unsigned ticks) { Script::DoScript(ticks); }

bool AppScript::KeyDown(SDLKey, SDLMod, wchar_t, bool) { return false; }

void AppScript::SetFullScreen(bool on) {
    AnimationManager* m = AnimationManager::Instance();
    // Nothing happens when the mode already matches, which spares a needless switch of the video
    // mode.
    if (m && m->IsFullScreen() != on) {
        m->SetPreferFullScreen(on);
        m->SetScreenModeNow();
    }
}

void AppScript::ShowOptions() {
    if (!_optionsConfig)
        return;
    // A dialog that is still on screen stays as it is, so a second request does not stack another
    // one on top.
    if (_optionsDialog && _optionsDialog->IsAttached())
        return;
    // Closing a dialog merely detaches it, so the object from the previous showing is still here
    // and has to go before its pointer is overwritten.
    if (_optionsDialog)
        Cast::SafeDelete(_optionsDialog);
    // The 4 is the dialog id that DialogButtonClicked compares with, and this script is passed as
    // the listener; the two places must agree.
    auto* d = new CastMemberDialogResizable(_optionsConfig, GetCast(), 4, nullptr, this);
    d->Init(_optionsConfig, L"options");
    d->Show(0, 0, -1, -1, false, 200);
    _optionsDialog = d;
}

void AppScript::ShowRules() {
    if (!_rulesConfig)
        return;
    if (_rulesDialog && _rulesDialog->IsAttached())
        return;
    // Same life cycle as the options dialog: a detached one is kept until the next showing
    // replaces it.
    if (_rulesDialog)
        Cast::SafeDelete(_rulesDialog);
    auto* d = new CastMemberDialogResizable(_rulesConfig, GetCast(), 5, nullptr, this);
    d->Init(_rulesConfig, L"rules");
    d->Show(0, 0, -1, -1, false, 200);
    _rulesDialog = d;
}

bool AppScript::HandleUpdate(bool, const std::wstring& iniPath, const std::wstring&) {
    return AutoUpdater::HandleUpdate(iniPath);
}

void AppScript::ButtonClicked(int id, int) {
    // Ids 1 and 2 double as the variant number. It is stored before the change to state 12, so
    // InitGame can read it. Ids without a branch here are ignored.
    if (id == 1 || id == 2) {
        SetGameVariant(id);
        ChangeState(12);
    } else if (id == 11) {
        ChangeState(20);
    }
}

void AppScript::Cue(CastMember*, int, int) {}

void AppScript::ChangeStateSound(int state, int delay) { ChangeState(state, delay); }

void AppScript::DialogButtonClicked(int dialogId, int, int) {
    // The dialog is detached but not deleted, so its pointer stays valid until ShowOptions or
    // ShowRules replaces it.
    if (dialogId == 4 && _optionsDialog)
        _optionsDialog->DetachDialog();
    else if (dialogId == 5 && _rulesDialog)
        _rulesDialog->DetachDialog();
}

void AppScript::DialogDetached(int) {}

Cast* AppScript::GetCast() const {
    AnimationManager* m = AnimationManager::Instance();
    return m ? m->GetCast() : nullptr;
}

AnimatedAppScript::AnimatedAppScript(Application* app, GameTime* time) : AppScript(app, time) {
    SetName(L"AnimatedAppScript");
}

AnimatedAppScript::~AnimatedAppScript() {
    AnimationManager* m = AnimationManager::Instance();
    // The manager must let go of the menu cast before it is destroyed, or it would keep a dangling
    // pointer. A cast set by someone else is left in place.
    if (m && _menuCast && m->GetCast() == _menuCast.get())
        m->SetCast(nullptr);
    _menuCast.reset();
}

int AnimatedAppScript::LoadMenuResources(bool load) {
    // The result is 1 whether or not anything was loaded, so it does not tell the caller that
    // files were read.
    if (_menuResourcesLoaded || !load)
        return 1;
    Framework* fw = Framework::GetApp();
    ConfigFile* theme = fw ? fw->GetThemeConfig() : nullptr;
    // Puts the file into _ownedConfigs and hands back the plain pointer. The public config
    // pointers therefore do not own anything and are valid as long as this script lives.
    auto own = [&](ConfigFile* c) {
        _ownedConfigs.emplace_back(c);
        return c;
    };
    _menuConfig = own(new ConfigFileMenu(L"cfg/menu.cfg", theme));
    _rulesConfig = own(new ConfigFileRulesDialog(L"cfg/drules.cfg", theme));
    _optionsConfig = own(new ConfigFile(L"cfg/doptions.cfg", theme));
    // Kept in its own type for a moment because GetPlayerNameText is needed below, while own
    // returns the base type.
    auto* playAs = new ConfigFilePlayAsDialog(L"cfg/dplayas.cfg", theme);
    _playAsConfig = own(playAs);
    _playAsPrefix = playAs->GetPlayerNameText() + L" ";
    _tellFriendConfig = own(new ConfigFileTellAFriendDialog(L"cfg/dtellfriend.cfg", theme));
    _loginConfig = own(new ConfigFileLoginDialog(L"cfg/dlogin.cfg", theme));
    _menuResourcesLoaded = true;
    return 1;
}

void AnimatedAppScript::BuildMenuCast() {
    // Assigning destroys an earlier menu cast, which the manager might still be showing, so
    // DoState calls this only while there is none. Without a menu configuration the cast stays
    // empty but exists, and state 9 can still set it.
    _menuCast = std::make_unique<Cast>();
    _menuCast->SetName(L"Menu cast");
    ConfigFile* cfg = _menuConfig;
    if (!cfg)
        return;
    std::wstring v;
    if (fw::AnimKey(cfg, L"menu", L"background", v))
        _menuCast->SetBackground(v);
    Color back = cfg->ValueAsColor(L"menu", L"backgroundcolor", Color(16, 18, 48, 255));
    _menuCast->SetBackgroundColor(back);
    // Tries the registered font named by the section, then a font made from the section's own
    // size, then the dialog font. A name that yields no font falls through to the next choice. The
    // lookup writes to the shared v.
    auto fontOf = [&](const std::wstring& section) {
        Font* font = nullptr;
        if (fw::AnimKey(cfg, section, L"font", v))
            font = fw::GetRegisteredFont(v);
        // A face file and size of the entry's own.
        if (!font && cfg->HasKey(section, L"fontsize"))
            font = fw::RegisteredFont(*cfg, section);
        return font ? font : fw::GetDialogFont();
    };
    if (cfg->HasSection(L"title")) {
        std::wstring text = cfg->Value(L"title", L"text", L"").AsString();
        Point pos = cfg->ValueAsPoint(L"title", L"pos", Point(200, 80));
        Color c = cfg->ValueAsColor(L"title", L"color", Color(255, 220, 90, 255));
        int width = cfg->Value(L"title", L"width", 400).AsInt();
        auto* t = new CastMemberTextImage(_menuCast.get(), text, fontOf(L"title"), c, pos.x, pos.y, 20, width);
        t->Justify(2);
        t->SetCastOwned(true);
        t->AllowClicks(false);
        t->SetName(L"menu title");
    }
    // [button N] (N from 1): an image button (image = a four-frame resource), with an optional
    // text label on it, or a text entry alone; in file order.
    for (const std::wstring& section : cfg->Sections()) {
        const int id = MenuButtonId(section);
        if (id <= 0)
            continue;
        // Entries without a position line up in a column 40 pixels apart: button 3 lands at (300,
        // 320).
        Point pos = cfg->ValueAsPoint(section, L"pos", Point(300, 200 + 40 * id));
        int priority = cfg->Value(section, L"priority", 20).AsInt();
        std::wstring text = cfg->Value(section, L"text", L"").AsString();
        Color c1 = cfg->ValueAsColor(section, L"color", Color(255, 255, 255, 255));
        Color c2 = cfg->ValueAsColor(section, L"overcolor", Color(255, 210, 60, 255));
        const std::wstring name = L"menu button " + std::to_wstring(id);
        // v now holds the image name and must be used before fontOf is called, since that can
        // overwrite it.
        if (fw::AnimKey(cfg, section, L"image", v)) {
            auto* b = new CastMemberButton(_menuCast.get(), v, id, pos.x, pos.y, priority, this);
            b->SetCastOwned(true);
            b->SetName(name);
            if (!text.empty()) {
                auto* label = new CastMemberTextImage(_menuCast.get(), text, fontOf(section), c1, pos.x, pos.y,
                                                      priority - 1, b->GetW());
                label->Justify(2);
                // The label's height is known only once it exists, so it is created at the
                // button's top and then moved to the middle: a 50 pixel button with a 20 pixel
                // label shifts it down by 15.
                label->Move(pos.x, pos.y + (b->GetH() - label->GetH()) / 2);
                label->SetCastOwned(true);
                // Clicks are meant for the button underneath, which carries the id and the
                // listener.
                label->AllowClicks(false);
                label->SetName(name + L" label");
            }
            continue;
        }
        Color shadow = cfg->ValueAsColor(section, L"shadowcolor", Color(0, 0, 0, 160));
        int width = cfg->Value(section, L"width", 200).AsInt();
        auto* t = new CastMemberText(_menuCast.get(), text, fontOf(section), c1, c2, shadow, width, pos.x, pos.y,
                                     priority);
        // Without an image the text itself is the button, so it gets the id and listener that the
        // image button took in its constructor.
        t->SetID(id);
        t->SetButtonListener(this);
        t->Justify(2, true);
        if (cfg->HasKey(section, L"shadow"))
            t->SetDropShadow(cfg->ValueAsPoint(section, L"shadow", Point(0, 0)), Color(0, 0, 0, 255),
                             cfg->Value(section, L"shadowalpha", 64).AsInt());
        t->SetName(name);
    }
}

void AnimatedAppScript::DoState(int state) {
    AnimationManager* m = AnimationManager::Instance();
    switch (state) {
    case 8:
        LoadMenuResources(true);
        // Entered again later (a game's restart): the menu cast and what the game put in it stay.
        if (!_menuCast)
            BuildMenuCast();
        break;
    case 9:
        // The flag is set before the call, so coming back here from a game through state 17 does
        // not repeat the check.
        if (!_updateChecked) {
            _updateChecked = true;
            // True only says the check ran; a hook whose update takes over quits the application itself.
            HandleUpdate(true, L"", L"");
            // Leaving here keeps the menu from fading in and state 11 from being requested while
            // the application is ending.
            if (Application* app = Application::GetApplication(); app && app->IsQuitting())
                break;
        }
        if (m) {
            if (!_menuCast)
                BuildMenuCast();
            m->SetCast(_menuCast.get());
            m->FadeIn(500, nullptr, false);
        }
        ChangeState(11);
        break;
    case 11:
        // After state 9 the menu cast is already current and this does nothing; it matters when
        // state 11 is entered from elsewhere.
        if (m && _menuCast && m->GetCast() != _menuCast.get())
            m->SetCast(_menuCast.get());
        // Asked for once, at the first arrival in the main menu; later visits skip it.
        if (!_gameResourcesAsked) {
            _gameResourcesAsked = true;
            if (Framework* f = Framework::GetApp())
                f->LoadGameResources(true);
        }
        break;
    case 12:
        // The game is set up before state 100 is requested. That state has no case in this switch
        // and is left to a subclass.
        InitGame();
        ChangeState(100);
        break;
    case 17:
        DestroyGame();
        ChangeState(9);
        break;
    case 20:
        // Gives a subclass the chance to finish its threads while the main loop and its objects
        // still exist.
        WaitOnThreads();
        if (Application* app = Application::GetApplication())
            app->Quit(0);
        break;
    default:
        break;
    }
}
