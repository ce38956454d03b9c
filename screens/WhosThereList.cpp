/*
 * Shows the room's players in a sortable, scrolling list and picks the user menu for a clicked
 * row. Update copies the roster into the record list; Refresh sorts those copies before ListView
 * refreshes the rows. A press goes through ChildNotify to OnPlayerClicked, which stores its own
 * copy of the player and asks the script for a menu. The section and flag of that menu come from
 * the roster, the login name, the ignore state and the game mode.
 */
#include "screens/WhosThereList.h"

#include "screens/AvatarLoader.h"
#include "screens/PlayerRoster.h"
#include "shell/ZarnMP.h"
#include "shell/ZarnMPScript.h"
#include "shell/ZarnMatcher.h"

#include <algorithm>
#include <cwctype>

namespace {

constexpr int MENU_DIALOG_ID = 108;

bool SameIgnoringCase(const std::wstring& a, const std::wstring& b) {
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
           });
}

} // namespace

PlayerRecordList::~PlayerRecordList() = default;

void PlayerRecordList::Add(ListItem* item) {
    if (auto* record = dynamic_cast<PlayerRecord*>(item))
        records.push_back(*record);
}

void PlayerRecordList::Clear() { records.clear(); }

ListItem* PlayerRecordList::Get(int index) {
    return index >= 0 && index < Count() ? &records[static_cast<size_t>(index)] : nullptr;
}

int PlayerRecordList::Count() { return static_cast<int>(records.size()); }

void PlayerRecordList::Update() {
    Clear();
    if (ZarnMP* app = TheApp())
        app->GetRoster().GetPlayers(records, false, false);
}

void PlayerRecordList::Sort(int mode) {
    if (records.empty())
        return;
    // The comparison takes no mode argument, so the mode is stored before sorting starts.
    PlayerSortMode = mode;
    // Records that compare equal keep their previous order, so rows don't swap places on a
    // repeated sort.
    std::stable_sort(records.begin(), records.end(),
                     [](const PlayerRecord& a, const PlayerRecord& b) { return a.Compare(b); });
}

Cell* WhosThereRowSet::GetCell(int i) { return i >= 0 && i < ROWS ? &_cells[i] : nullptr; }

WhosThereList::WhosThereList() = default;
WhosThereList::~WhosThereList() = default;

void WhosThereList::Init() {
    _scrollBar.SetImages(L"img_scrollup", L"img_scrolldown", L"img_scrollbottom", L"img_scrollthumb",
                         L"img_scrollbackchat");
    ListView::Init(&_scrollBar, &_rows, &_records, L"img_smallchatcell", Point(170, -17), 245);
    // The button ids are the sort modes themselves, which lets ButtonClicked hand the id straight
    // to Sort.
    AddButton(&_nameButton, SORT_NAME, L"img_smallwhosthere", this, Point(0, 0), 100);
    _nameButton.SetPosition(Point(-2, -20));
    AddButton(&_ratingButton, SORT_RATING, L"img_smallrating", this, Point(0, 0), 100);
    _ratingButton.SetPosition(Point(95, -20));
    AddButton(&_pointsButton, SORT_POINTS, L"img_smallpoints", this, Point(0, 0), 100);
    _pointsButton.SetPosition(Point(132, -20));
}

void WhosThereList::Refresh() {
    _records.Sort(_sortMode);
    ListView::Refresh();
}

void WhosThereList::ButtonClicked(int id, int /*value*/) {
    _sortMode = id;
    if (id == SORT_NAME || id == SORT_RATING || id == SORT_POINTS) {
        _records.Sort(id);
        Refresh();
    }
}

bool WhosThereList::ChildNotify(int x, int y, int /*button*/) {
    // With no item at that height the cast gives null, which OnPlayerClicked takes as a click on
    // no player.
    OnPlayerClicked(dynamic_cast<const PlayerRecord*>(RowAt(y)), x, y);
    return true;
}

void WhosThereList::OnPlayerClicked(const PlayerRecord* player, int x, int y) {
    if (!player) {
        // A click below the last player: nobody to offer a menu for.
        _menuPlayer = PlayerRecord();
        _menuPlayerName.clear();
        return;
    }
    _menuPlayer = *player;
    _menuPlayerName = player->name;
    ZarnMPScript* script = MainScriptOf(TheApp());
    // Without a script no menu opens, but the clicked player is still remembered.
    if (script)
        script->ShowUserMenu(MenuSection(_menuPlayer), MENU_DIALOG_ID, Point(x, y), MenuFlag(_menuPlayer));
}

std::wstring WhosThereList::MenuSection(const PlayerRecord& player) const {
    ZarnMP* app = TheApp();
    const std::wstring local = app ? app->GetLoginName() : std::wstring();
    // The local player's own row is settled first, so it never gets an ignore or friend section.
    if (SameIgnoringCase(player.name, local))
        return L"profile";
    ZarnMatcher* matcher = app ? app->GetMatcher() : nullptr;
    // An ignored friend gives "unignore-friend", a stranger not ignored "ignore-stranger". Without
    // a matcher the player counts as not ignored.
    std::wstring menu = matcher && matcher->IsIgnored(player.name) ? L"unignore" : L"ignore";
    const bool isFriend = app && app->GetRoster().IsFriend(player.name);
    return menu + (isFriend ? L"-friend" : L"-stranger");
}

bool WhosThereList::MenuFlag(const PlayerRecord& player) const {
    ZarnMP* app = TheApp();
    if (!app)
        return false;
    const PlayerRoster& roster = app->GetRoster();
    const std::wstring local = app->GetLoginName();
    const int localTeam = roster.GetTeam(local);
    // The flag starts from the joined state and the checks below can only lower it, so outside a
    // joined game the answer is false.
    bool flag = ZarnMP::_joinedGame;
    ZarnMPScript* script = MainScriptOf(app);
    std::vector<PlayerRecord> players;
    // In team mode the local player's team must list at least three players and the clicked one
    // must belong to it. For a local player on team 0 with three red players, a red player keeps
    // the flag and a blue one clears it; with two red players both clear it.
    if (script && script->IsTeamMode()) {
        if (localTeam == 0)
            roster.GetRedPlayers(players, false, false);
        else
            roster.GetBluePlayers(players, false, false);
        if (players.size() < 3 || player.team != localTeam)
            flag = false;
    } else {
        roster.GetPlayers(players, false, false);
        // Outside team mode the whole room counts: two listed players clear the flag, three keep
        // it.
        if (players.size() < 3)
            flag = false;
    }
    return flag;
}

void WhosThereList::ResetAvatars() {
    // FindAvatarCell matches by this name, so a cleared row is not found by a player's name until
    // it is set again.
    for (int i = 0; i < WhosThereRowSet::ROWS; ++i)
        if (AvatarCastMember* avatar = _rows.At(i).avatar)
            avatar->_name.clear();
}

AvatarCastMember* WhosThereList::FindAvatarCell(const std::wstring& name) {
    // Only a row that shows its player takes an avatar: an empty one stays without.
    for (int i = 0; i < WhosThereRowSet::ROWS; ++i) {
        AvatarCastMember* avatar = _rows.At(i).avatar;
        // The name must match exactly, including case, unlike the login name check in MenuSection.
        if (avatar && _rows.At(i).filled && avatar->_name == name)
            return avatar;
    }
    return nullptr;
}
