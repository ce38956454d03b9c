/*
 * Receives the lobby service's callbacks and applies them to the main script, the roster, the
 * matcher and the current screen. Chat is unescaped and filtered before a screen gets it. Roster
 * changes apply at once or, while caching is on, go through Hold into _cache, which SetCaching
 * replays through the same two handlers when it is turned off. Profile, statistics and awards are
 * stored in the script before an open profile window is refreshed. Callbacks that end the session
 * meet in EndConnection, and a long tail of others just writes to the log.
 */
#include "shell/LobbyListener.h"

#include "comm/CussFilter.h"
#include "framework/app/Script.h"
#include "framework/audio/Channel.h"
#include "screens/GameScreen.h"
#include "screens/PlayerRecord.h"
#include "screens/RoomInfo.h"
#include "screens/SeatTable.h"
#include "screens/ZVScreen.h"
#include "shell/ProfileWindow.h"
#include "shell/ZarnMP.h"
#include "shell/ZarnMPScript.h"
#include "shell/ZarnMatcher.h"

#include <algorithm>
#include <iterator>

namespace {

// Looked up afresh on each call, since the application or its script may be absent; callers have
// to test the result for null.
ZarnMPScript* MainScript() {
    ZarnMP* app = TheApp();
    return app ? app->_script : nullptr;
}

ZarnMatcher* Matcher() {
    ZarnMP* app = TheApp();
    return app ? app->_matcher : nullptr;
}

void ShowOnGameScreen(const std::wstring& text, int color) {
    if (ZarnMPScript* script = MainScript())
        script->_gameScreen.AddSystemText(text, color);
}

void RefreshProfileWindow() {
    ZarnMPScript* script = MainScript();
    // The window exists only at times, so callers store their data in the script first and this
    // merely redraws a page that is there.
    if (script && script->_profileWindow)
        script->_profileWindow->RefreshPage();
}

// One pass from the left: a token never overlaps itself and no replacement makes a new one,
// so this is the same as replacing the first one again and again, without the quadratic cost
// on a long line from the server.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    std::string::size_type at = text.find(from);
    if (at == std::string::npos)
        return;
    std::string out;
    out.reserve(text.size());
    std::string::size_type done = 0;
    // With "*lt;b*gt;" and the token "*lt;", the match at 0 adds "<" and moves done to 4; no
    // further match is found, and the tail "b*gt;" is added after the loop, giving "<b*gt;".
    for (; at != std::string::npos; at = text.find(from, done)) {
        out.append(text, done, at - done);
        out += to;
        done = at + from.size();
    }
    out.append(text, done, std::string::npos);
    text.swap(out);
}

// The service's word for a missing value is the exact text "null", which becomes an empty field;
// any other spelling is kept as text.
std::wstring ProfileText(const std::string& text) { return text == "null" ? std::wstring() : Debug::S2WS(text); }

} // namespace

LobbyListener::LobbyListener() { Debug::SetName(L"LobbyListener"); }

LobbyListener::~LobbyListener() = default;

std::string LobbyListener::UnescapeMarkup(const std::string& text) {
    std::string out = text;
    // The order of the three passes does not matter: the tokens consist of a star, letters and a
    // semicolon, and no replacement yields one of these. "*amp;lt;" becomes "&lt;" and stays that
    // way.
    ReplaceAll(out, "*amp;", "&");
    ReplaceAll(out, "*lt;", "<");
    ReplaceAll(out, "*gt;", ">");
    return out;
}

std::string LobbyListener::FilterChat(const std::string& text) const {
    // Unescaping comes first so that the filter judges the text as it will be displayed, not with
    // tokens in the middle of it.
    return CussFilter::FilterMsg(UnescapeMarkup(text), _chatFilter);
}

void LobbyListener::EndConnection(const std::wstring& text) {
    if (ZarnMPScript* script = MainScript()) {
        // The text and the flag are set before the state change is requested, so they are in place
        // when state 107 runs.
        script->_errorText = text;
        script->_disconnected = true;
        script->ChangeState(107, 50);
    }
}

void LobbyListener::LogUnhandled(const wchar_t* name) {
    Debug::DebugOut(std::wstring(L"RECEIVED UNHANDLED MSG FROM SERVER: ") + name);
    Debug::DebugFlush();
}

void LobbyListener::LogUnhandled(const wchar_t* name, const std::string& text) {
    Debug::DebugOut(std::wstring(L"RECEIVED UNHANDLED MSG: ") + name + L" : " + Debug::S2WS(text));
    Debug::DebugFlush();
}

void LobbyListener::SetCaching(bool on) {
    if (on) {
        Debug::DebugVar(0, L"===> Enabling caching");
        _caching = true;
        return;
    }
    // Cleared before the replay: the two handlers called below test this flag and would otherwise
    // put each record straight back into the cache.
    _caching = false;
    Debug::DebugVar(0, L"===> Disabling caching");
    // Taken out first: a replayed update may not change the list it is read from.
    std::vector<LobbyCacheRecord> held;
    held.swap(_cache);
    // Replayed in the order held, which matters for a player with both a removal and a later
    // addition: the old entry goes first, then the new one is added.
    for (const LobbyCacheRecord& r : held) {
        if (r.add) {
            Debug::DebugVar(0, L"===> ... adding %S", r.player.c_str());
            receivedMatcherLobbyAdd(r.player, r.state, r.team, r.points, r.rating, r.score);
        } else {
            Debug::DebugVar(0, L"===> ... removing %S", r.player.c_str());
            receivedMatcherLobbyRemove(r.player);
        }
    }
}

// Keeps at most one removal followed by one addition per player. Add, add leaves the first
// addition; add, remove leaves just the removal; remove, add leaves both in that order. The record
// must not be an element of _cache, because the erasing below would invalidate the reference.
void LobbyListener::Hold(const LobbyCacheRecord& record) {
    auto samePlayer = [&](const LobbyCacheRecord& r) { return r.player == record.player; };
    if (record.add) {
        // A held addition already puts the player in: the replay ignores any later one.
        auto heldAdd = [&](const LobbyCacheRecord& r) { return r.add && samePlayer(r); };
        if (std::any_of(_cache.begin(), _cache.end(), heldAdd))
            return;
    } else {
        // A removal leaves the player out whatever was held before it.
        _cache.erase(std::remove_if(_cache.begin(), _cache.end(), samePlayer), _cache.end());
    }
    // Tested after the erasing above, so a removal for a player who is already held has freed its
    // own place and costs nobody else an entry.
    if (_cache.size() >= MAX_HELD_UPDATES) {
        // A dropped addition leaves a player out until the next list; a dropped removal would
        // keep a departed one listed, so a removal makes room by dropping the last addition.
        auto lastAdd = std::find_if(_cache.rbegin(), _cache.rend(), [](const LobbyCacheRecord& r) { return r.add; });
        if (record.add || lastAdd == _cache.rend()) {
            Debug::DebugVar(-1, L"===> Too many held lobby updates: %s of %S dropped",
                            record.add ? L"add" : L"remove", record.player.c_str());
            return;
        }
        // Logged before the erase, which destroys the element that lastAdd refers to.
        Debug::DebugVar(-1, L"===> Too many held lobby updates: add of %S dropped", lastAdd->player.c_str());
        // A reverse iterator's base lies one element further on, so it is advanced once before
        // converting. In a list of remove, add, remove, lastAdd stands for index 1 and has base 2;
        // the advanced one has base 1, the addition itself.
        _cache.erase(std::next(lastAdd).base());
    }
    _cache.push_back(record);
}

void LobbyListener::receivedMatcherIgnoreList(const std::vector<std::string>& players) {
    ZarnMatcher* matcher = Matcher();
    if (!matcher)
        return;
    for (const std::string& player : players)
        matcher->AddIgnored(Debug::S2WS(player));
}

// The state value is ignored: whatever arrives here ends the session with the same text.
void LobbyListener::receivedMatcherPlayerState(int /*state*/) { EndConnection(L"You have been booted from this room."); }

void LobbyListener::receivedMatcherDisconnect() { EndConnection(L"You have been disconnected from the server."); }

void LobbyListener::receivedMatcherAwards(const std::vector<MatcherAward>& awards) {
    ZarnMPScript* script = MainScript();
    if (!script)
        return;
    script->_awards.clear();
    // One slot for each type from 0 to 8. The pointers lead into the caller's list, which stays
    // unchanged until the chosen awards are copied below.
    const MatcherAward* best[9] = {};
    for (const MatcherAward& award : awards) {
        // Has to come before the lookup, as the type comes from the service and is used directly
        // as an array index.
        if (award.type < 0 || award.type > 8) {
            Debug::DebugVar(0, L"LobbyListener::receivedMatcherAwards() - skipping award type %d", award.type);
            continue;
        }
        const MatcherAward*& slot = best[award.type];
        // Strictly greater, so the first of equal values stays: values 5, 9 and 9 for one type
        // keep the first 9.
        if (!slot || award.value > slot->value)
            slot = &award;
    }
    // Going through the slots puts the awards in rising order of type, with types that had none
    // left out.
    for (const MatcherAward* award : best)
        if (award)
            script->_awards.push_back(*award);
    // Set for an empty list too, which tells "no awards" apart from "no answer yet".
    script->_awardsReceived = true;
    RefreshProfileWindow();
}

void LobbyListener::receivedMatcherProfile(std::string g, std::string s, std::string p, std::string c, std::string o,
                                           std::string h, std::string fq, std::string pm) {
    ZarnMPScript* script = MainScript();
    if (!script)
        return;
    // Just the exact letters m and f are translated; other values, "null" included, leave the
    // field empty.
    script->_profile[0] = g == "m" ? L"Male" : g == "f" ? L"Female" : L"";
    const std::string* rest[7] = {&s, &p, &c, &o, &h, &fq, &pm};
    // The remaining arguments keep their order one place further on: index 0 of the table fills
    // field 1 and index 6 fills field 7.
    for (int i = 0; i < 7; ++i)
        script->_profile[i + 1] = ProfileText(*rest[i]);
    RefreshProfileWindow();
}

void LobbyListener::receivedMatcherStats(int cr, int ber, int ngp, int hs, int tp, std::string lg) {
    ZarnMPScript* script = MainScript();
    if (!script)
        return;
    script->_stats.cr = cr;
    script->_stats.ber = ber;
    script->_stats.ngp = ngp;
    script->_stats.hs = hs;
    script->_stats.tp = tp;
    script->_stats.lg = Debug::S2WS(lg);
    // Raised after the values are stored and before the refresh, so the redrawn page finds both.
    script->_statsReceived = true;
    RefreshProfileWindow();
}

void LobbyListener::receivedMatcherLoginFailed(std::string message) { EndConnection(Debug::S2WS(message)); }

void LobbyListener::receivedMatcherId(const std::string& orid) {
    if (ZarnMatcher* matcher = Matcher())
        matcher->SetOrid(Debug::S2WS(orid));
}

void LobbyListener::receivedMatcherChat(std::string player, std::string text) {
    const std::string filtered = FilterChat(text);
    if (ZVScreen* screen = CurrentScreen)
        screen->AddChatMessage(Debug::S2WS(player), Debug::S2WS(filtered));
}

void LobbyListener::receivedMatcherLobbyChat(std::string player, std::string msg) {
    const std::string filtered = FilterChat(msg);
    ZarnMatcher* matcher = Matcher();
    const std::wstring name = Debug::S2WS(player);
    // The matcher answers whether a sender is ignored, so without it the line is dropped, as it is
    // when chat is not allowed.
    if (!matcher || !ZarnMP::_chatAllowed || matcher->IsIgnored(name))
        return;
    ZVScreen* screen = CurrentScreen;
    if (!screen)
        return;
    // A line without a sender is shown as system text, since there is no name to put in front of
    // it.
    if (name.empty())
        screen->AddSystemText(Debug::S2WS(filtered), 22);
    else
        screen->AddChatMessage(name, Debug::S2WS(filtered));
}

void LobbyListener::receivedMatcherBuddySignOn(std::string player, std::string lobby) {
    ZarnMatcher* matcher = Matcher();
    if (!matcher)
        return;
    // Both names are reduced by the same function before comparing; a sign-on for a different room
    // is dropped without a message.
    if (RoomBaseName(Debug::S2WS(lobby)) != RoomBaseName(matcher->_room.name))
        return;
    const std::wstring name = Debug::S2WS(player);
    ShowOnGameScreen(NameBeforeAt(name) + L" is on your friends list.", 21);
    ZarnMPScript* script = MainScript();
    if (!script)
        return;
    // One entry per friend, and no more than a room holds: the oldest sign-on goes first.
    std::vector<std::wstring>& present = script->_friendsPresent;
    // Removing the name and adding it at the end keeps the list ordered by latest sign-on. With a,
    // b, c held, a second sign-on of a gives b, c, a, so b is now the first to go. It also means
    // that the size test below can only succeed for a name not yet in the list.
    present.erase(std::remove(present.begin(), present.end(), name), present.end());
    if (present.size() >= static_cast<std::size_t>(SeatTable::SEATS)) {
        Debug::DebugVar(0, L"===> friends present full: %s dropped", present.front().c_str());
        present.erase(present.begin());
    }
    present.push_back(name);
}

void LobbyListener::receivedMatcherLobbyAdd(std::string player, int state, int team, int points, int rating,
                                            int score) {
    // Checked before caching, so nameless entries neither take up room in the cache nor come back
    // in the replay.
    if (player.empty()) {
        Debug::DebugVar(-1, L"===> Lobby entry without a player name skipped");
        return;
    }
    // While caching is on the roster stays untouched. All six values are copied into the record,
    // because the replay calls this method again with them.
    if (_caching) {
        Debug::DebugVar(0, L"===> Caching lobby-add for %S", player.c_str());
        LobbyCacheRecord record;
        record.add = true;
        record.player = player;
        record.state = state;
        record.team = team;
        record.points = points;
        record.rating = rating;
        record.score = score;
        Hold(record);
        return;
    }
    Debug::DebugVar(0, L"===> Adding %S", player.c_str());
    ZarnMP* app = TheApp();
    if (!app)
        return;
    const std::wstring name = Debug::S2WS(player);
    PlayerRecord record;
    record.SetName(name);
    record.SetTeam(team);
    record.SetRating(rating);
    // Mind the pairing: the points argument becomes the servlet value, and the score argument
    // becomes the record's points.
    record.SetServletValue(points);
    record.SetPoints(score);
    app->_roster.AddPlayer(record);
    // This mark and the friend mark below are set on the roster by name, so they have to follow
    // AddPlayer.
    app->_roster.SetFinished(name, true);
    ZarnMPScript* script = app->_script;
    if (script) {
        script->_gameScreen.PlayersChanged();
        // Picks up friends whose sign-on arrived before this addition. The names must be equal in
        // full, not just in the part that is displayed.
        const std::vector<std::wstring>& present = script->_friendsPresent;
        if (std::find(present.begin(), present.end(), name) != present.end())
            app->_roster.SetFriend(name, true);
    }
}

void LobbyListener::receivedMatcherLobbyRemove(std::string player) {
    if (player.empty()) {
        Debug::DebugVar(-1, L"===> Lobby removal without a player name skipped");
        return;
    }
    if (_caching) {
        Debug::DebugVar(0, L"===> Caching lobby-remove for %S", player.c_str());
        LobbyCacheRecord record;
        // The add flag keeps its default here, which has to be false for Hold and the replay to
        // treat the record as a removal.
        record.player = player;
        Hold(record);
        return;
    }
    Debug::DebugVar(0, L"===> Removing %S", player.c_str());
    if (ZarnMP* app = TheApp())
        app->_roster.RemovePlayer(Debug::S2WS(player));
}

void LobbyListener::receivedMatcherSystemMessage(std::string text) { ShowOnGameScreen(Debug::S2WS(text), 22); }

void LobbyListener::receivedMatcherError() {
    // The cue listener is detached before the session is ended. From there a malformed message
    // takes the same way as a failed login: error text, disconnected flag and state 107.
    Channel::DetachCueListener(nullptr);
    receivedMatcherLoginFailed("Bad Message Format Received");
}

// The lobby events the client has no use for: one log line each.
void LobbyListener::receivedMatcherNoRealMoney() { LogUnhandled(L"receivedMatcherNoRealMoney"); }
void LobbyListener::receivedMatcherBuddiesMaxed() { LogUnhandled(L"receivedMatcherBuddiesMaxed"); }
void LobbyListener::receivedMatcherIgnoresMaxed() { LogUnhandled(L"receivedMatcherIgnoresMaxed"); }
void LobbyListener::receivedMatcherServerDown() { LogUnhandled(L"receivedMatcherServerDown"); }
void LobbyListener::receivedMatcherAwayTooLong() { LogUnhandled(L"receivedMatcherAwayTooLong"); }
void LobbyListener::receviedMatcherTableNewList() { LogUnhandled(L"receviedMatcherTableNewList"); }
void LobbyListener::receivedMatcherBalances(float, float, int) { LogUnhandled(L"receivedMatcherBalances"); }
void LobbyListener::receivedMatcherHouseFee(float) { LogUnhandled(L"receivedMatcherHouseFee"); }
void LobbyListener::receivedMatcherPlaybuckBonuses(float, float, float, float, float, float, float, float) {
    LogUnhandled(L"receivedMatcherPlaybuckBonuses");
}

// The callbacks from here on that pass a text log one identifying argument and leave the others
// unnamed, so those values do not reach the log.
void LobbyListener::receivedMatcherIgnoredBy(std::string player) { LogUnhandled(L"receivedMatcherIgnoredBy", player); }
void LobbyListener::receivedMatcherNotOnline(std::string player) { LogUnhandled(L"receivedMatcherNotOnline", player); }
void LobbyListener::receivedMatcherNoPlayer(std::string player) { LogUnhandled(L"receivedMatcherNoPlayer", player); }
void LobbyListener::receivedMatcherPlayerAway(std::string player) {
    LogUnhandled(L"receivedMatcherPlayerAway", player);
}
void LobbyListener::receivedMatcherRoomInUse(std::string room) { LogUnhandled(L"receivedMatcherRoomInUse", room); }
void LobbyListener::receivedMatcherBuddyComment(std::string buddy, std::string) {
    LogUnhandled(L"receivedMatcherBuddyComment", buddy);
}
void LobbyListener::receivedMatcherQmAds(std::string smallImage, std::string, std::string, std::string, bool) {
    LogUnhandled(L"receivedMatcherQmAds", smallImage);
}
void LobbyListener::receivedMatcherReconnect(const std::vector<std::string>&, std::string game, std::string,
                                             std::string, std::string, bool, float, float, bool, int, float) {
    LogUnhandled(L"receivedMatcherReconnect", game);
}
// The session id stays out of the log.
void LobbyListener::receivedMatcherLoginOk(std::string, std::string player) {
    LogUnhandled(L"receivedMatcherLoginOk", player);
}
// Writes its line directly to say that an argument came without logging its value, and under a
// different prefix from the one the LogUnhandled form without a text would use.
void LobbyListener::receivedMatcherLoginOk(std::string) {
    Debug::DebugOut(L"RECEIVED UNHANDLED MSG: receivedMatcherLoginOk");
    Debug::DebugFlush();
}
void LobbyListener::receivedMatcherInvite(std::string player, std::string) {
    LogUnhandled(L"receivedMatcherInvite", player);
}
void LobbyListener::receivedMatcherTableCreate(std::string room, int, bool, float, float, std::string, bool, bool,
                                               const std::vector<std::string>&, int) {
    LogUnhandled(L"receivedMatcherTableCreate", room);
}
void LobbyListener::receivedMatcherTableClosed(std::string table) { LogUnhandled(L"receivedMatcherTableClosed", table); }
void LobbyListener::receivedMatcherTableJoin(std::string table, int, std::string) {
    LogUnhandled(L"receivedMatcherTableJoin", table);
}
void LobbyListener::receivedMatcherTableLeave(std::string table, int, std::string) {
    LogUnhandled(L"receivedMatcherTableLeave", table);
}
void LobbyListener::receivedMatcherTableLaunched(std::string table) {
    LogUnhandled(L"receivedMatcherTableLaunched", table);
}
void LobbyListener::receivedMatcherCreateTableFail(std::string reason) {
    LogUnhandled(L"receivedMatcherCreateTableFail", reason);
}
void LobbyListener::receivedMatcherJoinTableFail(std::string reason) {
    LogUnhandled(L"receivedMatcherJoinTableFail", reason);
}
void LobbyListener::receivedMatcherInviteAccept(std::string name, std::string) {
    LogUnhandled(L"receivedMatcherInviteAccept", name);
}
void LobbyListener::receivedMatcherInviteReject(std::string name, std::string) {
    LogUnhandled(L"receivedMatcherInviteReject", name);
}
void LobbyListener::receivedMatcherInviteCancel(std::string room) { LogUnhandled(L"receivedMatcherInviteCancel", room); }
void LobbyListener::receivedMatcherPage(std::string player, std::string) { LogUnhandled(L"receivedMatcherPage", player); }
void LobbyListener::receivedLobbyFound(std::string user, std::string, std::string, std::string) {
    LogUnhandled(L"receivedLobbyFound", user);
}
void LobbyListener::receivedMatcherBuddySignOff(std::string player) {
    LogUnhandled(L"receivedMatcherBuddySignOff", player);
}
void LobbyListener::receivedMatcherFeatures(std::string features) { LogUnhandled(L"receivedMatcherFeatures", features); }
void LobbyListener::receivedMatcherLobbyIntroText(std::string text) {
    LogUnhandled(L"receivedMatcherLobbyIntroText", text);
}
void LobbyListener::receivedLoadProgress(std::string player, int, std::string) {
    LogUnhandled(L"receivedLoadProgress", player);
}

// Each name goes out in a call of its own, with one flush at the end; the second list is not
// logged.
void LobbyListener::receivedMatcherGameList(const std::vector<std::string>& names, const std::vector<std::string>&) {
    Debug::DebugOut(L"RECEIVED UNHANDLED MSG: receivedMatcherGameList : with args: ");
    for (const std::string& name : names)
        Debug::DebugOut(Debug::S2WS(name));
    Debug::DebugFlush();
}
void LobbyListener::receivedMatcherGameOptions(std::string a, std::string b, std::string c, std::string d) {
    Debug::DebugOut(L"RECEIVED UNHANDLED MSG: receivedMatcherGameOptions : with args: ");
    // Looping over pointers logs the four texts in argument order without copying them.
    for (const std::string* arg : {&a, &b, &c, &d})
        Debug::DebugOut(Debug::S2WS(*arg));
    Debug::DebugFlush();
}
