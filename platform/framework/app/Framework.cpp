/*
 * Brings up SDL, the configurations, the screen, sound and the animation manager, then runs the
 * program one frame per DoIt. In a frame, input goes to the manager first, then the script runs,
 * and animations, fade and drawing follow, so a key press can show its effect in the same frame.
 * The manager, cursor, fonts and configurations are owned here and lent out as plain pointers.
 * OnExit takes them down with borrowers going before what they borrow, and SDL last.
 */
#include "framework/app/Framework.h"

#include "framework/app/AppScript.h"
#include "framework/app/Platform.h"
#include "framework/audio/Audio.h"
#include "framework/audio/Music.h"
#include "framework/cast/AnimationManager.h"
#include "framework/cast/Cast.h"
#include "framework/cast/CastMemberDialog.h"
#include "framework/cast/CastMemberImage.h"
#include "framework/config/ConfigFile.h"
#include "framework/core/Clock.h"
#include "framework/core/StringUtils.h"
#include "framework/gfx/Font.h"
#include "framework/gfx/ImageResources.h"

#include <SDL.h>
#include <SDL_image.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {
Framework* g_framework = nullptr;
constexpr int SCREEN_W = 800;
constexpr int SCREEN_H = 600;
} // namespace

Framework::Framework() {
    SetName(L"Framework");
    g_framework = this;
}

Framework::~Framework() {
    // Covers runs in which OnInit failed halfway, because Application::Finish does not call OnExit
    // for those. After a normal run the _sdlStarted guard makes this a no-op.
    OnExit();
    if (g_framework == this)
        g_framework = nullptr;
}

Framework* Framework::GetApp() { return g_framework; }

bool Framework::OnInit(int, char**) {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    _headless = driver && std::strcmp(driver, "dummy") == 0;
    // No SDL timer: nothing uses its callbacks, and its thread wakes every millisecond (the
    // clock and delays are the framework's own).
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) != 0) {
        DebugVar(-1, L"Framework: SDL cannot start: %S", SDL_GetError());
        return false;
    }
    _sdlStarted = true;
    // Must come before SDL_SetVideoMode: from then on SDL reports the size of the mode, not of the
    // desktop.
    fw::NoteDesktopSize();
    ApplyTitle(); // the icon must be set before the video mode
    DebugVar(0, L"Framework: starting %s", GetGameName().c_str());

    _gameConfig = std::make_unique<ConfigFileGame>(L"cfg/game.cfg");
    // The limit is configured in kilobytes and passed on in bytes: 64 becomes 64 << 10 = 65536.
    // Zero and negative values are passed as 0.
    const int logKb =
        _gameConfig->Value(L"log", L"maxkb", static_cast<int>(Debug::DEFAULT_LOG_LIMIT >> 10)).AsInt();
    Debug::SetLogSizeLimit(logKb > 0 ? static_cast<std::size_t>(logKb) << 10 : 0);
    _theme = std::make_unique<ConfigFile>(L"cfg/theme.cfg");
    fw::SetDesktopFallback(_gameConfig->ValueAsPoint(L"video", L"desktop", Point(800, 600)));
    bool full = !_headless && _gameConfig->Value(L"video", L"fullscreen", 0).AsBool();
    Uint32 flags = SDL_SWSURFACE | (full ? SDL_FULLSCREEN : 0);
    SDL_Surface* screen = SDL_SetVideoMode(SCREEN_W, SCREEN_H, 32, flags);
    // A refused full-screen mode is tried again as a window before startup gives up.
    if (!screen && full)
        screen = SDL_SetVideoMode(SCREEN_W, SCREEN_H, 32, SDL_SWSURFACE);
    if (!screen) {
        DebugVar(-1, L"Framework: no %dx%d video mode: %S", SCREEN_W, SCREEN_H, SDL_GetError());
        return false;
    }
    SDL_EnableUNICODE(1);
    SDL_EnableKeyRepeat(SDL_DEFAULT_REPEAT_DELAY, SDL_DEFAULT_REPEAT_INTERVAL);

    if (!Audio::Open())
        DebugVar(-1, L"Framework: sound is off");

    _manager = std::make_unique<AnimationManager>(screen);
    // Taken from the surface SDL delivered, so a fallback to a window is recorded as a window. The
    // preference on the next line keeps what was asked for.
    _manager->SetFullScreenFlag((screen->flags & SDL_FULLSCREEN) != 0);
    _manager->SetPreferFullScreen(full);
    ImageResources::Load(L"base");

    CreateFrameworkFonts();

    if (ImageResources::Has(L"img_cursor")) {
        // The cursor belongs to no cast; this object owns it, and the manager only borrows it. It
        // stays hidden until ShowCursor.
        _cursor = std::make_unique<CastMemberImage>(nullptr, L"img_cursor", 0, 0, -1000);
        _cursor->SetName(L"cursor");
        _cursor->Hide();
        _manager->SetCursorMember(_cursor.get());
    }
    return true;
}

void Framework::CreateFrameworkFonts() {
    _ownDialogFont = std::make_unique<Font>(GetDefaultFontName(), GetDefaultDialogSize(), 0);
    _ownSmallFont = std::make_unique<Font>(GetDefaultFontName(), GetDefaultSmallFontSize(), 1);
    // The global font settings borrow these pointers, which is why OnExit has to withdraw them
    // before the fonts are deleted.
    SetDialogFont(_ownDialogFont.get());
    SetSmallFont(_ownSmallFont.get());
}

void Framework::SetDialogFont(Font* font) { fw::SetDialogFont(font); }
void Framework::SetSmallFont(Font* font) { fw::SetSmallFont(font); }
Font* Framework::GetDialogFont() const { return fw::GetDialogFont(); }
Font* Framework::GetSmallFont() const { return fw::GetSmallFont(); }

CastMember* Framework::GetCursorMember() const { return _cursor.get(); }

void Framework::ShowCursor() {
    // The system pointer is switched off only when there is a drawn one to replace it.
    if (_cursor) {
        _cursor->Show();
        SDL_ShowCursor(SDL_DISABLE);
    }
}

void Framework::OnIdle(unsigned) {}

void Framework::OnExit() {
    if (!_sdlStarted)
        return;
    _sdlStarted = false;
    // The manager gives up the cursor before the cursor is deleted, so it is not left with a
    // dangling pointer.
    if (_manager)
        _manager->SetCursorMember(nullptr);
    _cursor.reset();
    _manager.reset();
    // A font that the game has set in the meantime is not ours to withdraw, so only our own is
    // cleared.
    if (fw::GetDialogFont() == _ownDialogFont.get())
        fw::SetDialogFont(nullptr);
    if (fw::GetSmallFont() == _ownSmallFont.get())
        fw::SetSmallFont(nullptr);
    _ownDialogFont.reset();
    _ownSmallFont.reset();
    Audio::Close();
    _theme.reset();
    _gameConfig.reset();
    // Has to be last, since it frees the screen surface that the manager was built on.
    SDL_Quit();
}

bool Framework::OkToRun() {
    static int held = -1; // kept open for the life of the process
    // A repeated call must not open the file again: a second descriptor would collide with this
    // process's own lock, and the answer would wrongly be false.
    if (held >= 0)
        return true;
    const std::string path = fw::UserStateDir() + "/zarnival.lock";
    // Close-on-exec keeps a program started from here from inheriting the descriptor and holding
    // the lock after this one has ended.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Better to run twice than not at all.
        Debug::DebugVar(-1, L"Framework: cannot open the lock file %S", path.c_str());
        return true;
    }
    // The lock attempt does not wait. On success the descriptor is deliberately left open, because
    // closing it would release the lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        Debug::DebugVar(-1, L"Framework: the game is running already (lock %S)", path.c_str());
        return false;
    }
    held = fd;
    return true;
}

void Framework::ExitChecks() { Debug::DebugOut(L"Framework: exit checks done"); }

void Framework::SetTitle(const std::wstring& title, const std::wstring& icon) {
    _title = title;
    _icon = icon;
    // The game names its title before SDL's video runs; OnInit applies it then.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        ApplyTitle();
}

void Framework::ApplyTitle() {
    if (!_icon.empty()) {
        // Any format SDL_image reads (the game's icon is a GIF).
        if (SDL_Surface* s = IMG_Load(WS2S(_icon).c_str())) {
            SDL_WM_SetIcon(s, nullptr);
            SDL_FreeSurface(s);
        } else {
            // A missing icon is only logged; the caption is set all the same.
            DebugVar(-1, L"Framework: no window icon %s: %S", _icon.c_str(), IMG_GetError());
        }
    }
    SDL_WM_SetCaption(WS2S(_title).c_str(), WS2S(_title).c_str());
}

std::wstring Framework::GetPlayerFileName() const {
    // Before OnInit and after OnExit there is no configuration, so the default name is given.
    if (!_gameConfig)
        return L"player.cfg";
    return _gameConfig->Value(L"player", L"file", L"player.cfg").AsString();
}

// Values outside 0 to 127 are pulled to the nearer end, so 200 becomes 127.
void Framework::SetVolumeMusic(int volume) { Music::SetVolume(std::max(0, std::min(127, volume))); }

int Framework::RandInt(int a, int b) {
    if (b < a)
        std::swap(a, b);
    // For a = 3 and b = 7 the span is 5, and the remainder 0 to 4 gives 3 to 7. The difference b -
    // a must fit in an int. The unsigned cast below keeps the remainder from being negative.
    unsigned span = static_cast<unsigned>(b - a) + 1u;
    return a + static_cast<int>(static_cast<unsigned>(fw::Rand()) % span);
}

void Framework::HandleEvents() {
    SDL_Event e;
    AnimationManager* m = _manager.get();
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            // With a script, closing the window goes through state 20, so WaitOnThreads runs
            // before Quit does.
            if (m && m->GetScript())
                m->GetScript()->ChangeState(20);
            else
                Quit(0);
            break;
        case SDL_ACTIVEEVENT:
            // The state is a bit mask and one event can carry several bits, so focus and
            // minimising are tested separately.
            if (e.active.state & SDL_APPINPUTFOCUS) {
                if (e.active.gain) {
                    OnInputFocus();
                    if (GameTime::IsPauseable())
                        UnPauseGame(true);
                } else {
                    OnInputBlur();
                    if (GameTime::IsPauseable())
                        PauseGame(true, false);
                }
            }
            if (e.active.state & SDL_APPACTIVE) {
                if (e.active.gain) {
                    OnRestore();
                    // The window's contents may be gone after a restore, so the whole screen is
                    // drawn again.
                    if (m)
                        m->RepaintAll(true);
                } else {
                    OnMinimize();
                }
            }
            break;
        default:
            if (m)
                m->HandleEvent(e);
            break;
        }
    }
    // Listener calls that input caused, after every press was hit-tested.
    if (m)
        m->DeliverQueued();
}

void Framework::KeepWindowAlive() {
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    SDL_PumpEvents();
    SDL_Event motion[32];
    // Takes motion events out in batches of up to 32 until none are left; other kinds stay queued.
    while (SDL_PeepEvents(motion, 32, SDL_GETEVENT, SDL_MOUSEMOTIONMASK) > 0) {
    }
    if (AnimationManager* m = _manager.get())
        m->Flip();
}

void Framework::DoIt() {
    // The clock is sampled once, so the script, the animations and the fade work with the same
    // time within a frame.
    GameTime::Sample();
    const unsigned now = GameTime::Time();
    HandleEvents();
    Audio::DeliverEndNotices();
    AnimationManager* m = _manager.get();
    if (!m)
        return;
    if (AppScript* script = m->GetScript())
        script->DoScript(now);
    m->UpdateAnimations(now);
    m->UpdateFade(now);
    m->Flip();
}
