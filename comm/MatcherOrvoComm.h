#pragma once
// The lobby client of one room: opens the lobby connection when built, turns each request
// into one m2c message, and pumps the connection once per frame, delivering every server
// event to the listener.

#include "comm/MatcherMessageParser.h"
#include "comm/MessageBuilder.h"
#include "comm/OrvoCommSingleSocket.h"
#include "comm/OrvoInputSingleSocket.h"

#include <memory>
#include <string>
#include <vector>

class Date;
class OrvoCommMatcherListener;

// Requests are sent at once on the calling thread and dropped without notice when the
// connection is not connected; a failed send throws WirloException code 1. Names, ids,
// rooms and the licensee are XML-escaped; free texts (chat, comments, the lobbygame payload,
// options) go as given, the caller escapes them.
class MatcherOrvoComm : public MessageBuilder {
public:
    // Connects to the URL (host[:port][/path], "http://" allowed). Throws WirloException
    // code 1 when the host cannot be resolved or reached. An empty URL makes no connection,
    // and pumping such a client does nothing. The listener is not owned and must outlive
    // this object. The transport name is not used.
    MatcherOrvoComm(const std::string &url, OrvoCommMatcherListener *listener, const std::string &transport);
    ~MatcherOrvoComm() override;
    MatcherOrvoComm(const MatcherOrvoComm &) = delete;
    MatcherOrvoComm &operator=(const MatcherOrvoComm &) = delete;

    std::string getMessagePrefix() override;
    std::string getMessageSuffix() override;
    std::string getHeartbeatMessage() override;

    // Deletes the connection at once; afterwards the object may only be destroyed.
    void killWithExtremePrejudice();
    // Once per frame: reads at most one server line (never waits for one), sends a heartbeat
    // when due, and calls the listener for the queued messages. Throws WirloException code 4
    // when the connection failed; the caller then deletes this object.
    void receiveMessages();
    bool isDisconnectedUnexpectedly();
    void SetORID(const std::string &orid);
    std::string prefixLetter();

    void matcherGetGames();
    void matcherGetGamesAndOptions(const Date &since);
    void matcherGetOptions(const std::string &game);
    void matcherGetOptions(const std::string &game, const Date &since);
    void matcherFavoriteSearch(const std::string &text);
    void matcherGetBalances();
    void matcherRejectReconnect();
    void matcherLobbyGame(const std::string &payload);
    void matcherGetAwards(const std::string &player);
    void matcherGetProfile(const std::string &player);
    void matcherGetStats(const std::string &player);
    // team -1: no team element.
    void matcherLoginWithEncryptedPassword(const std::string &player, const std::string &licensee,
                                           const std::string &password, const std::string &passid,
                                           const std::string &lobby, const std::string &game, int team);
    // Signs in with the MD5 of the ORID followed by the password, and the ORID as the passid.
    void matcherLoginWithPassword(const std::string &player, const std::string &licensee,
                                  const std::string &password, const std::string &lobby,
                                  const std::string &game, int team);
    void matcherFindBy(const std::string &game, float minimum, float maximum);
    void matcherFindBy(const std::vector<std::string> &games, float minimum, float maximum);
    // choice 1: real money only ("false"), 2: both, other: virtual only ("true").
    void matcherFindBy(const std::vector<std::string> &games, float minimum, float maximum, int choice);
    void matcherBuddyRemove(const std::string &name);
    void matcherBuddyAdd(const std::string &name, const std::string &comment);
    // state: a MatcherPlayerState number.
    void matcherState(int state);
    void matcherIgnore(const std::vector<std::string> &add, const std::vector<std::string> &remove);
    void matcherCreateTable(const std::string &room, bool isVirtual, float stakes, float maxStakes,
                            const std::string &options, bool noGuests, bool inviteOnly, int players);
    void matcherJoinTable(const std::string &room, int slot);
    void matcherLeaveTable();
    void matcherInviteToTable(const std::string &name, const std::string &table);
    void matcherAcceptInvite(const std::string &room, const std::string &text);
    void matcherRejectInvite(const std::string &room, const std::string &text);
    void matcherCancelInvite(const std::string &room, const std::string &player);
    void matcherChat(const std::string &player, const std::string &text);
    void matcherPage(const std::string &player, const std::string &message);
    void sendGameWindowClosed(const std::string &text);
    void sendLobbyChat(const std::string &message);
    // Waits 50 ms after the send, so the message leaves before the caller drops the connection.
    void matcherLogout();

private:
    friend class OrvoCommSingleSocket; // starts the embedded reader at its handshake

    void send(const std::string &text);

    OrvoInputSingleSocket _reader;
    MatcherMessageParser _parser;
    std::unique_ptr<OrvoCommSingleSocket> _comm;
};
