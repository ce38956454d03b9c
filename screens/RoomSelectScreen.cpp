/*
 * Runs the room-select part of the lobby: it polls for the room list, corrects the selected room's
 * count and sends the player into a room. Tick asks the list for new data at an interval and, once
 * the data-changed flag is set, goes through RefreshLists to PlayersChanged, which updates and
 * redraws the list. Joining, from the list or from the play-now button, ends in JoinRoom, which
 * switches the screen before it connects. Init sets the interval and places the widgets, while
 * Activate starts and fades the music.
 */
#include "screens/RoomSelectScreen.h"

#include "framework/audio/Channel.h"
#include "framework/audio/Sound.h"
#include "framework/cast/Cast.h"
#include "framework/core/Clock.h"
#include "shell/ZarnMP.h"
#include "shell/ZarnMPConfigFile.h"
#include "shell/ZarnMPScript.h"

#include <cstdlib>

namespace {

ZarnMPScript* MainScript() {
    ZarnMP* app = TheApp();
    return app ? app->GetScript() : nullptr;
}

// A room chosen through the list or play now, joined on the game screen.
void JoinRoom(const RoomInfo& chosen, int team) {
    ZarnMP* app = TheApp();
    if (ZarnMPScript* script = MainScript())
        script->SetScreen(4);
    RoomInfo room = chosen;
    if (app)
        app->Connect(room, team);
}

} // namespace

RoomSelectScreen::RoomSelectScreen() = default;
RoomSelectScreen::~RoomSelectScreen() = default;

void RoomSelectScreen::Init() {
    ZarnMP* app = TheApp();
    int seconds = DEFAULT_REFRESH_SECONDS;
    if (app && app->GetConfig())
        seconds = static_cast<int>(app->GetConfig()->Value(L"net", L"servletupdatefrequency",
                                                           DEFAULT_REFRESH_SECONDS).AsDouble());
    // The setting is cut to whole seconds, so 45.9 gives 45, while 0.5 becomes 0 and, like a
    // negative value, falls back to 31.
    _refreshSeconds = seconds > 0 ? seconds : DEFAULT_REFRESH_SECONDS;
    RemoveAll(GetCast());

    AddButton(&_playersSort, ID_SORT_PLAYERS, L"img_playerssort", this, Point(0, 0), 100);
    _playersSort.SetPosition(Point(378, 226));
    AddButton(&_roomSort, ID_SORT_ROOMS, L"img_roomsort", this, Point(0, 0), 100);
    _roomSort.SetPosition(Point(31, 226));
    AddButton(&_chatSort, ID_SORT_CHAT, L"img_btnchatsort", this, Point(0, 0), 100);
    _chatSort.SetPosition(Point(280, 226));

    AddChild(&_roomList);
    _roomList.Init();
    _roomList.SetPosition(Point(34, 266));

    AddButton(&_playNow, ID_PLAY_NOW, L"img_playnow", this, Point(0, 0), 100);
    _playNow.SetPosition(Point(342, 110));
    _playNow.SetEnabled(_roomList.FindBestRoom() != nullptr);

    // Clicks on this button go to the main script rather than to this screen, so ButtonClicked
    // below has no case for ID_BACK.
    AddButton(&_exitButton, ID_BACK, L"img_btnback", MainScript(), Point(0, 0), 100);
    _exitButton.SetPosition(Point(20, 558));
    ZarnMP::_chatAllowed = false;
}

void RoomSelectScreen::SetTitles(const std::wstring& title, const std::wstring& subtitle) {
    ZarnMP* app = TheApp();
    struct Line {
        Label* label;
        const std::wstring& text;
        int font;
        Point position;
        int colour;
    };
    const std::wstring hint = L"OR SELECT A ROOM FROM BELOW";
    const Line lines[] = {{&_title, title, 7, Point(100, 16), 11},
                          {&_subtitle, subtitle, 6, Point(100, 75), 10},
                          {&_hint, hint, 6, Point(100, 175), 0}};
    for (const Line& line : lines) {
        AddLabel(line.label, line.text, app ? app->GetFont(line.font) : nullptr, line.position, 600, 100);
        line.label->SetColor(ZarnMP::GetPaletteColor(line.colour), false);
        line.label->Justify(2, true);
        line.label->SetDropShadow(2, 2, Color(0, 0, 0, 255), 128);
    }
}

void RoomSelectScreen::Activate(bool on) {
    if (on) {
        ZVScreen::Activate(true);
        SetRoom(RoomInfo());
        // Stopping comes before the new music and voice, which it would otherwise silence too.
        Channel::StopAll();
        _musicChannel = Sound::Play((std::rand() & 1) ? L"AU_THINK25" : L"AU_THINK20", -1, nullptr, -1, 1);
        Sound::Play(L"VO_LETSPICKAROOMINTRO", nullptr, -1, 1);
        _idleVoiceTime = fw::Ticks() + IDLE_VOICE_MS;
        return;
    }
    ZVScreen::Activate(false);
    if (_musicChannel >= 0) {
        Channel::FadeOutChannel(_musicChannel, 1000);
        // Forgetting the channel keeps a second deactivation from fading a number that may carry
        // another sound by then.
        _musicChannel = -2;
    }
}

void RoomSelectScreen::Tick() {
    const uint32_t now = fw::Ticks();
    // Unsigned subtraction stays right when the tick counter wraps: a last refresh at 4294966796
    // and a now of 500 are 1000 ms apart. An empty list does not wait for the interval.
    if (now - _lastRefresh > static_cast<uint32_t>(_refreshSeconds) * 1000u || _roomList.Rooms().Count() == 0) {
        _lastRefresh = now;
        _roomList.RequestRefresh();
    }
    if (IsDataChanged())
        RefreshLists();
    // The signed difference also survives a wrap. The starting value of 2147483647 keeps the voice
    // quiet at low tick counts until Activate sets a real time.
    if (static_cast<int32_t>(now - _idleVoiceTime) > 0) {
        Sound::PlayOneOf(L"VO_LETSPICKAROOM", nullptr, -1, 1, false);
        _idleVoiceTime = now + IDLE_VOICE_MS;
    }
}

void RoomSelectScreen::RefreshLists() {
    // Cleared first: a reply the loader delivers while the lists are rebuilt sets it again.
    SetDataChanged(false);
    PlayersChanged();
}

void RoomSelectScreen::SelectLastRoomChoice() {
    // Selected once: selecting again would ask for its players on every refresh.
    if (!LastRoomChoice.empty() && _selectedRoom.name != LastRoomChoice)
        for (const RoomInfo& room : _roomList.Rooms().rooms)
            if (room.name == LastRoomChoice) {
                SetRoom(room);
                break;
            }
}

void RoomSelectScreen::PlayersChanged() {
    RoomDataSource& rooms = _roomList.Rooms();
    SelectLastRoomChoice();
    _playNow.SetEnabled(_roomList.FindBestRoom() != nullptr);
    _lastRefresh = fw::Ticks();
    rooms.Update();
    // Until the selected room's own player list is in, the servlet's count stands.
    if (_selectedRoomCounted)
        for (RoomInfo& room : rooms.rooms)
            if (room.name == _selectedRoom.name) {
                // The player list's count goes in after Update and before the list is redrawn, so
                // the rows show it. With a limit of 10, a servlet count of 8 and a counted 10 mark
                // the room full.
                room.numPlayers = _selectedRoomPlayers;
                room.full = _selectedRoomPlayers >= rooms.FullLimit();
            }
    OnRoomLockChanged();
    _roomList.Refresh();
}

void RoomSelectScreen::JoinSelectedRoom(RoomListView* /*list*/) {
    if (_selectedRoom.name.empty() || _selectedRoom.locked || _selectedRoom.full)
        return;
    // -2 lies outside the solo, red and blue values -1, 0 and 1 and leaves the team open.
    JoinRoom(_selectedRoom, -2);
}

void RoomSelectScreen::ButtonClicked(int id, int /*value*/) {
    switch (id) {
    case ID_SORT_PLAYERS:
    case ID_SORT_ROOMS:
    case ID_SORT_CHAT:
        Sound::Play(L"AU_PASS", nullptr, -1, 1);
        // The button ids 1 to 3 double as the list's sort modes, so the two must stay in step.
        _roomList.Sort(id);
        break;
    case ID_PLAY_NOW: {
        Sound::Play(L"AU_DIALOG_SELECT", nullptr, -1, 1);
        // Looked up again, because the list may have changed since the button was enabled.
        RoomInfo* best = _roomList.FindBestRoom();
        if (!best || best->locked || best->full)
            break;
        JoinRoom(*best, -2);
        Sound::PlayOneOf(L"VO_PLAYERHITPLAY", nullptr, -1, 1, false);
        SetRoom(RoomInfo());
        break;
    }
    default:
        break;
    }
}
