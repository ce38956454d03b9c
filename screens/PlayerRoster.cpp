/*
 * Tracks who is in the room and answers questions about them by name. AddPlayer and RemovePlayer
 * change the list and the seat table together and then tell the screens, while the setters find a
 * record, change it in place and notify nobody. The calls that return several players hand out
 * filtered copies, so changing those leaves the roster as it was. Names match exactly, case
 * included, except when the local player is filtered out.
 */
#include "screens/PlayerRoster.h"

#include "screens/GameScreen.h"
#include "screens/ZVScreen.h"
#include "shell/ZarnMP.h"
#include "shell/ZarnMPScript.h"

namespace {

// Null until both the application and its script exist, so earlier roster changes notify no game
// screen.
GameScreen* TheGameScreen() {
    ZarnMP* app = TheApp();
    return (app && app->_script) ? &app->_script->_gameScreen : nullptr;
}

// Folds only A to Z, so the result does not depend on the locale; other letters have to match
// exactly. The length check lets one index serve both strings.
bool SameNameIgnoringCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size())
        return false;
    for (std::wstring::size_type i = 0; i < a.size(); ++i) {
        wchar_t x = a[i], y = b[i];
        if (x >= L'A' && x <= L'Z')
            x = static_cast<wchar_t>(x - L'A' + L'a');
        if (y >= L'A' && y <= L'Z')
            y = static_cast<wchar_t>(y - L'A' + L'a');
        if (x != y)
            return false;
    }
    return true;
}

std::wstring LocalName() {
    ZarnMP* app = TheApp();
    return app ? app->GetLoginName() : std::wstring();
}

} // namespace

PlayerRoster::PlayerRoster() = default;

void PlayerRoster::AddPlayer(const PlayerRecord& record) {
    // An unexpected team is only logged: the record is still added, but GetRedPlayers and
    // GetBluePlayers will not return it.
    if (record.team < -1 || record.team > 1)
        Debug::DebugVar(0, L"Team setting is incorrect, %d", record.team);
    // A second arrival under a known name changes nothing: the stored record, its points and its
    // seat stay, and no screen is told.
    if (HasPlayer(record.name))
        return;
    PlayerRecord copy(record);
    // The seat comes from this roster's table and replaces whatever seat the incoming record
    // carried.
    copy.seat = seats.TakeSeat();
    players.push_back(copy);
    if (GameScreen* screen = TheGameScreen())
        screen->PlayersChanged();
}

void PlayerRoster::RemovePlayer(const std::wstring& name) {
    for (auto it = players.begin(); it != players.end(); ++it) {
        if (it->name != name)
            continue;
        // The seat has to be given back before erase, which destroys the record and invalidates
        // the iterator; for the same reason the loop ends with a return.
        seats.FreeSeat(it->seat);
        players.erase(it);
        if (GameScreen* screen = TheGameScreen())
            screen->PlayersChanged();
        if (ZVScreen* current = CurrentScreen)
            current->PlayersChanged();
        return;
    }
    // For a name not in the roster the current screen is still told, but the game screen is not.
    if (ZVScreen* current = CurrentScreen)
        current->PlayersChanged();
}
bool PlayerRoster::HasPlayer(const std::wstring& name) const { return Find(name) != nullptr; }
// Empties the list and the seat table together and, unlike RemovePlayer, notifies no screen.
void PlayerRoster::Clear() {
    players.clear();
    seats.FreeAllSeats();
}
int PlayerRoster::GetSeat(const std::wstring& name) const {
    const PlayerRecord* p = Find(name);
    return p ? p->seat : 0;
}
// The result -1 can mean an unknown name or a record whose team is -1; HasPlayer tells them apart.
int PlayerRoster::GetTeam(const std::wstring& name) const {
    const PlayerRecord* p = Find(name);
    return p ? p->team : -1;
}
int PlayerRoster::GetPoints(const std::wstring& name) const {
    const PlayerRecord* p = Find(name);
    return p ? p->points : -1;
}
void PlayerRoster::SetPoints(const std::wstring& name, int v) {
    if (PlayerRecord* p = Find(name))
        p->points = v;
}
void PlayerRoster::ResetAllPoints() {
    for (PlayerRecord& p : players)
        p.points = 0;
}
void PlayerRoster::SetRating(const std::wstring& name, int v) {
    if (PlayerRecord* p = Find(name))
        p->rating = v;
}
void PlayerRoster::SetServletValue(const std::wstring& name, int v) {
    if (PlayerRecord* p = Find(name))
        p->servletPoints = v;
}
bool PlayerRoster::IsFriend(const std::wstring& name) const {
    const PlayerRecord* p = Find(name);
    return p && p->isFriend;
}
void PlayerRoster::SetFriend(const std::wstring& name, bool on) {
    if (PlayerRecord* p = Find(name))
        p->isFriend = on;
}
bool PlayerRoster::IsIncludedInScoring(const std::wstring& name) const {
    const PlayerRecord* p = Find(name);
    return p && p->includedInScoring;
}
void PlayerRoster::SetIncludedInScoring(const std::wstring& name, bool on) {
    if (PlayerRecord* p = Find(name))
        p->includedInScoring = on;
}
void PlayerRoster::SetWinner(const std::wstring& name, bool on) {
    if (PlayerRecord* p = Find(name))
        p->isWinner = on;
}
void PlayerRoster::SetRushpotFlag(const std::wstring& name, bool on) {
    if (PlayerRecord* p = Find(name))
        p->rushpotFlag = on;
}
void PlayerRoster::SetFinished(const std::wstring& name, bool on) {
    if (PlayerRecord* p = Find(name))
        p->finished = on;
}
void PlayerRoster::ClearAllFinished() {
    for (PlayerRecord& p : players)
        p.finished = false;
}
// The answer is an index into the seven flags, 0 to 6; the check keeps a value such as 7 from
// writing past the array.
void PlayerRoster::SetQuestionFlag(const std::wstring& name, int answer) {
    if (answer < 0 || answer > 6)
        return;
    if (PlayerRecord* p = Find(name))
        p->answerFound[answer] = true;
}
void PlayerRoster::ClearQuestionFlags(const std::wstring& name) {
    for (PlayerRecord& p : players)
        if (p.name == name)
            for (bool& f : p.answerFound)
                f = false;
}
void PlayerRoster::ClearAllQuestionFlags() {
    for (PlayerRecord& p : players)
        for (bool& f : p.answerFound)
            f = false;
}
void PlayerRoster::GetPlayers(std::vector<PlayerRecord>& out, bool excludeLocalPlayer, bool onlyIncluded) const {
    // Fetched once before the loop, and only when needed. With no application the name is empty
    // and so excludes only a record with an empty name.
    const std::wstring local = excludeLocalPlayer ? LocalName() : std::wstring();
    for (const PlayerRecord& p : players) {
        if (onlyIncluded && !p.includedInScoring)
            continue;
        if (excludeLocalPlayer && SameNameIgnoringCase(p.name, local))
            continue;
        out.push_back(p);
    }
}
void PlayerRoster::GetTeamPlayers(std::vector<PlayerRecord>& out, int team, bool excludeLocalPlayer,
                                  bool onlyIncluded) const {
    const std::wstring local = excludeLocalPlayer ? LocalName() : std::wstring();
    for (const PlayerRecord& p : players) {
        if (p.team != team || (onlyIncluded && !p.includedInScoring))
            continue;
        if (excludeLocalPlayer && SameNameIgnoringCase(p.name, local))
            continue;
        out.push_back(p);
    }
}
void PlayerRoster::GetRedPlayers(std::vector<PlayerRecord>& out, bool excludeLocalPlayer, bool onlyIncluded) const {
    GetTeamPlayers(out, 0, excludeLocalPlayer, onlyIncluded);
}
void PlayerRoster::GetBluePlayers(std::vector<PlayerRecord>& out, bool excludeLocalPlayer,
                                  bool onlyIncluded) const {
    GetTeamPlayers(out, 1, excludeLocalPlayer, onlyIncluded);
}
PlayerRecord* PlayerRoster::Find(const std::wstring& name) {
    for (PlayerRecord& p : players)
        if (p.name == name)
            return &p;
    return nullptr;
}
const PlayerRecord* PlayerRoster::Find(const std::wstring& name) const {
    for (const PlayerRecord& p : players)
        if (p.name == name)
            return &p;
    return nullptr;
}
