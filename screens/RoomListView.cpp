/*
 * Turns servlet replies into room records, shows them in rows and handles picking one. SetType
 * aims a reader at one kind of room and requests a load; RoomDataSource::Update later swaps in the
 * reply, sorted, and the cells draw from those records. A click passes its room to the current
 * screen, and a quick second click asks that screen to join. RoomSortMode is global, so each
 * source stores its own mode and sets the global again before sorting.
 */
#include "screens/RoomListView.h"

#include "comm/XMLElement.h"
#include "framework/audio/Sound.h"
#include "framework/core/Clock.h"
#include "screens/Screen.h"
#include "screens/ServletReader.h"
#include "screens/ZVScreen.h"
#include "shell/ZarnMP.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <exception>
#include <map>

namespace {

using TextMap = std::map<std::wstring, std::wstring>;

const Color ROOM_TEXT(243, 225, 70, 255);
const Color FULL_TEXT(240, 51, 51, 255);

// The leading decimal integer of a servlet text (0 without digits), held within 32 bits.
int LeadingInt(const std::wstring& text) {
    errno = 0;
    const long long value = std::wcstoll(text.c_str(), nullptr, 10);
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, value)));
}

std::wstring Text(const TextMap& map, const wchar_t* key) {
    auto found = map.find(key);
    return found == map.end() ? std::wstring() : found->second;
}

bool IsAsciiDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// One dot-separated part of a host name: 1 to 63 ASCII letters, digits or hyphens, with no hyphen
// at either end.
bool IsLabel(const std::wstring& label) {
    if (label.empty() || label.size() > 63 || label.front() == L'-' || label.back() == L'-')
        return false;
    return std::all_of(label.begin(), label.end(), [](wchar_t c) {
        return IsAsciiDigit(c) || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'-';
    });
}

// Not the titles' 24-point face: its line reaches into the next row and cuts off descenders.
Font* RowFont() {
    ZarnMP* app = TheApp();
    return app ? app->GetRoomRowFont() : nullptr;
}

} // namespace

bool IsUsableRoomHost(const std::wstring& host) {
    std::wstring name = host;
    const std::wstring::size_type colon = host.find(L':');
    if (colon != std::wstring::npos) {
        // Everything after the first colon has to be digits, so a second colon, as in an IPv6
        // address, fails here.
        const std::wstring port = host.substr(colon + 1);
        if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), IsAsciiDigit))
            return false;
        // At most five digits get this far, so the value cannot overflow: 65535 passes, while
        // 65536 and 0 do not.
        const long value = std::wcstol(port.c_str(), nullptr, 10);
        if (value < 1 || value > 65535)
            return false;
        name = host.substr(0, colon);
    }
    if (name.empty() || name.size() > 253)
        return false;
    std::vector<std::wstring> labels;
    std::wstring::size_type start = 0;
    for (;;) {
        const std::wstring::size_type dot = name.find(L'.', start);
        // Empty parts are kept: "a..b" splits into "a", "" and "b", and IsLabel then rejects the
        // empty one.
        labels.push_back(name.substr(start, dot == std::wstring::npos ? std::wstring::npos : dot - start));
        if (dot == std::wstring::npos)
            break;
        start = dot + 1;
    }
    if (!std::all_of(labels.begin(), labels.end(), IsLabel))
        return false;
    // All-digit names must be a dotted IPv4 address.
    const bool numeric = std::all_of(name.begin(), name.end(), [](wchar_t c) { return IsAsciiDigit(c) || c == L'.'; });
    if (!numeric)
        return true;
    // The length test comes first and keeps the number small. A part of 255 passes and 256 fails,
    // as does a name like "1234", which has only one part.
    return labels.size() == 4 && std::all_of(labels.begin(), labels.end(), [](const std::wstring& l) {
               return l.size() <= 3 && std::wcstol(l.c_str(), nullptr, 10) <= 255;
           });
}

void RoomDataSource::Add(ListItem* item) {
    if (auto* room = dynamic_cast<RoomInfo*>(item))
        rooms.push_back(*room);
}

void RoomDataSource::Clear() { rooms.clear(); }

// The pointer leads into the vector, so it must not be kept across Add, Clear or Update; after
// Sort it may show another room.
ListItem* RoomDataSource::Get(int index) {
    return index >= 0 && index < Count() ? &rooms[static_cast<size_t>(index)] : nullptr;
}

int RoomDataSource::Count() { return static_cast<int>(rooms.size()); }

void RoomDataSource::Sort(int mode) {
    sortMode = mode;
    RoomSortMode = mode;
    std::sort(rooms.begin(), rooms.end());
}

void RoomDataSource::SetType(const std::wstring& type_, ServletReader* reader_, bool automatic) {
    type = type_;
    reader = reader_;
    // Without a reader only the type is stored, and Update then does nothing.
    if (!reader)
        return;
    std::wstring path = L"RoomListServlet?type=Zarnival+" + type;
    if (automatic)
        path += L"&auto";
    if (ZarnMP* app = TheApp())
        reader->SetHost(WS2S(app->GetWebHost()));
    reader->SetPath(WS2S(path));
    reader->SetRefreshFlag(true);
}

void RoomDataSource::Update() {
    if (!reader || !reader->GotNewRawData())
        return;
    reader->ProcessedNewRawData();
    XMLElement* xml = reader->GetXml();
    if (!xml)
        return;
    std::vector<XMLElement*> children;
    bool replaced = false;
    try {
        xml->enumerateChildren(children);
        // The old rooms go only once the reply is known to have children. If all of those are then
        // skipped, the list ends up empty.
        replaced = !children.empty();
        if (replaced)
            Clear();
        for (XMLElement* child : children) {
            if (child->getName() != "room") {
                DebugVar(0, L"Expected <room> element from room servlet");
                continue;
            }
            TextMap values;
            ServletReader::GetTextChildren(child, values);
            const std::wstring host = Text(values, L"host");
            const std::wstring name = Text(values, L"name");
            if (!IsUsableRoomHost(host)) {
                DebugVar(0, L"RoomDataSource::Update() - skipping room %s: unusable host %s", name.c_str(),
                         host.c_str());
                continue;
            }
            const int players = LeadingInt(Text(values, L"numPlayers"));
            // The constructor adds the default port where the host has none. A room counts as full
            // from 20 players on for type Team, and from 10 otherwise.
            rooms.emplace_back(host, name, players, players >= FullLimit(), LeadingInt(Text(values, L"locked")) != 0,
                               LeadingInt(Text(values, L"fullchat")) != 0);
        }
    } catch (const std::exception& e) {
        DebugVar(0, L"XML error in room list. %s", S2WS(e.what()).c_str());
    }
    // Reached after an exception too; rooms read before it stay in the list and are sorted below.
    xml->deleteChildren(children);
    if (replaced)
        Sort(sortMode);
}

void RoomCell::Take(const RoomInfo* room) {
    // A row without a room is filled from a default record: unlocked, no players, a blank name.
    // The callers' own pointer stays null, so they can still hide the row.
    const RoomInfo none;
    if (!room)
        room = &none;
    _locked = room->locked;
    _numPlayers = room->numPlayers;
    _full = room->full;
    _shownName = room->name.empty() ? std::wstring(L" ") : RoomBaseName(room->name);
    _fullchat = room->fullchat;
}

void RoomCell::ShowCount() {
    _count.SetColor(_full ? FULL_TEXT : ROOM_TEXT, false);
    _count.SetTextIfChanged(_full ? std::wstring(L"FULL") : std::to_wstring(_numPlayers));
}

void RoomCell::SetData(ListItem* item, const std::wstring& image) {
    auto* room = dynamic_cast<RoomInfo*>(item);
    Take(room);
    AddSprite(&_background, image, Point(0, 0), 100);
    _background.SetName(L"Room cell background");
    _background.AllowInput(true);
    _background.SetFrame(0, _locked ? 1 : 0);
    width = _background.GetNaturalW();
    height = _background.GetNaturalH();
    AddSprite(&_chatIcon, L"img_chaticon", Point(285, 6), 100);
    _chatIcon.SetName(L"ChatIcon");
    _chatIcon.SetFrame(_fullchat ? 1 : 0, 0);
    AddLabel(&_name, _shownName, RowFont(), Point(12, 0), 235, 100);
    _name.SetColor(ROOM_TEXT, false);
    AddLabel(&_count, _full ? std::wstring(L"FULL") : std::to_wstring(_numPlayers), RowFont(), Point(384, 0), 235,
             100);
    _count.SetColor(_full ? FULL_TEXT : ROOM_TEXT, false);
    SetFilled(room != nullptr);
    Show(room != nullptr);
}

void RoomCell::Refresh(ListItem* item) {
    auto* room = dynamic_cast<RoomInfo*>(item);
    Take(room);
    ZVScreen* screen = CurrentScreen;
    // The selection is held by the screen and matched by name, so it survives a reply that
    // replaces the records.
    const bool selected = room && screen && screen->_selectedRoom.name == room->name;
    ShowCount();
    // The frames are 0 open, 1 locked, 2 open and selected, 3 locked and selected.
    _background.SetFrame(0, (_locked ? 1 : 0) + (selected ? 2 : 0));
    _name.SetTextIfChanged(_shownName);
    SetFilled(room != nullptr);
    Show(room != nullptr);
    _chatIcon.SetFrame(_fullchat ? 1 : 0, 0);
}

void RoomListView::Init() {
    AddSprite(&_background, L"img_roomlist", Point(0, 0), 100);
    _background.AllowClicks(true);
    AddChild(&_rows);
    _rows.SetPosition(Point(0, -1));
    _bar.SetImages(L"img_scrollupbig", L"img_scrolldownbig", L"", L"img_thumbbig", L"img_scrollbackroom");
    ListView::Init(&_bar, &_rows, &_source, L"img_roomcell", Point(459, 1), 239);
    // The reader is chosen by type, so a Team list needs SetType before Init; an unset type counts
    // as solo.
    RequestRefresh();
    // Counting from now keeps the voice silent for the first five seconds.
    _voiceTime = fw::Ticks();
    _clickTime = 0;
}

void RoomListView::SetType(const std::wstring& type, ServletReader* reader, bool automatic) {
    _source.SetType(type, reader, automatic);
}

void RoomListView::RequestRefresh() {
    (_source.IsTeam() ? TeamRoomReader : SoloRoomReader).SetRefreshFlag(true);
    PlayerListReader.SetRefreshFlag(true);
}

void RoomListView::Sort(int mode) {
    _source.Sort(mode);
    _bar.Scroll(1);
    ListView::Refresh();
}

bool RoomListView::ChildNotify(int x, int y, int /*button*/) { return OnRowClicked(x, y); }

bool RoomListView::OnRowClicked(int /*x*/, int y) {
    LastRoomChoice.clear();
    const int offset = y - GetAbsolutePosition().y;
    const int rowHeight = _rows.GetRowHeight();
    // Above the first row, or rows not laid out yet: nothing to pick.
    if (offset < 0 || rowHeight <= 0)
        return true;
    // Whole rows above the click plus the first shown index: offset 65 with rows 30 high and top
    // index 4 gives 2 + 4 = 6.
    const int index = offset / rowHeight + _bar.GetTopIndex();
    const unsigned now = fw::Ticks();
    // A stored time of 0 means no click so far. The unsigned subtraction stays right when the tick
    // counter wraps around.
    if (_clickTime != 0 && now - _clickTime < DOUBLE_CLICK_MS) {
        ZVScreen* screen = CurrentScreen;
        // The row of the second click is not looked at; the join goes ahead only if the screen
        // still holds the room this list last selected.
        if (screen && !_selectedName.empty() && _selectedName == screen->_selectedRoom.name)
            screen->JoinSelectedRoom(this);
        return true;
    }
    _clickTime = now;
    if (index >= _source.Count())
        return true;
    ZVScreen* screen = CurrentScreen;
    if (!screen)
        return true;
    screen->SetRoom(_source.rooms[static_cast<size_t>(index)]);
    // Read back from the screen, so the double-click check compares against what the screen took
    // over.
    _selectedName = screen->_selectedRoom.name;
    if (now - _voiceTime > VOICE_GAP_MS) {
        Sound::PlayOneOf(L"VO_MISCROOMCHOICE", nullptr, -1, 1, false);
        _voiceTime = now;
    }
    return true;
}

// Picks the busiest unlocked full-chat room with fewer than 18 players for Team or 9 otherwise,
// which stays below the limits of 20 and 10. In a solo list, suitable rooms with 5, 8, 8 and 9
// players give the first 8, since a tie does not replace the earlier one. With no such room the
// last one listed is returned. The pointer leads into the source's vector and must not be kept
// across an update or sort.
RoomInfo* RoomListView::FindBestRoom() {
    if (_source.rooms.empty())
        return nullptr;
    const int limit = _source.IsTeam() ? 18 : 9;
    RoomInfo* best = nullptr;
    for (RoomInfo& room : _source.rooms) {
        if (room.locked || !room.fullchat || room.full || room.numPlayers >= limit)
            continue;
        if (!best || room.numPlayers > best->numPlayers)
            best = &room;
    }
    return best ? best : &_source.rooms.back();
}
