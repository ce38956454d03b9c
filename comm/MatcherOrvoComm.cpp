/*
 * Turns lobby requests into XML text for one socket connection, and pumps that connection for
 * incoming messages. A request builds its complete m2c element in memory and passes it to send,
 * the one place here that writes to the connection. Incoming data runs the other way:
 * receiveMessages lets the reader take in a line, then has the connection drain the parser, which
 * calls the listener. The connection pointer is the shared state: once it is null, sending and
 * pumping do nothing. The ORID kept in the connection links the server's identifier to the later
 * password sign-in.
 */
#include "comm/MatcherOrvoComm.h"

#include "comm/Date.h"
#include "comm/MD5.h"
#include "comm/OrvoCommMatcherListener.h"
#include "framework/core/Clock.h"

#include <sstream>

namespace {

// Names, ids and rooms may come from other players: keep them from forming elements.
std::string Escape(const std::string &text) {
    std::string out;
    // Sized for text without special characters; each replacement makes the result longer, so the
    // string may still grow.
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        // Each input character is looked at once, so the ampersand that starts a replacement is
        // not escaped again. Text that arrives already escaped is escaped a second time, so pass
        // raw text only.
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        // Quotes pass unchanged, which is enough because the escaped values here go between tags
        // and not into attributes.
        default:
            out += c;
        }
    }
    return out;
}

// Default stream formatting keeps six significant digits and drops trailing zeros: 2.50 becomes
// 2.5 and 10.0 becomes 10.
std::string Number(float value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// The kind becomes the element name and is not escaped, so it must be a plain literal such as the
// accept and reject of the two callers. The room is escaped here, but the text is inserted as
// given.
std::string InviteAnswer(const char *kind, const std::string &room, const std::string &text) {
    std::string message = std::string("<m2c><invite><") + kind + "><room>" + Escape(room) + "</room>";
    // An empty text leaves the whole text-chat element out instead of sending an empty one.
    if (!text.empty())
        message += "<text-chat>" + text + "</text-chat>";
    return message + "</" + kind + "></invite></m2c>";
}

} // namespace

MatcherOrvoComm::MatcherOrvoComm(const std::string &url, OrvoCommMatcherListener *listener,
                                 const std::string & /*transport*/)
    : _comm(new OrvoCommSingleSocket(this)) {
    // The parser needs its listener, and the connection its builder and parser, before connecting,
    // because messages can arrive as soon as the connection is up.
    _parser.Initialize(listener);
    _comm->init(0, this, &_parser);
    // A throw leaves through here; the members, the connection included, go with it.
    _comm->connectToServer(url);
}

// The connection is released here while the reader and parser still exist, since it holds a
// pointer to the parser and to this object. After killWithExtremePrejudice the pointer is already
// null and nothing is closed twice.
MatcherOrvoComm::~MatcherOrvoComm() {
    if (_comm) {
        _comm->close();
        _comm.reset();
    }
}

// The requests below write this same frame out themselves, so a change of prefix or suffix must be
// made in them too.
std::string MatcherOrvoComm::getMessagePrefix() {
    return "<m2c>";
}
std::string MatcherOrvoComm::getMessageSuffix() {
    return "</m2c>";
}
std::string MatcherOrvoComm::getHeartbeatMessage() {
    return "<m2c><heartbeat/></m2c>";
}

void MatcherOrvoComm::killWithExtremePrejudice() {
    if (!_comm)
        return;
    _comm->killWithExtremePrejudice();
    // The null pointer is what turns later sends and pumping into no-ops.
    _comm.reset();
}

void MatcherOrvoComm::receiveMessages() {
    if (!_comm)
        return;
    // Reading comes before parsing, so a line queued by this read can reach the listener in the
    // same frame.
    _reader.Receive();
    _comm->ParseMessages();
}

// Also false once the connection has been deleted, so a deliberate kill is not reported as an
// unexpected loss.
bool MatcherOrvoComm::isDisconnectedUnexpectedly() {
    return _comm && _comm->isDisconnectedUnexpectedly();
}

// Call this with the identifier from receivedMatcherId before matcherLoginWithPassword, which
// reads it back for the hash and the passid.
void MatcherOrvoComm::SetORID(const std::string &orid) {
    if (_comm)
        _comm->SetORID(orid);
}

std::string MatcherOrvoComm::prefixLetter() {
    return "m";
}

// Expects a complete message, frame included; nothing is added or escaped at this point.
void MatcherOrvoComm::send(const std::string &text) {
    if (_comm)
        _comm->send(text);
}

void MatcherOrvoComm::matcherGetGames() {
    send("<m2c><get-games/></m2c>");
}

void MatcherOrvoComm::matcherGetGamesAndOptions(const Date &since) {
    send("<m2c><get-games>" + since.toServerString() + "</get-games></m2c>");
}

// The last-update element is still sent, filled from a default-constructed Date.
void MatcherOrvoComm::matcherGetOptions(const std::string &game) {
    matcherGetOptions(game, Date());
}

void MatcherOrvoComm::matcherGetOptions(const std::string &game, const Date &since) {
    send("<m2c><get-options><game>" + Escape(game) + "</game><last-update>" + since.toServerString() +
         "</last-update></get-options></m2c>");
}

void MatcherOrvoComm::matcherFavoriteSearch(const std::string &text) {
    send("<m2c><find>" + text + "</find></m2c>");
}

void MatcherOrvoComm::matcherGetBalances() {
    send("<m2c><get-balances/></m2c>");
}

void MatcherOrvoComm::matcherRejectReconnect() {
    send("<m2c><reject-reconnect/></m2c>");
}

void MatcherOrvoComm::matcherLobbyGame(const std::string &payload) {
    send("<m2c><lobbygame>" + payload + "</lobbygame></m2c>");
}

void MatcherOrvoComm::matcherGetAwards(const std::string &player) {
    send("<m2c><get-awards>" + Escape(player) + "</get-awards></m2c>");
}

void MatcherOrvoComm::matcherGetProfile(const std::string &player) {
    send("<m2c><get-profile>" + Escape(player) + "</get-profile></m2c>");
}

void MatcherOrvoComm::matcherGetStats(const std::string &player) {
    send("<m2c><get-stats>" + Escape(player) + "</get-stats></m2c>");
}

// The password is sent as given apart from escaping, so the caller must pass the hash together
// with the passid it was made with; matcherLoginWithPassword does both.
void MatcherOrvoComm::matcherLoginWithEncryptedPassword(const std::string &player,
                                                        const std::string &licensee,
                                                        const std::string &password,
                                                        const std::string &passid, const std::string &lobby,
                                                        const std::string &game, int team) {
    // The game goes before the lobby, whatever the argument order.
    std::string message = "<m2c><login><player>" + Escape(player) + "</player><licensee>" + Escape(licensee) +
                          "</licensee><password>" + Escape(password) + "</password><passid>" + Escape(passid) +
                          "</passid><game>" + Escape(game) + "</game><lobby>" + Escape(lobby) +
                          "</lobby><matcher>lite</matcher>";
    // Just -1 suppresses the element; team 0 is a real value and is sent.
    if (team != -1)
        message += "<team>" + std::to_string(team) + "</team>";
    // The build data goes inside the login element unescaped, so it has to be well-formed XML
    // already.
    if (_comm)
        message += _comm->getBuildData();
    send(message + "</login></m2c>");
}

void MatcherOrvoComm::matcherLoginWithPassword(const std::string &player, const std::string &licensee,
                                               const std::string &password, const std::string &lobby,
                                               const std::string &game, int team) {
    // Read once, so that the hash and the passid come from the same value. With ORID 17 and
    // password abc, the digest is taken over 17abc and the passid is 17. The fallback -1 equals
    // the connection's initial ORID.
    const std::string orid = _comm ? _comm->GetORID() : std::string("-1");
    matcherLoginWithEncryptedPassword(player, licensee, MD5::hexDigest(orid + password), orid, lobby, game,
                                      team);
}

// Leaves the kind of stakes open: choice 2 searches real and virtual tables alike.
void MatcherOrvoComm::matcherFindBy(const std::string &game, float minimum, float maximum) {
    matcherFindBy(std::vector<std::string>{game}, minimum, maximum, 2);
}

void MatcherOrvoComm::matcherFindBy(const std::vector<std::string> &games, float minimum, float maximum) {
    matcherFindBy(games, minimum, maximum, 2);
}

void MatcherOrvoComm::matcherFindBy(const std::vector<std::string> &games, float minimum, float maximum,
                                    int choice) {
    std::string message = "<m2c><find-by>";
    // One element per game, in the order given; an empty list sends a search with no game element.
    for (const std::string &game : games)
        message += "<game>" + Escape(game) + "</game>";
    // The word answers whether the stakes are virtual, which is why real money maps to false.
    // Values such as 0 or 3 fall through to true.
    const char *stakes = choice == 1 ? "false" : choice == 2 ? "both" : "true";
    message += std::string("<isVirtual-stakes>") + stakes + "</isVirtual-stakes><stakes-range><min>" +
               Number(minimum) + "</min><max>" + Number(maximum) + "</max></stakes-range></find-by></m2c>";
    send(message);
}

void MatcherOrvoComm::matcherBuddyRemove(const std::string &name) {
    send("<m2c><buddy><remove>" + Escape(name) + "</remove></buddy></m2c>");
}

void MatcherOrvoComm::matcherBuddyAdd(const std::string &name, const std::string &comment) {
    std::string message = "<m2c><buddy><add><name>" + Escape(name) + "</name>";
    // The name is escaped above, but the comment is not, and an empty one is omitted.
    if (!comment.empty())
        message += "<comment>" + comment + "</comment>";
    send(message + "</add></buddy></m2c>");
}

// The state is compared as a whole number, not as bit flags: playing and away combined, 4 + 8 =
// 12, matches no case and is sent as ready.
void MatcherOrvoComm::matcherState(int state) {
    switch (state) {
    case MATCHER_STATE_PLAYING:
        send("<m2c><state-playing/></m2c>");
        break;
    case MATCHER_STATE_AWAY:
        send("<m2c><state-away/></m2c>");
        break;
    case MATCHER_STATE_AT_TABLE:
        send("<m2c><state-at-table/></m2c>");
        break;
    // The three ready states, 1, 2 and 16, and state 0 share this message, so the virtual or real
    // distinction is not sent.
    default:
        send("<m2c><state-ready-both/></m2c>");
    }
}

// Additions are written before removals, and a name in both lists appears in both. Two empty lists
// still send an empty ignore element.
void MatcherOrvoComm::matcherIgnore(const std::vector<std::string> &add,
                                    const std::vector<std::string> &remove) {
    std::string message = "<m2c><ignore>";
    for (const std::string &name : add)
        message += "<add>" + Escape(name) + "</add>";
    for (const std::string &name : remove)
        message += "<remove>" + Escape(name) + "</remove>";
    send(message + "</ignore></m2c>");
}

void MatcherOrvoComm::matcherCreateTable(const std::string &room, bool isVirtual, float stakes,
                                         float maxStakes, const std::string &options, bool noGuests,
                                         bool inviteOnly, int players) {
    std::string message = "<m2c><table><create><room>" + Escape(room) + "</room>";
    // The next two flags are expressed by the presence of an empty element, while isVirtual below
    // is written in both cases as 1 or 0.
    if (noGuests)
        message += "<noguests/>";
    if (inviteOnly)
        message += "<inviteonly/>";
    message += std::string("<isVirtual>") + (isVirtual ? "1" : "0") + "</isVirtual><stakes>" +
               Number(stakes) + "</stakes><maxstakes>" + Number(maxStakes) + "</maxstakes><options>" +
               options + "</options>";
    // The player count is sent for tables of more than two: 4 gives a nump of 4, while 2 or less
    // sends none.
    if (players > 2)
        message += "<nump>" + std::to_string(players) + "</nump>";
    send(message + "</create></table></m2c>");
}

// The slot is written without a range check, so the caller must pass a seat that exists at the
// table.
void MatcherOrvoComm::matcherJoinTable(const std::string &room, int slot) {
    send("<m2c><table><join><room>" + Escape(room) + "</room><slot>" + std::to_string(slot) +
         "</slot></join></table></m2c>");
}

void MatcherOrvoComm::matcherLeaveTable() {
    send("<m2c><table><leave/></table></m2c>");
}

void MatcherOrvoComm::matcherInviteToTable(const std::string &name, const std::string &table) {
    send("<m2c><invite><create><name>" + Escape(name) + "</name><table>" + Escape(table) +
         "</table></create></invite></m2c>");
}

// Accepting and rejecting share InviteAnswer and differ just in the element name.
void MatcherOrvoComm::matcherAcceptInvite(const std::string &room, const std::string &text) {
    send(InviteAnswer("accept", room, text));
}

void MatcherOrvoComm::matcherRejectInvite(const std::string &room, const std::string &text) {
    send(InviteAnswer("reject", room, text));
}

void MatcherOrvoComm::matcherCancelInvite(const std::string &room, const std::string &player) {
    send("<m2c><invite><cancel><room>" + Escape(room) + "</room><player>" + Escape(player) +
         "</player></cancel></invite></m2c>");
}

// Only the player name is escaped; a less-than sign in the text would be read as the start of an
// element.
void MatcherOrvoComm::matcherChat(const std::string &player, const std::string &text) {
    send("<m2c><chat-msg><player>" + Escape(player) + "</player><text-chat>" + text +
         "</text-chat></chat-msg></m2c>");
}

void MatcherOrvoComm::matcherPage(const std::string &player, const std::string &message) {
    send("<m2c><page><player>" + Escape(player) + "</player><msg>" + message + "</msg></page></m2c>");
}

void MatcherOrvoComm::sendGameWindowClosed(const std::string &text) {
    send("<m2c><gamewinclosed>" + text + "</gamewinclosed></m2c>");
}

void MatcherOrvoComm::sendLobbyChat(const std::string &message) {
    send("<m2c><lobbychat>" + message + "</lobbychat></m2c>");
}

void MatcherOrvoComm::matcherLogout() {
    send("<m2c><logout/></m2c>");
    // Blocks the calling thread even when there was no connection to send on.
    fw::Delay(50);
}
