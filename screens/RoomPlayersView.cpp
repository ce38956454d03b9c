/*
 * Shows the players of the selected lobby room and joins that room when the play button is
 * clicked. Init builds fresh rows and binds them to a data source, Refresh refills them and
 * decides whether the button is enabled, and a click ends in OnPlayClicked, which checks the room
 * again before connecting. Both take the selected room from the screen the view hangs in, so the
 * view itself stores no room.
 */
#include "screens/RoomPlayersView.h"

#include "framework/audio/Sound.h"
#include "screens/Screen.h"
#include "screens/ZVScreen.h"
#include "shell/ZarnMP.h"
#include "shell/ZarnMPConfigFile.h"
#include "shell/ZarnMPScript.h"

namespace {

Font* NameFont() {
    ZarnMP* app = TheApp();
    return app ? app->GetFont(4) : nullptr;
}

bool StaffMode() {
    ZarnMP* app = TheApp();
    return app && app->GetConfig() && app->GetConfig()->_staff;
}

std::wstring ShownName(ListItem* item) {
    auto* player = dynamic_cast<PlayerRecord*>(item);
    return player ? NameBeforeAt(player->name) : std::wstring();
}

} // namespace

void RoomPlayerCell::SetData(ListItem* item, const std::wstring& /*image*/) {
    Font* font = NameFont();
    AddLabel(&label, ShownName(item), font, Point(0, 0), 110, 100);
    label.Justify(2, false);
    label.SetColor(ZarnMP::GetPaletteColor(11), true);
    // The row can only grow here: a height of 10 becomes 14 for a font that skips 14, while one
    // that skips 8 leaves it at 10.
    if (font && font->LineSkip() > height)
        height = font->LineSkip();
    SetFilled(item != nullptr);
    Show(item != nullptr);
}

void RoomPlayerCell::Refresh(ListItem* item) {
    label.SetTextIfChanged(ShownName(item));
    SetFilled(item != nullptr);
    Show(item != nullptr);
}

ZVScreen* RoomPlayersView::OwnerScreen() {
    for (LayoutGroup* group = GetParent(); group; group = group->GetParent())
        if (auto* screen = dynamic_cast<ZVScreen*>(group))
            return screen;
    return CurrentScreen;
}

void RoomPlayersView::Init(int team, DataSource* source) {
    // The old rows leave the group before the assignment below destroys them, so the group keeps
    // no pointer to freed cells.
    if (_rows)
        RemoveChild(_rows.get());
    _rows = std::make_unique<RoomPlayerRows>();
    const bool red = team == 0;
    const wchar_t* back = team == 1 ? L"img_bluenameback" : red ? L"img_rednameback" : L"img_solonameback";
    AddButton(&_play, team, red ? L"img_playred" : L"img_play", this, Point(0, 0), 100);
    AddSprite(&_background, back, Point(0, -38), 105);
    _play.SetPosition(Point(9, 204));
    _play.SetEnabled(false);
    _team = team;
    ListView::Init(nullptr, _rows.get(), source ? source : &_ownPlayers, L"", Point(0, 0), 0);
}

void RoomPlayersView::Refresh() {
    ListView::Refresh();
    _play.SetEnabled(false);
    ZVScreen* screen = OwnerScreen();
    const RoomInfo room = screen ? screen->_selectedRoom : RoomInfo();
    // No room chosen: the button has nothing to join, so it looks it.
    if (room.name.empty())
        return;
    const int count = _dataSource ? _dataSource->Count() : 0;
    // Nine players in an unlocked room enable the button and ten do not; staff mode passes both
    // limits, but not the missing-room check above.
    if ((count < MAX_PLAYERS && !room.locked) || StaffMode())
        _play.SetEnabled(true);
}

void RoomPlayersView::ButtonClicked(int id, int /*value*/) { OnPlayClicked(&_play, id); }

void RoomPlayersView::OnPlayClicked(Button* /*button*/, int id) {
    Sound::Play(L"AU_DIALOG_SELECT", nullptr, -1, 1);
    ZVScreen* screen = OwnerScreen();
    if (!screen)
        return;
    // A copy, so the room checked here is still the one passed to Connect after the screen switch.
    RoomInfo room = screen->_selectedRoom;
    if (room.name.empty())
        return;
    if (!StaffMode() && (room.locked || room.full))
        return;
    ZarnMP* app = TheApp();
    ZarnMPScript* script = app ? app->GetScript() : nullptr;
    if (script)
        script->SetScreen(4);
    if (id < -1 || id > 1)
        return;
    if (app)
        app->Connect(room, id);
    // The screen that owned the click, not the game screen that is current by now.
    screen->SetRoom(RoomInfo());
}
