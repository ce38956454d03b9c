/*
 * Starts, runs and takes down the client application. OnInit builds the main script, fonts,
 * configuration and bot, and does not let the client start without the communications library, the
 * answer key or the chat filter lists. DoIt then runs each frame: it caps the rate, runs the
 * framework, lets the matcher receive messages, and gives the current screen and the avatar loader
 * their turn. The matcher exists from Connect until DeleteMatcher, and a null _matcher means there
 * is no room connection. At the end the loader must go before the script, and the script before
 * the configuration.
 */
#include "shell/ZarnMP.h"

#include "comm/CussFilter.h"
#include "comm/HttpGet.h"
#include "comm/Date.h"
#include "comm/OrvoComm.h"
#include "comm/PC1.h"
#include "comm/WirloException.h"
#include "framework/audio/Channel.h"
#include "framework/audio/Music.h"
#include "framework/cast/AnimationManager.h"
#include "framework/config/ConfigFile.h"
#include "framework/core/Clock.h"
#include "framework/gfx/ConfigFileGfx.h"
#include "game/ZarnLogic.h"
#include "screens/AvatarLoader.h"
#include "screens/RoomInfo.h"
#include "screens/ServletReader.h"
#include "screens/ZVScreen.h"
#include "shell/Bot.h"
#include "shell/LoginRecord.h"
#include "shell/ZarnMPConfigFile.h"
#include "shell/ZarnMPScript.h"
#include "shell/ZarnMatcher.h"

bool ZarnMP::_chatAllowed = false;
bool ZarnMP::_joinedGame = false;
unsigned ZarnMP::_lastFrameTicks = 0;

namespace {

struct FontEntry {
    const wchar_t* file;
    int size;
};
// The position in this table is the index GetFont takes, so the order must stay: index 7 is the
// size 52 entry. An entry left out would leave a null file name for OnInit to pass to Init.
const FontEntry kFonts[ZarnMP::FONT_COUNT] = {
    {L"fonts/arial.ttf", 10},    {L"fonts/arial.ttf", 11},    {L"fonts/arial.ttf", 16},
    {L"fonts/arial.ttf", 20},    {L"fonts/tt0807m_.ttf", 16}, {L"fonts/tt0807m_.ttf", 20},
    {L"fonts/tt0807m_.ttf", 24}, {L"fonts/tt0807m_.ttf", 52}};

struct RegisteredFontEntry {
    const wchar_t* name;
    int size;
};
const RegisteredFontEntry kRegisteredFonts[ZarnMP::REGISTERED_FONT_COUNT] = {
    {L"PLAYER_NAME", 36}, {L"PLAYER_NAME2", 36},   {L"PLAYER_NAME_FLYIN", 54}, {L"QUESTIONS", 34},
    {L"QUESTIONS_TEAM", 30}, {L"ANSWERS", 24},     {L"ANSWERS_SMALL", 20},     {L"ANSWERS_SMALLER", 16},
    {L"INPUT", 24},       {L"COUNTDOWN", 56},      {L"NAME_TUTORIAL", 48},     {L"FINAL_SCORE", 192}};

// Two entries have a second use: GetPaletteColor falls back to entry 10 for an index out of range,
// and GetTeamColor uses entry 11 for a team other than 0 or 1.
const Color kPalette[12] = {{224, 171, 41, 255},  {151, 40, 46, 255},  {166, 155, 116, 255},
                            {184, 217, 228, 255}, {69, 156, 189, 255}, {0, 98, 138, 255},
                            {179, 0, 93, 255},    {218, 209, 179, 255}, {143, 89, 24, 255},
                            {234, 222, 137, 255}, {243, 225, 70, 255}, {236, 241, 237, 255}};

} // namespace

// Null when there is no application or it is of another type, so callers test the result.
ZarnMP* TheApp() { return dynamic_cast<ZarnMP*>(Application::GetApplication()); }

ZarnMPScript* MainScriptOf(ZarnMP* app) { return app ? app->_script : nullptr; }

// The screen is a member of the script, so the pointer is good just as long as the script lives.
GameScreen* GameScreenOf(ZarnMP* app) {
    ZarnMPScript* script = MainScriptOf(app);
    return script ? &script->_gameScreen : nullptr;
}

ZarnMP::ZarnMP() : _screenSize(GetScreenX(), GetScreenY()) {
    Debug::SetProductVersion(L"2.09");
    SetName(L"ZarnMP");
    Debug::SetProductNameShort(L"ZVMP");
    Debug::SetProductName(L"Zarnival");
    SetTitle(L"Zarnival", L"images/zvicon.gif");
    Date now;
    now.GetLocal();
    DebugVar(0, L"Application started on %s", S2WS(now.toString()).c_str());
    DebugVar(0, L"Version %s, build #%s", GetProductVersion().c_str(), L"4.05.1");
}

ZarnMP::~ZarnMP() {
    if (_matcher) {
        DebugVar(-1, L"Matcher should already have disconnected and been deleted");
        SignOffMatcher();
        DeleteMatcher();
    }
    // A loader the shut-down wait did not take is still in a request. The thread touches the
    // screens, the readers and the loader, so it must end before they go; every request ends
    // within the request limit, and the loader's destructor waits for it.
    if (_script && _script->_avatarLoader) {
        AvatarLoader* loader = _script->_avatarLoader;
        loader->PleaseDie();
        if (loader->IsRunning())
            DebugVar(-1, L"Waiting for the avatar loader's last request to end");
        delete loader;
        _script->_avatarLoader = nullptr;
    }
    // The script's teardown may still read the configuration.
    delete _script;
    _script = nullptr;
    delete _config;
    _config = nullptr;
    TeamRoomReader.CleanUp();
    SoloRoomReader.CleanUp();
    PlayerListReader.CleanUp();
    PopulationReader.CleanUp();
    // Each font is unregistered before it is deleted, so the framework holds no name for a freed
    // font.
    for (Font*& font : _registeredFonts) {
        if (font) {
            fw::UnregisterFont(font);
            delete font;
            font = nullptr;
        }
    }
    // The framework holds a bare pointer to a font that this object's unique_ptr frees after the
    // destructor body. It is taken back here, but only if no other font has been set since.
    if (_dialogFont && GetDialogFont() == _dialogFont.get())
        SetDialogFont(nullptr);
    if (_smallFont && GetSmallFont() == _smallFont.get())
        SetSmallFont(nullptr);
}

// The order matters: the framework must be up before its animation manager is asked for, and the
// configuration must be loaded before the key, the network limits and the chat filter are read
// from it. Returning false stops the start.
bool ZarnMP::OnInit(int argc, char** argv) {
    if (!OrvoComm::InitWirlo()) {
        // The run call cannot read our exception's text, so it is logged here.
        DebugVar(-1, L"Could not initialize communications library");
        throw WirloException("Could not initialize communications library", 1);
    }
    Application::AllowDropShadows(true);
    if (!Framework::OnInit(argc, argv))
        return false;
    Channel::Allocate(0);
    Channel::Allocate(20);
    AnimationManager* manager = GetAnimationManager();
    Debug::ShowFastFailure(!manager->IsFullScreen());

    // _config is created further down, so the script's constructor must not count on it.
    _script = new ZarnMPScript(this, manager->GetGameTime());
    GameTime::SetPauseable(false);
    manager->SetScript(_script);
    _script->_musicOn = Music::IsMusicOn();

    for (int i = 0; i < FONT_COUNT; ++i)
        _fonts[i].Init(kFonts[i].file, kFonts[i].size, 0);
    _roomRowFont.Init(L"fonts/tt0807m_.ttf", 19, 0);

    // The vendor id from the first file names the section of mp.cfg that holds the licensee and
    // web host. Each file object lives just for its block.
    std::wstring vendor;
    {
        ConfigFileVendorDetails details(L"cfg/vendordetails.cfg");
        vendor = details.VendorId;
    }
    {
        ConfigFile mp(L"cfg/mp.cfg", false, false, false, false);
        _license = mp.Value(vendor, L"licensee", L"").AsString();
        _webHost = mp.Value(vendor, L"webhost", L"").AsString();
    }

    _config = new ZarnMPConfigFile(L"cfg/ZarnMP.cfg", false);
    _avatarHost = _config->Value(L"net", L"avatarhost", L"NoDefault").AsString();
    HttpGet::SetLimits(_config->Value(L"net", L"httpreceivetimeout", HttpGet::DEFAULT_RECEIVE_TIMEOUT_MS).AsInt(),
                       _config->Value(L"net", L"httprequestlimit", HttpGet::DEFAULT_REQUEST_LIMIT_MS).AsInt());
    _netName = _config->Value(L"net", L"netname", L"NoDefault").AsString();
    // The service's key for the answer keys; set before anything is deciphered. Without it
    // no typed answer could ever match, so the client does not start.
    if (!PC1::SetKey(WS2S(_config->Value(L"crypto", L"answerkey", L"NoDefault").AsString()))) {
        DebugVar(-1, L"cfg/ZarnMP.cfg: [crypto] answerkey is missing or not 16 characters; cannot start");
        return false;
    }
    // Chat shown unfiltered for a whole run is worse than no run.
    if (!CussFilter::LoadLists(CussFilter::LISTS_FILE)) {
        DebugVar(-1, L"%S: the chat filter lists cannot be read; cannot start", CussFilter::LISTS_FILE);
        return false;
    }
    _listener.SetChatFilter(_config->_chatFilter);
    LoadRatingThresholds(_config);

    delete TheBot;
    TheBot = new Bot();
    TheBot->Activate(GetGameConfig(), L"bot");
    return true;
}

void ZarnMP::OnIdle(unsigned elapsedMs) { Framework::OnIdle(elapsedMs); }

void ZarnMP::OnExit() {
    Shutdown();
    Framework::OnExit();
}

// Sleeps for what is left of the frame since the last call. If FRAME_MS were 20, 12 ms spent would
// give a sleep of 8, and 25 spent would give none. A _lastFrameTicks of 0 marks the first frame,
// which does not sleep.
void ZarnMP::CapFrame() {
    // Unsigned difference, so a wrapped tick counter still gives the true elapsed time; a clock
    // that moved backwards (negative as signed) makes no sleep at all rather than a long one.
    const int elapsed = static_cast<int>(fw::Ticks() - _lastFrameTicks);
    const int rest = static_cast<int>(FRAME_MS) - elapsed;
    if (elapsed >= 0 && rest > 0 && _lastFrameTicks != 0)
        fw::Delay(static_cast<uint32_t>(rest));
    // Taken after the sleep, so the sleep is not counted as part of the next frame's work.
    _lastFrameTicks = fw::Ticks();
}

// The matcher goes first, so the next DoIt finds none to poll, and the error text is set before
// the state changes. logLine is used after the matcher is gone, so it must not refer into it; DoIt
// passes newly built strings.
void ZarnMP::LoseConnection(const std::wstring& logLine) {
    DeleteMatcher();
    if (_script) {
        _script->_errorText = L"Connection to game server lost";
        _script->ChangeState(109, 50);
    }
    DebugVar(0, L"%s", logLine.c_str());
}

void ZarnMP::DoIt() {
    CapFrame();
    Framework::DoIt();

    if (_matcher) {
        try {
            _matcher->ReceiveMessages();
            // Handling a message may have led to DeleteMatcher, so the pointer is tested again.
            // The else keeps one loss from being reported twice.
            if (_matcher && _matcher->IsConnectionLost())
                LoseConnection(L"Networking exception caught: " + C2W(_matcher->GetLostMessage().c_str()));
            else if (_matcher && _matcher->IsDisconnectedUnexpectedly())
                LoseConnection(L"disconnected.");
        } catch (const WirloException& e) {
            LoseConnection(L"Networking exception caught: " + C2W(e._message ? e._message : ""));
        }
    }

    if (ZVScreen* screen = CurrentScreen)
        screen->Tick();

    if (_script && _script->_avatarLoader) {
        AvatarLoader* loader = _script->_avatarLoader;
        // The flag below is read and cleared in one step, so a request the thread makes just
        // afterwards stays set for the next frame. Several requests between two frames end in one
        // update.
        loader->DoIt();
        // The loader thread only asks; the counts change widgets, so they change here.
        if (loader->_countsWanted.exchange(false))
            _script->UpdateCounts();
    }
}

void ZarnMP::CreateFrameworkFonts() {
    const std::wstring face = GetDefaultFontName();
    for (int i = 0; i < REGISTERED_FONT_COUNT; ++i) {
        if (!_registeredFonts[i])
            _registeredFonts[i] = new Font(face, kRegisteredFonts[i].size, 0);
    }
    for (int i = 0; i < REGISTERED_FONT_COUNT; ++i)
        fw::RegisterFont(_registeredFonts[i], kRegisteredFonts[i].name);
    // The unique_ptr members own these two fonts and the framework gets bare pointers, which is
    // why the destructor takes them back.
    _dialogFont = std::make_unique<Font>(face, GetDefaultDialogSize(), 0);
    _smallFont = std::make_unique<Font>(face, GetDefaultSmallFontSize(), 1);
    SetDialogFont(_dialogFont.get());
    SetSmallFont(_smallFont.get());
}

// The player file's name up to its first dot: player1.cfg gives player1, and a.b.cfg gives a. A
// name without a dot is returned whole.
std::wstring ZarnMP::GetPlayerName() {
    const std::wstring file = GetPlayerFileName();
    const std::wstring::size_type dot = file.find(L'.');
    return dot == std::wstring::npos ? file : file.substr(0, dot);
}

int ZarnMP::LoadGameResources(bool load) {
    if (!_script)
        return 0;
    return _script->LoadGameResources(load) ? 1 : 0;
}

// Enters the room and, if the account is signed in, logs in there. A refused login and an
// exception end alike: the matcher is deleted and the script goes to state 110. The roster is
// emptied first, so no player of an earlier room remains.
void ZarnMP::Connect(RoomInfo& room, int team) {
    _roster.Clear();
    _team = team;
    if (!_matcher)
        _matcher = new ZarnMatcher();
    else
        DebugVar(0, L"In Connect(): _matcher should have already been deleted at this point");

    // Starts as true because a player who is not signed in skips Login and counts as entered once
    // EnterRoom returns.
    bool entered = true;
    try {
        _matcher->EnterRoom(room.host, &_listener, room);
        LoginRecord* account = _script ? _script->_loginRecord : nullptr;
        if (account && account->IsLoggedIn())
            entered = _matcher->Login(account->GetName(), account->GetPassword(), account->GetPlayerId(), room.name,
                                      _netName, _license, _team);
    } catch (const WirloException& e) {
        DebugVar(0, L"ZarnMP::Connect() - could not enter %s: %S", room.name.c_str(),
                 e._message ? e._message : "");
        entered = false;
    }
    if (!entered) {
        DeleteMatcher();
        if (_script)
            _script->ChangeState(110);
    }
}

// The loader is asked to stop but not waited for here; the destructor does the waiting if it is
// still there.
void ZarnMP::Shutdown() {
    if (_script && _script->_avatarLoader)
        _script->_avatarLoader->PleaseDie();
    DeleteMatcher();
}

void ZarnMP::SignOffMatcher() {
    if (_matcher)
        _matcher->SignOff();
}

// May be called again with no matcher, as deleting null does nothing. The pointer is cleared
// because DoIt and Connect test it.
void ZarnMP::DeleteMatcher() {
    delete _matcher;
    _matcher = nullptr;
}

void ZarnMP::SetJoinedGameFlag(bool joined) { _joinedGame = joined; }

// The wish counts only in a room without full chat. With no matcher, or in a room with full chat,
// chat is on even if wanted is false; in practice mode without full chat it is off even if wanted
// is true. The screen is told only of a change.
void ZarnMP::SetChatAllowed(bool wanted) {
    ZarnMP* app = TheApp();
    ZarnMatcher* matcher = app ? app->_matcher : nullptr;
    bool allowed = (!matcher || matcher->_room.fullchat) ? true : wanted;
    // A practice player does not chat in a room without full chat.
    if (matcher && !matcher->_room.fullchat && app->_script && app->_script->_logic &&
        app->_script->_logic->_practiceMode)
        allowed = false;
    if (allowed == _chatAllowed)
        return;
    _chatAllowed = allowed;
    if (ZVScreen* screen = CurrentScreen)
        screen->EnableChat(allowed);
}

void ZarnMP::SetLockEnabled(bool enabled) {
    _lockEnabled = enabled;
    if (ZVScreen* screen = CurrentScreen)
        screen->OnRoomLockChanged();
}

Color ZarnMP::GetTeamColor(int team) {
    if (team == 0)
        return Color(255, 201, 197, 255);
    if (team == 1)
        return Color(197, 201, 255, 255);
    return GetPaletteColor(11);
}

// An index outside 0 to 11 gives entry 10, so -1 and 12 both yield 243, 225, 70.
Color ZarnMP::GetPaletteColor(int index) { return index >= 0 && index < 12 ? kPalette[index] : kPalette[10]; }

bool ZarnMP::OperatorCommandsEnabled() {
    const ZarnMP* app = TheApp();
    return app && app->_config && app->_config->_operatorCommands;
}

std::wstring ZarnMP::GetLoginName() {
    if (_script && _script->_loginRecord)
        return _script->_loginRecord->GetName();
    return std::wstring();
}

// Null for an index out of range. The font stays owned by the application, so callers must not
// delete it.
Font* ZarnMP::GetFont(int index) { return index >= 0 && index < FONT_COUNT ? &_fonts[index] : nullptr; }
