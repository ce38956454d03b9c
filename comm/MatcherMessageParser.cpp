/*
 * Turns one lobby message into calls on a listener. parseMessage reads the text into an XML tree,
 * reports an "orid" root by its text, and for a "c2m" root looks up each child in a table of
 * handler functions, running them in document order. A handler reads its element through Fields,
 * Children or the element's own text, makes its calls before it returns, and answers whether to go
 * on, end this message or end parsing for good. That last answer is remembered, so later messages
 * are ignored.
 */
#include "comm/MatcherMessageParser.h"

#include "comm/Log.h"
#include "comm/OrvoCommMatcherListener.h"
#include "comm/OrvoCommSingleSocket.h"
#include "comm/StringHelpers.h"
#include "comm/XMLElement.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// A table-create never lists more seats than this.
const int MAX_TABLE_SLOTS = 64;

// What the message does after one element.
enum class Next { Go, Stop, StopForGood };

// The child wrappers of one element, freed however the handler leaves (a callback may throw).
class Children {
public:
    explicit Children(const XMLElement& parent) : _parent(parent) {
        // Room for a typical element's children in one allocation.
        _list.reserve(8);
        parent.enumerateChildren(_list);
    }
    ~Children() { _parent.deleteChildren(_list); }
    // A copy would hold the same pointers, and both destructors would hand them to deleteChildren.
    Children(const Children&) = delete;
    Children& operator=(const Children&) = delete;

    // The wrappers are given up when this object goes, so a pointer taken from a loop must not
    // outlast it.
    std::vector<XMLElement*>::const_iterator begin() const { return _list.begin(); }
    std::vector<XMLElement*>::const_iterator end() const { return _list.end(); }
    std::size_t size() const { return _list.size(); }

private:
    // Held by reference because the destructor calls it; the parent must outlive this object.
    const XMLElement& _parent;
    std::vector<XMLElement*> _list;
};

// The texts of an element's children by name, read as ChildrenToMap and LookupValue read
// them (trimmed, a later child of the same name wins, an absent child reads as empty), in
// one pass and without a map: most lobby lines are a handful of short fields.
class Fields {
public:
    // Copies names and texts into strings of its own. The child wrappers are freed as the
    // constructor ends, so nothing here points back into the element afterwards.
    explicit Fields(const XMLElement& element) {
        Children children(element);
        _fields.reserve(children.size());
        for (const XMLElement* child : children)
            _fields.emplace_back(child->getName(), child->getContents());
    }

    std::string Text(const char* name) const {
        const std::string* found = Find(name);
        return found != nullptr ? *found : std::string();
    }
    // Tells an absent child from an empty one, which Text cannot do. Reconnect needs this for a
    // child whose mere presence is the signal.
    bool Has(const char* name) const { return Find(name) != nullptr; }
    // Counts children, not distinct names: two children of the same name count as two.
    std::size_t Count() const { return _fields.size(); }
    // The fallback for an absent child is 0, so a caller cannot tell a missing number from a sent
    // 0; where that matters, ask Has first.
    int Int(const char* name) const {
        const std::string* found = Find(name);
        return found != nullptr ? ToInt(found->c_str(), 0) : 0;
    }
    float Float(const char* name) const {
        const std::string* found = Find(name);
        return found != nullptr ? ToFloat(found->c_str(), 0.0f) : 0.0f;
    }

private:
    // The pointer reaches into _fields and stays valid as long as this object, because the vector
    // does not change after construction.
    const std::string* Find(const char* name) const {
        // Searched from the back so that the last of several equal names is found first.
        for (auto field = _fields.rbegin(); field != _fields.rend(); ++field)
            if (field->first == name)
                return &field->second;
        return nullptr;
    }

    // Document order with repeats kept; Find relies on that order to let the later child win.
    std::vector<std::pair<std::string, std::string>> _fields;
};

float FloatOf(const std::string& text) {
    return ToFloat(text.c_str(), 0.0f);
}

// The texts of the children called `name`, in document order.
std::vector<std::string> TextsOf(const XMLElement& element, const std::string& name) {
    // Keeps every repeat of the name, where Fields would give just the last one.
    std::vector<std::string> texts;
    Children children(element);
    for (const XMLElement* child : children)
        if (child->getName() == name)
            texts.push_back(child->getContents());
    return texts;
}

// The state a lobby entry's own name stands for.
int LobbyEntryState(const std::string& name) {
    if (name == "real")
        return MATCHER_STATE_READY_REAL;
    if (name == "virtual")
        return MATCHER_STATE_READY_VIRTUAL;
    if (name == "away")
        return MATCHER_STATE_AWAY;
    if (name == "play")
        return MATCHER_STATE_PLAYING;
    if (name == "table")
        return MATCHER_STATE_AT_TABLE;
    // An unlisted name is not an error: Lobby still adds the entry, with this state.
    return MATCHER_STATE_NONE;
}

using Handler = Next (*)(OrvoCommMatcherListener&, const XMLElement&);

// --- elements with a text or nothing

Next IgnoredBy(OrvoCommMatcherListener& l, const XMLElement& e) {
    // This handler and the three after it pass the element's text on even when it is empty.
    l.receivedMatcherIgnoredBy(e.getContents());
    return Next::Go;
}

Next NotOnline(OrvoCommMatcherListener& l, const XMLElement& e) {
    l.receivedMatcherNotOnline(e.getContents());
    return Next::Go;
}

Next NoPlayer(OrvoCommMatcherListener& l, const XMLElement& e) {
    l.receivedMatcherNoPlayer(e.getContents());
    return Next::Go;
}

Next PlayerAway(OrvoCommMatcherListener& l, const XMLElement& e) {
    l.receivedMatcherPlayerAway(e.getContents());
    return Next::Go;
}

// Nothing is read from the element; its presence is the whole message.
Next NoRealMoney(OrvoCommMatcherListener& l, const XMLElement&) {
    l.receivedMatcherNoRealMoney();
    return Next::Go;
}

Next BuddiesMaxed(OrvoCommMatcherListener& l, const XMLElement&) {
    l.receivedMatcherBuddiesMaxed();
    return Next::Go;
}

Next IgnoresMaxed(OrvoCommMatcherListener& l, const XMLElement&) {
    l.receivedMatcherIgnoresMaxed();
    return Next::Go;
}

// Ends this message and all later ones. parseMessage recognises this function by its address and
// marks itself stopped before calling it, so another handler that should stop for good does not
// get that early mark by returning the same answer.
Next Disconnect(OrvoCommMatcherListener& l, const XMLElement&) {
    l.receivedMatcherDisconnect();
    return Next::StopForGood;
}

Next LobbyGame(OrvoCommMatcherListener& l, const XMLElement& e) {
    l.receivedLobbyGame(e.getContents());
    return Next::Go;
}

// Unlike Disconnect, this leaves parsing on: the rest of the message and later ones are still
// handled.
Next ServerDown(OrvoCommMatcherListener& l, const XMLElement&) {
    l.receivedMatcherServerDown();
    return Next::Go;
}

Next AwayTooLong(OrvoCommMatcherListener& l, const XMLElement&) {
    l.receivedMatcherAwayTooLong();
    return Next::Go;
}

Next CreateTableFail(OrvoCommMatcherListener& l, const XMLElement& e) {
    l.receivedMatcherCreateTableFail(e.getContents());
    return Next::Go;
}

Next JoinTableFail(OrvoCommMatcherListener& l, const XMLElement& e) {
    l.receivedMatcherJoinTableFail(e.getContents());
    return Next::Go;
}

Next SystemMessage(OrvoCommMatcherListener& l, const XMLElement& e) {
    const std::string text = e.getContents();
    // An empty text makes no call here, whereas the two table-failure handlers above pass an empty
    // text on.
    if (!text.empty())
        l.receivedMatcherSystemMessage(text);
    return Next::Go;
}

Next Features(OrvoCommMatcherListener& l, const XMLElement& e) {
    const std::string text = e.getContents();
    if (!text.empty())
        l.receivedMatcherFeatures(text);
    return Next::Go;
}

Next Error(OrvoCommMatcherListener& l, const XMLElement&) {
    l.receivedMatcherError();
    return Next::Go;
}

Next LobbyIntroText(OrvoCommMatcherListener& l, const XMLElement& e) {
    const std::string text = e.getContents();
    if (!text.empty())
        l.receivedMatcherLobbyIntroText(text);
    return Next::Go;
}

Next HouseFee(OrvoCommMatcherListener& l, const XMLElement& e) {
    const std::string text = e.getContents();
    // Without this check an empty element would be converted as well, with 0 as the fallback, and
    // could reach the listener as a fee of 0.
    if (!text.empty())
        l.receivedMatcherHouseFee(FloatOf(text));
    return Next::Go;
}

// Acts on the socket class directly; the listener is not told of the warning.
Next HeartbeatWarning(OrvoCommMatcherListener&, const XMLElement&) {
    OrvoCommSingleSocket::TriggerHeartBeat();
    return Next::Go;
}

// Marks a name as known but without effect. The outcome is the same as for a name the table lacks.
Next Skip(OrvoCommMatcherListener&, const XMLElement&) {
    return Next::Go;
}

// --- elements with named children

Next IgnoreList(OrvoCommMatcherListener& l, const XMLElement& e) {
    // An element without any player child still makes the call, with an empty vector.
    l.receivedMatcherIgnoreList(TextsOf(e, "player"));
    return Next::Go;
}

Next GameOver(OrvoCommMatcherListener& l, const XMLElement& e) {
    // Reported as it is when no child names a known state. With several known ones the last wins,
    // because the loop runs on: state-ready-real followed by state-away reports
    // MATCHER_STATE_AWAY. Either way the listener gets one call.
    int state = MATCHER_STATE_NONE;
    Children children(e);
    for (const XMLElement* child : children) {
        const std::string name = child->getName();
        if (name == "state-playing")
            state = MATCHER_STATE_PLAYING;
        else if (name == "state-at-table")
            state = MATCHER_STATE_AT_TABLE;
        else if (name == "state-ready-real")
            state = MATCHER_STATE_READY_REAL;
        else if (name == "state-ready-virtual")
            state = MATCHER_STATE_READY_VIRTUAL;
        else if (name == "state-ready-both")
            state = MATCHER_STATE_READY_BOTH;
        else if (name == "state-away")
            state = MATCHER_STATE_AWAY;
    }
    l.receivedMatcherPlayerState(state);
    return Next::Go;
}

Next BuddyComment(OrvoCommMatcherListener& l, const XMLElement& e) {
    Fields f(e);
    l.receivedMatcherBuddyComment(f.Text("buddy"), f.Text("comment"));
    return Next::Go;
}

Next QmAds(OrvoCommMatcherListener& l, const XMLElement& e) {
    Fields f(e);
    // show-once is set by any non-empty text, whatever it says; an absent or empty child leaves it
    // off.
    l.receivedMatcherQmAds(f.Text("small-image"), f.Text("small-clickthru"), f.Text("large-image"),
                           f.Text("large-clickthru"), !f.Text("show-once").empty());
    return Next::Go;
}

Next Reconnect(OrvoCommMatcherListener& l, const XMLElement& e) {
    // The players come as repeated children, which Fields would reduce to the last one, so they
    // are collected in a pass of their own.
    const std::vector<std::string> players = TextsOf(e, "player");
    Fields f(e);
    // Presence alone decides, so an empty launch-game child counts. By contrast virtual-stakes
    // must hold exactly "true"; "TRUE" or "1" reads as false.
    const bool launch = f.Has("launch-game");
    l.receivedMatcherReconnect(players, f.Text("game"), f.Text("room"), f.Text("session-id"),
                               f.Text("options"), f.Text("virtual-stakes") == "true", f.Float("stakes"),
                               f.Float("maxstakes"), launch, f.Int("rating"), f.Float("balance"));
    return Next::Go;
}

Next GameList(OrvoCommMatcherListener& l, const XMLElement& e) {
    // Parallel lists: each game adds one entry to both, even when a field is missing, so that
    // index i means the same game in each.
    std::vector<std::string> names;
    std::vector<std::string> realMoney;
    Children children(e);
    for (const XMLElement* child : children) {
        if (child->getName() != "game")
            continue;
        Fields f(*child);
        names.push_back(f.Text("name"));
        realMoney.push_back(f.Text("real-money"));
    }
    // An element without games makes no call, unlike Awards, which reports an empty list too.
    if (!names.empty())
        l.receivedMatcherGameList(names, realMoney);
    return Next::Go;
}

Next Awards(OrvoCommMatcherListener& l, const XMLElement& e) {
    std::vector<MatcherAward> awards;
    Children children(e);
    for (const XMLElement* child : children) {
        if (child->getName() != "award")
            continue;
        // A missing field reads as 0, like every other missing number.
        Fields f(*child);
        MatcherAward award;
        award.type = f.Int("type");
        award.num = f.Int("num");
        award.value = f.Int("value");
        awards.push_back(award);
    }
    l.receivedMatcherAwards(awards);
    return Next::Go;
}

Next Profile(OrvoCommMatcherListener& l, const XMLElement& e) {
    Fields f(e);
    l.receivedMatcherProfile(f.Text("g"), f.Text("s"), f.Text("p"), f.Text("c"), f.Text("o"), f.Text("h"),
                             f.Text("fq"), f.Text("pm"));
    return Next::Go;
}

Next Stats(OrvoCommMatcherListener& l, const XMLElement& e) {
    Fields f(e);
    // Absent numbers arrive as 0 and an absent lg as empty text; the call carries no sign of what
    // was missing.
    l.receivedMatcherStats(f.Int("cr"), f.Int("ber"), f.Int("ngp"), f.Int("hs"), f.Int("tp"), f.Text("lg"));
    return Next::Go;
}

Next LoginResult(OrvoCommMatcherListener& l, const XMLElement& e) {
    Fields f(e);
    // Any text but exactly "true", and a missing result too, is treated as a failed login.
    if (f.Text("result") == "true") {
        const std::string player = f.Text("player");
        // The name is optional in the reply, and the listener has an overload for each case.
        if (player.empty())
            l.receivedMatcherLoginOk(f.Text("session-id"));
        else
            l.receivedMatcherLoginOk(f.Text("session-id"), player);
        return Next::Go;
    }
    std::string message = f.Text("message");
    if (message.empty())
        message = "Login failed.";
    l.receivedMatcherLoginFailed(message);
    // Skips the elements that follow in this message, but does not stop the parser: the next
    // message is read as usual, so a further login result can still arrive.
    return Next::Stop;
}

Next TableCreate(OrvoCommMatcherListener& l, const XMLElement& e) {
    Fields f(e);
    // The count comes from the server: never list more seats than the element could describe.
    const int announced = f.Int("slots");
    // Seats are children named "0", "1" and so on, so there cannot be more of them than children
    // in all. The bound is loose, as room, num and the other fields count too. The minimum is
    // taken before the cast, so the value fits an int.
    const int present = static_cast<int>(std::min<std::size_t>(f.Count(), MAX_TABLE_SLOTS));
    // With 12 children, an announced 1000 becomes 12, an announced 4 stays 4 and an announced -5
    // becomes 0. The lower bound matters for the reserve below, where a negative number would turn
    // into a huge size.
    const int slotCount = std::max(0, std::min(announced, present));
    if (slotCount != announced)
        Log::info("Table slot count out of range: ", announced);
    std::vector<std::string> slots;
    slots.reserve(static_cast<std::size_t>(slotCount));
    // A seat without a child gets an empty string instead of being left out, so the index in the
    // list stays the seat number.
    for (int i = 0; i < slotCount; ++i)
        slots.push_back(f.Text(std::to_string(i).c_str()));
    // The flags are read in two ways: virtual needs the exact text "true", while noguests and
    // inviteonly are set by any non-empty text. The count passed is the limited one and equals the
    // size of slots.
    l.receivedMatcherTableCreate(f.Text("room"), f.Int("num"), f.Text("virtual") == "true", f.Float("stakes"),
                                 f.Float("maxstakes"), f.Text("options"), !f.Text("noguests").empty(),
                                 !f.Text("inviteonly").empty(), slots, slotCount);
    return Next::Go;
}

// One element may carry several changes. They reach the listener in document order, so a create
// followed by a join arrives in that order; children with other names are passed over.
Next Table(OrvoCommMatcherListener& l, const XMLElement& e) {
    Children children(e);
    for (const XMLElement* child : children) {
        const std::string name = child->getName();
        if (name == "create") {
            // The answer is not used: a create does not end the loop, and the children after it
            // are still handled.
            TableCreate(l, *child);
        } else if (name == "newlist") {
            l.receviedMatcherTableNewList();
        } else if (name == "close") {
            Fields f(*child);
            l.receivedMatcherTableClosed(f.Text("table"));
        } else if (name == "join") {
            Fields f(*child);
            l.receivedMatcherTableJoin(f.Text("table"), f.Int("slot"), f.Text("name"));
        } else if (name == "leave") {
            Fields f(*child);
            l.receivedMatcherTableLeave(f.Text("table"), f.Int("slot"), f.Text("name"));
        } else if (name == "launch") {
            Fields f(*child);
            l.receivedMatcherTableLaunched(f.Text("table"));
        }
    }
    return Next::Go;
}

// The field names depend on the kind of child: create reads player and table, accept and reject
// read name and text, cancel reads room. Each branch therefore builds its own Fields.
Next Invite(OrvoCommMatcherListener& l, const XMLElement& e) {
    Children children(e);
    for (const XMLElement* child : children) {
        const std::string name = child->getName();
        if (name == "create") {
            Fields f(*child);
            l.receivedMatcherInvite(f.Text("player"), f.Text("table"));
        } else if (name == "accept") {
            Fields f(*child);
            l.receivedMatcherInviteAccept(f.Text("name"), f.Text("text"));
        } else if (name == "reject") {
            Fields f(*child);
            l.receivedMatcherInviteReject(f.Text("name"), f.Text("text"));
        } else if (name == "cancel") {
            Fields f(*child);
            l.receivedMatcherInviteCancel(f.Text("room"));
        }
    }
    return Next::Go;
}

Next Chat(OrvoCommMatcherListener& l, const XMLElement& e) {
    Fields f(e);
    // The text is under "text-chat" here, but under "msg" in Page and LobbyChat.
    l.receivedMatcherChat(f.Text("player"), f.Text("text-chat"));
    return Next::Go;
}

Next Page(OrvoCommMatcherListener& l, const XMLElement& e) {
    Fields f(e);
    l.receivedMatcherPage(f.Text("player"), f.Text("msg"));
    return Next::Go;
}

Next LobbyChat(OrvoCommMatcherListener& l, const XMLElement& e) {
    Fields f(e);
    l.receivedMatcherLobbyChat(f.Text("player"), f.Text("msg"));
    return Next::Go;
}

Next Found(OrvoCommMatcherListener& l, const XMLElement& e) {
    Fields f(e);
    l.receivedLobbyFound(f.Text("user"), f.Text("lobby"), f.Text("game"), f.Text("host"));
    return Next::Go;
}

// A sign-on and a sign-off in the same element give two calls in document order, so the later one
// decides how the listener ends up.
Next BuddyChange(OrvoCommMatcherListener& l, const XMLElement& e) {
    Children children(e);
    for (const XMLElement* child : children) {
        const std::string name = child->getName();
        if (name == "sign-on") {
            Fields f(*child);
            l.receivedMatcherBuddySignOn(f.Text("player"), f.Text("lobby"));
        } else if (name == "sign-off") {
            Fields f(*child);
            l.receivedMatcherBuddySignOff(f.Text("player"));
        }
    }
    return Next::Go;
}

Next Lobby(OrvoCommMatcherListener& l, const XMLElement& e) {
    Children children(e);
    for (const XMLElement* child : children) {
        const std::string name = child->getName();
        // Handled before Fields is built because this entry carries its value as its own text, not
        // in named children.
        if (name == "remove") {
            l.receivedMatcherLobbyRemove(child->getContents());
            continue;
        }
        Fields f(*child);
        // The entry's element name is itself the state: an "away" element gives
        // MATCHER_STATE_AWAY. Numbers that are absent go out as 0.
        l.receivedMatcherLobbyAdd(f.Text("player"), LobbyEntryState(name), f.Int("team"), f.Int("points"),
                                  f.Int("rating"), f.Int("score"));
    }
    return Next::Go;
}

Next Balances(OrvoCommMatcherListener& l, const XMLElement& e) {
    Fields f(e);
    // The first two are read as fractions, the third as a whole number.
    l.receivedMatcherBalances(f.Float("real"), f.Float("virtual"), f.Int("free"));
    return Next::Go;
}

Next PlaybuckBonuses(OrvoCommMatcherListener& l, const XMLElement& e) {
    Fields f(e);
    // All eight numbers go out in one call, an absent one as 0, so the listener cannot see that a
    // value was left out.
    l.receivedMatcherPlaybuckBonuses(f.Float("ef"), f.Float("mp"), f.Float("mpgm"), f.Float("mpr"),
                                     f.Float("mprgm"), f.Float("mprl"), f.Float("mprgml"), f.Float("gmfee"));
    return Next::Go;
}

Next LoadProgress(OrvoCommMatcherListener& l, const XMLElement& e) {
    Fields f(e);
    // The percentage goes on as read; no range is applied here, so a listener must not count on 0
    // to 100.
    l.receivedLoadProgress(f.Text("player"), f.Int("percent"), f.Text("message"));
    return Next::Go;
}

// The handler of each child of a c2m message; other names are skipped.
const std::unordered_map<std::string, Handler>& Handlers() {
    // Built on the first call and shared by all later ones; C++ makes other threads wait while one
    // builds it. Names must match exactly, case included. A new element needs a handler above and
    // an entry here, or it is dropped without a log line.
    static const std::unordered_map<std::string, Handler> handlers = {
        {"ignore", IgnoreList},
        {"ignored-by", IgnoredBy},
        {"not-online", NotOnline},
        {"no-player", NoPlayer},
        {"player-away", PlayerAway},
        {"norealmoney", NoRealMoney},
        {"buddy-max", BuddiesMaxed},
        {"ignore-max", IgnoresMaxed},
        {"game-over", GameOver},
        {"bc", BuddyComment},
        {"disconnect", Disconnect},
        {"qm-ads", QmAds},
        {"reconnect", Reconnect},
        {"game-list", GameList},
        {"options-list", Skip},
        {"lobbygame", LobbyGame},
        {"awards", Awards},
        {"profile", Profile},
        {"stats", Stats},
        {"login-result", LoginResult},
        {"server-down", ServerDown},
        {"away-too-long", AwayTooLong},
        {"invite", Invite},
        {"table", Table},
        {"createtablefail", CreateTableFail},
        {"jointablefail", JoinTableFail},
        {"chat-msg", Chat},
        {"page-msg", Page},
        {"lobbychat", LobbyChat},
        {"found", Found},
        {"buddy-change", BuddyChange},
        {"lobby", Lobby},
        {"balances", Balances},
        {"system-msg", SystemMessage},
        {"features", Features},
        {"error", Error},
        {"lit", LobbyIntroText},
        {"fee", HouseFee},
        {"pb", PlaybuckBonuses},
        {"progress", LoadProgress},
        {"heartbeat-warning", HeartbeatWarning},
    };
    return handlers;
}

} // namespace

MatcherMessageParser::MatcherMessageParser() = default;

MatcherMessageParser::~MatcherMessageParser() = default;

// Stores the pointer without taking ownership, so the listener must outlive its use by
// parseMessage. Null is accepted and makes later messages with markup be dropped with a log line.
// A stopped parser stays stopped: setting a new listener does not clear _stopped.
void MatcherMessageParser::Initialize(OrvoCommMatcherListener* listener) {
    _listener = listener;
}

// Returns false just when a handler ends the message, that is after a failed login or a
// disconnect. True does not mean that anything was understood: text without markup, an unknown
// root, a missing listener and calls after a disconnect return it too.
bool MatcherMessageParser::parseMessage(const std::string& message) {
    if (_stopped)
        return true;
    // Text without this character cannot hold an element, so a blank line, for one, is spared the
    // XML parse and the listener check.
    if (message.find('<') == std::string::npos)
        return true;
    if (_listener == nullptr) {
        Log::error("Lobby message dropped: no listener");
        return true;
    }

    XMLElement root;
    root.parseString(message);
    const std::string name = root.getName();
    if (name == "orid") {
        _listener->receivedMatcherId(root.getContents());
        return true;
    }
    if (name != "c2m")
        return true;

    const auto& handlers = Handlers();
    // Declared after root, so the child wrappers are freed before the tree they came from, also on
    // an early return or a throw.
    Children children(root);
    for (const XMLElement* child : children) {
        const auto found = handlers.find(child->getName());
        if (found == handlers.end())
            continue;
        // Set before the call, so that a listener that throws still finds the parser stopped.
        if (found->second == Disconnect)
            _stopped = true;
        // The listener runs inside this loop. It must not destroy the parser from a callback,
        // because the next child still needs _listener and a lasting stop writes _stopped after
        // the call.
        switch (found->second(*_listener, *child)) {
        case Next::Go:
            break;
        case Next::Stop:
            return false;
        case Next::StopForGood:
            // Already set for Disconnect; this covers any other handler that answers StopForGood.
            _stopped = true;
            return false;
        }
    }
    return true;
}
