// The lobby's event interface: one callback per kind of lobby message, plus the
// player-state numbers and the award record the callbacks carry.
#pragma once
#include <string>
#include <vector>

// Player-state numbers, used both in requests and in events.
enum MatcherPlayerState : int {
    MATCHER_STATE_NONE = 0,
    MATCHER_STATE_READY_VIRTUAL = 1,
    MATCHER_STATE_READY_REAL = 2,
    MATCHER_STATE_PLAYING = 4,
    MATCHER_STATE_AWAY = 8,
    MATCHER_STATE_READY_BOTH = 16,
    MATCHER_STATE_AT_TABLE = 128
};

// One award of a player.
struct MatcherAward {
    int type = 0;
    int num = 0;
    int value = 0;
};

// Implemented by the client; every callback runs on the thread that pumps the lobby
// client, in the order the server sent the elements. Texts are 8-bit. A callback must
// not delete the lobby client that called it.
class OrvoCommMatcherListener {
public:
    OrvoCommMatcherListener() = default;
    virtual ~OrvoCommMatcherListener() = default;

    virtual void receivedMatcherIgnoreList(const std::vector<std::string>& players) = 0;
    virtual void receivedMatcherIgnoredBy(std::string player) = 0;
    virtual void receivedMatcherNotOnline(std::string player) = 0;
    virtual void receivedMatcherNoPlayer(std::string player) = 0;
    virtual void receivedMatcherPlayerAway(std::string player) = 0;
    virtual void receivedMatcherRoomInUse(std::string room) = 0;
    virtual void receivedMatcherNoRealMoney() = 0;
    virtual void receivedMatcherBuddiesMaxed() = 0;
    virtual void receivedMatcherIgnoresMaxed() = 0;
    // state: a MatcherPlayerState number, 0 when the game-over carried none
    virtual void receivedMatcherPlayerState(int state) = 0;
    virtual void receivedMatcherBuddyComment(std::string buddy, std::string comment) = 0;
    virtual void receivedMatcherDisconnect() = 0;
    virtual void receivedMatcherQmAds(std::string smallImage, std::string smallClickthru,
                                      std::string largeImage, std::string largeClickthru, bool showOnce) = 0;
    virtual void receivedMatcherReconnect(const std::vector<std::string>& players, std::string game,
                                          std::string room, std::string sessionId, std::string options,
                                          bool virtualStakes, float stakes, float maxStakes, bool launch,
                                          int rating, float balance) = 0;
    virtual void receivedMatcherGameList(const std::vector<std::string>& names,
                                         const std::vector<std::string>& realMoney) = 0;
    virtual void receivedMatcherGameOptions(std::string a, std::string b, std::string c, std::string d) = 0;
    // message: a game-protocol message, fields joined by "~"
    virtual void receivedLobbyGame(const std::string& message) = 0;
    virtual void receivedMatcherAwards(const std::vector<MatcherAward>& awards) = 0;
    virtual void receivedMatcherProfile(std::string g, std::string s, std::string p, std::string c,
                                        std::string o, std::string h, std::string fq, std::string pm) = 0;
    virtual void receivedMatcherStats(int cr, int ber, int ngp, int hs, int tp, std::string lg) = 0;
    virtual void receivedMatcherLoginOk(std::string sessionId, std::string player) = 0;
    // sign-in accepted without a player name
    virtual void receivedMatcherLoginOk(std::string sessionId) = 0;
    virtual void receivedMatcherLoginFailed(std::string message) = 0;
    // orid: the identifier the client hands to SetORID
    virtual void receivedMatcherId(const std::string& orid) = 0;
    virtual void receivedMatcherServerDown() = 0;
    virtual void receivedMatcherAwayTooLong() = 0;
    virtual void receivedMatcherInvite(std::string player, std::string table) = 0;
    // slots holds slotCount entries; entry i is the name in seat i, empty when free
    virtual void receivedMatcherTableCreate(std::string room, int num, bool virtualStakes, float stakes,
                                            float maxStakes, std::string options, bool noGuests,
                                            bool inviteOnly, const std::vector<std::string>& slots,
                                            int slotCount) = 0;
    // the name is spelled so on purpose: clients implement it under this name
    virtual void receviedMatcherTableNewList() = 0;
    virtual void receivedMatcherTableClosed(std::string table) = 0;
    virtual void receivedMatcherTableJoin(std::string table, int slot, std::string name) = 0;
    virtual void receivedMatcherTableLeave(std::string table, int slot, std::string name) = 0;
    virtual void receivedMatcherTableLaunched(std::string table) = 0;
    virtual void receivedMatcherCreateTableFail(std::string reason) = 0;
    virtual void receivedMatcherJoinTableFail(std::string reason) = 0;
    virtual void receivedMatcherInviteAccept(std::string name, std::string text) = 0;
    virtual void receivedMatcherInviteReject(std::string name, std::string text) = 0;
    virtual void receivedMatcherInviteCancel(std::string room) = 0;
    virtual void receivedMatcherChat(std::string player, std::string text) = 0;
    virtual void receivedMatcherPage(std::string player, std::string msg) = 0;
    virtual void receivedMatcherLobbyChat(std::string player, std::string msg) = 0;
    virtual void receivedLobbyFound(std::string user, std::string lobby, std::string game,
                                    std::string host) = 0;
    virtual void receivedMatcherBuddySignOn(std::string player, std::string lobby) = 0;
    virtual void receivedMatcherBuddySignOff(std::string player) = 0;
    // state: a MatcherPlayerState number
    virtual void receivedMatcherLobbyAdd(std::string player, int state, int team, int points, int rating,
                                         int score) = 0;
    virtual void receivedMatcherLobbyRemove(std::string player) = 0;
    virtual void receivedMatcherBalances(float real, float virtualMoney, int free) = 0;
    virtual void receivedMatcherSystemMessage(std::string text) = 0;
    virtual void receivedMatcherFeatures(std::string features) = 0;
    virtual void receivedMatcherError() = 0;
    virtual void receivedMatcherLobbyIntroText(std::string text) = 0;
    virtual void receivedMatcherHouseFee(float fee) = 0;
    virtual void receivedMatcherPlaybuckBonuses(float ef, float mp, float mpgm, float mpr, float mprgm,
                                                float mprl, float mprgml, float gmfee) = 0;
    virtual void receivedLoadProgress(std::string player, int percent, std::string message) = 0;
};
