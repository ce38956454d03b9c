#pragma once
// The application object: starts the library and the framework, reads the configuration,
// runs the frame step (frame cap, framework frame, lobby pump, screen tick, avatars) and
// owns the connection client, the lobby listener, the main script and the roster.

#include "framework/app/Framework.h"
#include "framework/app/Platform.h"
#include "framework/core/Types.h"
#include "framework/gfx/Font.h"
#include "screens/PlayerRoster.h"
#include "shell/LobbyListener.h"

#include <memory>
#include <string>

class RoomInfo;
class ZarnMatcher;
class ZarnMPConfigFile;
class ZarnMPScript;
class GameScreen;

// GetScreenX and GetScreenY, the primary screen's size, come from the framework's platform layer.

class ZarnMP : public Framework {
public:
    static constexpr int FONT_COUNT = 8;
    static constexpr int REGISTERED_FONT_COUNT = 12;
    static constexpr unsigned FRAME_MS = 28;

    ZarnMP();
    ~ZarnMP() override;

    bool OnInit(int argc, char** argv) override;
    void OnIdle(unsigned elapsedMs) override;
    void OnExit() override;
    void DoIt() override;
    // The client never pauses.
    void OnInputFocus() override {}
    void OnInputBlur() override {}
    void OnMinimize() override {}
    void OnRestore() override {}
    void CreateFrameworkFonts() override;
    std::wstring GetGameName() override { return L"ZarnMP World!"; }
    void PauseGame(bool, bool) override {}
    void UnPauseGame(bool) override {}
    std::wstring GetPlayerName() override;
    int LoadGameResources(bool load) override;

    // Enters the room (team -1 none, 0 red, 1 blue) and signs in when an account is signed in.
    void Connect(RoomInfo& room, int team);
    void Shutdown();
    void SignOffMatcher();
    void DeleteMatcher();

    static void SetJoinedGameFlag(bool joined);
    static void SetChatAllowed(bool wanted);
    void SetLockEnabled(bool enabled);
    static Color GetTeamColor(int team);
    static Color GetPaletteColor(int index);
    // The developers' ".." commands of the answer field ([developer] operatorcommands, off by
    // default); with them off such a text is an ordinary answer.
    static bool OperatorCommandsEnabled();

    std::wstring GetLoginName();
    std::wstring GetWebHost() const { return _webHost; }
    std::wstring GetAvatarHost() const { return _avatarHost; }
    std::wstring GetLicense() const { return _license; }
    std::wstring GetNetName() const { return _netName; }
    Point GetScreenSize() const { return _screenSize; }
    // One of the eight preloaded fonts by 0-based index; null outside 0..7.
    Font* GetFont(int index);
    // The room lists' rows: the display face at a size whose line fits the row image.
    Font* GetRoomRowFont() { return &_roomRowFont; }

    ZarnMatcher* GetMatcher() const { return _matcher; }
    LobbyListener& GetListener() { return _listener; }
    ZarnMPScript* GetScript() const { return _script; }
    PlayerRoster& GetRoster() { return _roster; }
    ZarnMPConfigFile* GetConfig() const { return _config; }

    // The rest of the client reads these directly.
    ZarnMatcher* _matcher = nullptr;
    LobbyListener _listener;
    ZarnMPScript* _script = nullptr;
    int _team = -1;
    PlayerRoster _roster;
    ZarnMPConfigFile* _config = nullptr;
    std::wstring _avatarHost;
    bool _lockEnabled = true;
    std::wstring _netName;
    Point _screenSize;
    std::wstring _webHost;
    std::wstring _license;
    Font _fonts[FONT_COUNT];
    Font _roomRowFont;
    Font* _registeredFonts[REGISTERED_FONT_COUNT] = {};

    static bool _chatAllowed;
    static bool _joinedGame;
    static unsigned _lastFrameTicks;

    // The frame cap: sleeps what is left of 28 ms since the previous cap (the game clock).
    static void CapFrame();
    // The lost-connection path of the frame step: the client goes, the main script returns
    // to the main menu with the error text.
    void LoseConnection(const std::wstring& logLine);

private:
    std::unique_ptr<Font> _dialogFont;
    std::unique_ptr<Font> _smallFont;
};

// The application object (Application::GetApplication as a ZarnMP); null before it exists.
ZarnMP* TheApp();
// The application's main script and its game screen; null when there is none.
ZarnMPScript* MainScriptOf(ZarnMP* app);
GameScreen* GameScreenOf(ZarnMP* app);
