/*
 * Turns the player servlet's XML reply into player records for a list view. SetRoom writes the
 * room's path into the shared PlayerListReader and raises its refresh flag; a later ReadPlayers
 * rebuilds the records from the reply in hand if it belongs to that path. The request is held by
 * the reader, not here, so several sources can filter one reply differently.
 */
#include "screens/UserServletDataSource.h"

#include "comm/XMLElement.h"
#include "framework/core/StringUtils.h"
#include "screens/RoomInfo.h"
#include "screens/ServletReader.h"
#include "shell/ZarnMP.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <exception>
#include <map>

namespace {

// Text without a leading number gives 0, "12abc" gives 12, and 99999999999 is clamped to INT_MAX
// instead of wrapping.
int LeadingInt(const std::wstring& text) {
    const long long value = std::wcstoll(text.c_str(), nullptr, 10);
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, value)));
}

} // namespace

void UserServletDataSource::Add(ListItem* item) {
    if (auto* player = dynamic_cast<PlayerRecord*>(item))
        players.push_back(*player);
}

void UserServletDataSource::Clear() {
    players.clear();
    readCount = 0;
}

ListItem* UserServletDataSource::Get(int index) {
    return index >= 0 && index < Count() ? &players[static_cast<size_t>(index)] : nullptr;
}

int UserServletDataSource::Count() { return static_cast<int>(players.size()); }

void UserServletDataSource::SetRoom(const std::wstring& roomName) {
    DebugVar(0, L"UserServletDataSource::SetRoom - %s", roomName.c_str());
    if (roomName.empty() || roomName == L"none") {
        // With an empty path ReadPlayers stops early and the list stays empty; no refresh is asked
        // for.
        PlayerListReader.SetPath("");
        return;
    }
    if (ZarnMP* app = TheApp())
        PlayerListReader.SetHost(WS2S(app->GetWebHost()));
    PlayerListReader.SetPath(WS2S(L"PlayerListServlet?room=" + StringUtils::URLEncode(RoomBaseName(roomName))));
    // Raised last, so a loader that sees the flag finds the new host and path in place.
    PlayerListReader.SetRefreshFlag(true);
}

void UserServletDataSource::ReadPlayers(int teamFilter) {
    Clear();
    replyRead = false;
    const std::string path = PlayerListReader.GetPath();
    if (path.empty())
        return;
    XMLElement* xml = PlayerListReader.GetXmlFor(path);
    if (!xml)
        return;
    replyRead = true;
    std::vector<XMLElement*> children;
    try {
        xml->enumerateChildren(children);
        for (XMLElement* child : children) {
            if (child->getName() != "player") {
                DebugVar(0, L"Expected <player> element from player servlet");
                continue;
            }
            std::map<std::wstring, std::wstring> values;
            ServletReader::GetTextChildren(child, values);
            // A missing value becomes an empty string through operator[] and so reads as 0.
            const int team = LeadingInt(values[L"team"]);
            if (teamFilter != -1 && team != teamFilter)
                continue;
            PlayerRecord record(values[L"name"], team, LeadingInt(values[L"points"]));
            Add(&record);
            DebugVar(0, L"%s", record.name.c_str());
            ++readCount;
        }
    } catch (const std::exception& e) {
        // Players added before the error stay in the list, and replyRead stays true.
        DebugVar(0, L"XML error in players list. %s", S2WS(e.what()).c_str());
    }
    // Placed after the try block so that it also runs when reading threw.
    xml->deleteChildren(children);
}
