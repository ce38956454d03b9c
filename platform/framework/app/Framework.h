#pragma once
// The framework application: SDL, the 800 x 600 screen (window, full screen or headless),
// the animation manager, the framework's configurations and fonts, and one frame per DoIt.

#include "framework/app/Application.h"

#include <memory>
#include <string>

class AnimationManager;
class CastMember;
class CastMemberImage;
class ConfigFile;
class ConfigFileGame;
class Font;

class Framework : public Application {
public:
    Framework();
    ~Framework() override;

    // SDL video and timer, the screen, SDL_ttf, sound (a failure leaves the music off),
    // the animation manager, the game and theme configurations, CreateFrameworkFonts, the
    // cursor member. False when the video cannot start.
    bool OnInit(int argc, char** argv) override;
    void OnIdle(unsigned elapsedMs) override;
    void OnExit() override;
    // One frame: clock, events, sound notices, the script, animations, fade, drawing.
    void DoIt() override;
    // For a wait on the main thread inside a frame: answers the window system and draws the
    // screen as it stands; no script, animation or input runs. Input waits in the queue for
    // the next frame (motion is dropped, so the queue keeps room for the rest).
    void KeepWindowAlive();
    void OnInputFocus() override {}
    void OnInputBlur() override {}
    void OnMinimize() override {}
    void OnRestore() override {}
    // The base makes the dialog and small fonts from the default face.
    virtual void CreateFrameworkFonts();
    virtual std::wstring GetGameName() { return L"Framework"; }
    virtual void PauseGame(bool, bool) {}
    virtual void UnPauseGame(bool) {}
    virtual std::wstring GetPlayerName() { return L""; }
    virtual int LoadGameResources(bool) { return 0; }
    virtual void OnMouseFocus() {}

    static Framework* GetApp();
    // A single-instance check: false while another process of this user holds the lock
    // file in the user's state folder (an flock, so a crashed run leaves no stale lock).
    static bool OkToRun();
    // Logs what is still alive at exit.
    static void ExitChecks();
    void SetPauseOnTitleBarClick(bool) {}
    // The caption and the window icon (an image file).
    // Kept and applied once SDL's video runs (at once when it already does).
    void SetTitle(const std::wstring& title, const std::wstring& icon);
    static std::wstring GetDefaultFontName() { return L"fonts/arial.ttf"; }
    static int GetDefaultDialogSize() { return 16; }
    static int GetDefaultSmallFontSize() { return 12; }
    // [player] file of the game configuration (default "player.cfg").
    std::wstring GetPlayerFileName() const;
    ConfigFile* GetThemeConfig() const { return _theme.get(); }
    ConfigFileGame* GetGameConfig() const { return _gameConfig.get(); }
    void SetVolumeMusic(int volume);
    // Uniform in [a, b], both ends included, from the program's one generator.
    static int RandInt(int a, int b);
    // The fonts the framework's dialogs and menus use; not owned.
    void SetDialogFont(Font* font);
    void SetSmallFont(Font* font);
    Font* GetDialogFont() const;
    Font* GetSmallFont() const;
    CastMember* GetCursorMember() const;
    void ShowCursor();

    AnimationManager* GetAnimationManager() const { return _manager.get(); }
    // Headless: the dummy video driver is in use (no window).
    bool IsHeadless() const { return _headless; }

private:
    void ApplyTitle();
    std::wstring _title;
    std::wstring _icon;
    void HandleEvents();

    std::unique_ptr<ConfigFileGame> _gameConfig;
    std::unique_ptr<ConfigFile> _theme;
    std::unique_ptr<AnimationManager> _manager;
    std::unique_ptr<CastMemberImage> _cursor;
    std::unique_ptr<Font> _ownDialogFont, _ownSmallFont;
    bool _sdlStarted = false;
    bool _headless = false;
};
