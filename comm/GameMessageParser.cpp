/*
 * Translates each child element of a c2g message into one notification, in document order.
 * parseMessage builds the element tree and hands the children to processElement, which picks the
 * branch by name, reads the values from sub-elements or from the element's own contents, and calls
 * the listener. A typed listener gets a method call with converted numbers; a simple listener gets
 * a map of texts whose "type" entry tells the kind. The two are alternatives: the simple one is
 * called only while no typed one is set.
 */
#include "comm/GameMessageParser.h"

#include "comm/OrvoCommGameListener.h"
#include "comm/OrvoCommSimpleGameListener.h"
#include "comm/OrvoCommSingleSocket.h"
#include "comm/StringHelpers.h"
#include "comm/XMLElement.h"

#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

namespace {

using TextMap = std::map<std::string, std::string>;

StringMap ChildMap(const XMLElement& element) {
    StringMap map;
    ChildrenToMap(element, map);
    return map;
}

// Gives 12.5 as "12.5", where std::to_string would give "12.500000"; a large value such as 1234567
// comes out as "1.23457e+06".
std::string FloatText(float value) {
    std::ostringstream text; // default precision: 6 significant digits
    text << value;
    return text.str();
}

} // namespace

// Each constructor sets one listener and leaves the other null, which is what later decides the
// form of the notifications.
GameMessageParser::GameMessageParser(OrvoCommGameListener* listener) : _listener(listener) {}

GameMessageParser::GameMessageParser(OrvoCommSimpleGameListener* listener) : _simpleListener(listener) {}

GameMessageParser::~GameMessageParser() = default;

// Only the pointer is cleared; the listener itself is not deleted here. Elements known to the
// parser are still recognised afterwards, so processElement keeps returning true for them.
void GameMessageParser::killWithExtremePrejudice() {
    _listener = nullptr;
}

bool GameMessageParser::IAmGameThread() {
    return true;
}

bool GameMessageParser::parseMessage(const std::string& message) {
    // A text without any '<' cannot hold an element, so it is dropped before the XML parser sees
    // it.
    if (message.empty() || message.find('<') == std::string::npos)
        return true;
    XMLElement root;
    root.parseString(message);
    // c2m and every other root carry nothing for this parser.
    if (root.getName() != "c2g")
        return true;
    // The wrappers go even when a listener throws (a send from a callback can).
    struct Children {
        const XMLElement& root;
        std::vector<XMLElement*> list;
        ~Children() { root.deleteChildren(list); }
    } children{root, {}};
    // The guard is declared after root and therefore destroyed before it, so the wrappers are
    // deleted while root still exists.
    root.enumerateChildren(children.list);
    // The result is ignored on purpose of the loop's rule that one unknown child does not keep its
    // siblings from being handled.
    for (XMLElement* child : children.list)
        processElement(*child, child->getName());
    return true;
}

bool GameMessageParser::processElement(XMLElement& element, const std::string& name) {
    // The pointer is read once per element. If a callback detaches the typed listener, the rest of
    // this element still counts as typed, and the change takes effect with the next child.
    OrvoCommGameListener* const typed = _listener;
    // Calls the simple listener, when it is the one to call.
    auto simple = [this, typed](TextMap message) {
        if (typed == nullptr && _simpleListener != nullptr)
            _simpleListener->receivedGameMessage(std::move(message));
    };

    // A move. The checksum and the special text are both optional, and the four typed overloads
    // cover the combinations.
    if (name == "valid") {
        StringMap map = ChildMap(element);
        const std::string player = map.LookupValue("player");
        const std::string move = map.LookupValue("move");
        // time and num are not used.
        const std::string sumText = map.LookupValue("sum");
        const int sum = ToInt(sumText.c_str(), -1);
        const std::string special = map.LookupValue("sp");
        // -1 doubles as the mark for no checksum, so a checksum of -1 is handled as if none had
        // been sent.
        const bool hasSum = sum != -1;
        const bool hasSpecial = !special.empty();
        if (typed != nullptr) {
            if (hasSum && hasSpecial)
                typed->receivedGameMove(player, move, sum, special);
            else if (hasSum)
                typed->receivedGameMove(player, move, sum);
            else if (hasSpecial)
                typed->receivedGameMove(player, move, special);
            else
                typed->receivedGameMove(player, move);
        }
        TextMap out{{"type", "move"}, {"player", player}};
        // Only the first bar splits: "bet|20|x" gives movetype "bet" and movepayload "20|x".
        // Without a bar the whole text goes under "move" instead, so a receiver has to check which
        // keys are present.
        const std::size_t bar = move.find('|');
        if (bar != std::string::npos) {
            out["movetype"] = move.substr(0, bar);
            out["movepayload"] = move.substr(bar + 1);
        } else {
            out["move"] = move;
        }
        if (hasSum)
            out["checksum"] = std::to_string(sum);
        if (hasSpecial)
            out["special"] = special;
        simple(std::move(out));
    } else if (name == "begin-result") {
        StringMap map = ChildMap(element);
        // Only the exact text "true" counts as success; "TRUE" or "1" is a failure.
        const bool result = map.LookupValue("result") == "true";
        const std::string message = map.LookupValue("message");
        // time is not used.
        const int percent = ToInt(map.LookupValue("percent").c_str(), -4);
        if (typed != nullptr)
            typed->receivedGameBeginResult(result, message);
        // The percent reaches the simple listener alone and is always in the map, with -4 as the
        // fallback, while the message key is left out when empty.
        TextMap out{{"type", "beginresult"}, {"result", result ? "1" : "0"}};
        if (!message.empty())
            out["message"] = message;
        out["percent"] = std::to_string(percent);
        simple(std::move(out));
    } else if (name == "disconnect") {
        if (typed != nullptr)
            typed->receivedGameDisconnect();
        simple({{"type", "disconnect"}});
    } else if (name == "heartbeat-warning") {
        // Answered through a static call without a listener, so it still works after the listener
        // has been detached.
        OrvoCommSingleSocket::TriggerHeartBeat();
    } else if (name == "shutdown") {
        if (typed != nullptr)
            typed->receivedGameShutdown();
        simple({{"type", "shutdown"}});
    } else if (name == "ready") {
        StringMap map = ChildMap(element);
        const std::string player = map.LookupValue("player");
        // Here the simple listener gets the converted number, so a slot that falls back shows as
        // "-1" in its map, unlike in "entered", which passes the text on as it came.
        const int slot = ToInt(map.LookupValue("slot").c_str(), -1);
        if (typed != nullptr)
            typed->receivedGamePlayerReady(player, slot);
        simple({{"type", "player-ready"}, {"player", player}, {"slot", std::to_string(slot)}});
    } else if (name == "progress") {
        StringMap map = ChildMap(element);
        const std::string player = map.LookupValue("player");
        const int percent = ToInt(map.LookupValue("percent").c_str(), 0);
        if (typed != nullptr)
            typed->receivedGameProgress(player, percent);
        simple({{"type", "progress"}, {"player", player}, {"percentage", std::to_string(percent)}});
    } else if (name == "system-msg") {
        const std::string message = element.getContents();
        // An empty text is dropped for both kinds of listener, yet the element still counts as
        // known.
        if (!message.empty()) {
            if (typed != nullptr)
                typed->receivedGameSystemMessage(message);
            simple({{"type", "systemmessage"}, {"message", message}});
        }
    } else if (name == "started") {
        StringMap map = ChildMap(element);
        // time, tourn-id and entry-num are not used.
        const int rating = ToInt(map.LookupValue("rating").c_str(), 0);
        // Rating and balance go into the map only; the typed call carries no values.
        const float balance = ToFloat(map.LookupValue("balance").c_str(), 0.0f);
        if (typed != nullptr)
            typed->receivedGameStarted();
        simple({{"type", "started"}, {"rating", std::to_string(rating)}, {"balance", FloatText(balance)}});
    } else if (name == "time-synch" || name == "hist" || name == "gethist" || name == "resend") {
        // Known, and nothing to tell the listener.
    } else if (name == "not-started") {
        // The reason is the element's own contents, not a sub-element.
        const std::string reason = element.getContents();
        if (typed != nullptr)
            typed->receivedGameNotStarted(reason);
        simple({{"type", "gamenotstarted"}, {"reason", reason}});
    } else if (name == "players") {
        // Document order matters: a max that comes after the slots does not limit them.
        int max = 2;
        // Keyed by position, so the players come out in the order of their positions whatever
        // their order in the message.
        std::map<int, std::string> players;
        std::vector<XMLElement*> children;
        element.enumerateChildren(children);
        for (const XMLElement* child : children) {
            const std::string childName = child->getName();
            if (childName == "max") {
                max = ToInt(child->getContents().c_str(), 2);
            } else if (childName == "slot") {
                StringMap map = ChildMap(*child);
                const std::string player = map.LookupValue("player");
                const int position = ToInt(map.LookupValue("position").c_str(), -1);
                // With no max read so far, position 1 is kept and 2 is dropped; after a max of 4,
                // position 3 is kept and 4 is dropped. -1 marks a slot without a usable position.
                if (position != -1 && position < max)
                    players.emplace(position, player); // a taken position keeps its first player
            }
        }
        // Deleted before the listener is called, so an exception from the callback cannot leave
        // the wrappers behind.
        element.deleteChildren(children);
        if (typed != nullptr) {
            typed->receivedGamePlayers(players);
        } else {
            // Each name is followed by a comma, the last one too: "ann,bob,". Positions are not
            // part of the text, so a gap between two players cannot be seen from it.
            std::string names;
            for (const auto& entry : players)
                names += entry.second + ",";
            simple({{"type", "playerlist"}, {"names", names}});
        }
    } else if (name == "illegal-move") {
        if (typed != nullptr)
            typed->receivedGameIllegalMove();
        simple({{"type", "illegalmove"}});
    } else if (name == "timeout") {
        StringMap map = ChildMap(element);
        // The texts are kept next to the numbers because the simple listener gets them
        // unconverted: a missing player-num is -1 for the typed listener but not replaced in the
        // map.
        const std::string playerNumText = map.LookupValue("player-num");
        const std::string timeText = map.LookupValue("time");
        const std::string sumText = map.LookupValue("sum");
        const std::string special = map.LookupValue("sp");
        const int playerNum = ToInt(playerNumText.c_str(), -1);
        const int time = ToInt(timeText.c_str(), 0);
        const int sum = ToInt(sumText.c_str(), -1);
        // Unlike a move, a timeout has no overload without a checksum, so a fallback of -1 is
        // passed on to the listener.
        if (typed != nullptr) {
            if (!special.empty())
                typed->receivedGameTimeout(playerNum, time, sum, special);
            else
                typed->receivedGameTimeout(playerNum, time, sum);
        }
        TextMap out{
            {"type", "timeout"}, {"player-num", playerNumText}, {"time", timeText}, {"checksum", sumText}};
        if (!special.empty())
            out["special"] = special;
        simple(std::move(out));
    } else if (name == "over") {
        StringMap map = ChildMap(element);
        const std::string text = map.LookupValue("text");
        const std::string winnerText = map.LookupValue("winner");
        const std::string winningsText = map.LookupValue("winnings");
        const std::string potText = map.LookupValue("pot");
        const std::string ratText = map.LookupValue("rat");
        // -1 means that no winner is known, and it selects the short form of the notification
        // further down.
        const int winner = winnerText.empty() ? -1 : ToInt(winnerText.c_str(), -1);
        const float winnings = winningsText.empty() ? 0.0f : ToFloat(winningsText.c_str(), 0.0f);
        const float pot = potText.empty() ? 0.0f : ToFloat(potText.c_str(), 0.0f);
        // The fallback of 1500 reaches only a typed listener, and only together with a winner; the
        // map carries the rating text as it was sent.
        const int rating = ToInt(ratText.c_str(), 1500);
        if (typed != nullptr) {
            if (winner == -1)
                typed->receivedGameOver(text);
            else
                typed->receivedGameOver(winner, winnings, pot, text, rating);
        }
        TextMap out{{"type", "over"}, {"newrating", ratText}};
        if (!text.empty())
            out["text"] = text;
        // Tests the converted number, not the text: a winner that yields -1 leaves out winnings
        // and pot as well.
        if (winner != -1) {
            out["winner"] = winnerText;
            out["winnings"] = winningsText;
            out["pot"] = potText;
        }
        simple(std::move(out));
    } else if (name == "chat-msg") {
        StringMap map = ChildMap(element);
        const std::string player = map.LookupValue("player");
        const std::string chat = map.LookupValue("chat");
        if (typed != nullptr)
            typed->receivedGameChat(player, chat);
        simple({{"type", "chat"}, {"player", player}, {"text", chat}});
    } else if (name == "entered") {
        StringMap map = ChildMap(element);
        const std::string player = map.LookupValue("player");
        // The typed listener gets the number, with -1 as the fallback, and the simple one the
        // original text.
        const std::string slotText = map.LookupValue("slot");
        const int slot = ToInt(slotText.c_str(), -1);
        if (typed != nullptr)
            typed->receivedGamePlayerEntered(player, slot);
        simple({{"type", "playerentered"}, {"player", player}, {"slot", slotText}});
    } else if (name == "left") {
        const std::string player = element.getContents();
        if (typed != nullptr)
            typed->receivedGamePlayerLeft(player);
        simple({{"type", "playerleft"}, {"player", player}});
    } else if (name == "disconnected") {
        StringMap map = ChildMap(element);
        const std::string player = map.LookupValue("player");
        const std::string timeoutText = map.LookupValue("timeout");
        // atoi gives 0 for an empty or non-numeric text, so the typed listener cannot tell a
        // missing timeout from one of 0.
        const int timeout = std::atoi(timeoutText.c_str());
        if (typed != nullptr)
            typed->receivedGamePlayerDisconnected(player, timeout);
        simple({{"type", "playerdisconnected"}, {"player", player}, {"timeout", timeoutText}});
    } else if (name == "full-state") {
        const std::string state = element.getContents();
        if (typed != nullptr)
            typed->receivedGameFullState(state);
        simple({{"type", "fullstate"}, {"state", state}});
    } else if (name == "balances") {
        StringMap map = ChildMap(element);
        // A non-empty virtual balance wins over a real one: with virtual "250" and real "10" the
        // listener hears 250 and true. The real amount is looked up only when the virtual one is
        // empty.
        std::string funds = map.LookupValue("virtual");
        const bool isVirtual = !funds.empty();
        if (!isVirtual)
            funds = map.LookupValue("real");
        if (typed != nullptr)
            typed->receivedGameBalance(ToFloat(funds.c_str(), 0.0f), isVirtual);
        simple({{"type", "balance"}, {"funds", funds}, {"virtual", isVirtual ? "1" : "0"}});
    } else if (name == "error") {
        if (typed != nullptr)
            typed->receivedGameError();
        simple({{"type", "error"}});
    } else {
        // Reached only for names no branch knows; elements that are known but ignored return true.
        return false;
    }
    return true;
}
