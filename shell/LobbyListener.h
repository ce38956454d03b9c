#pragma once
// The application's receiver of lobby events: chat, the roster (held back while caching),
// friends, ignore lists, profiles, the connection-ending events, and the game messages.

#include "comm/OrvoCommMatcherListener.h"
#include "framework/core/Debug.h"

#include <cstddef>
#include <string>
#include <vector>

// One held-back lobby add or remove; a remove carries only the flag and the name.
struct LobbyCacheRecord {
    bool add = false;
    std::string player;
    int state = 0;
    int team = 0;
    int points = 0;
    int rating = 0;
    int score = 0;
};

// The last game-message code the order check accepted as a step of the game ("none" at start).
extern std::wstring LastGameMessageCode;

class LobbyListener : public virtual OrvoCommMatcherListener, public virtual Debug {
public:
    LobbyListener();
    ~LobbyListener() override;

    // The game-message order check: logs an unexpected code, never drops it.
    virtual bool CheckMessageOrder(const std::wstring& code);
    virtual void SetChatFilter(bool on) { _chatFilter = on; }
    // Off replays what was held, in arrival order. Only what changes the replayed roster is
    // held: at most a removal and an addition per player.
    virtual void SetCaching(bool on);
    // Held updates beyond this many are dropped, additions before removals (a room holds 20
    // players).
    static constexpr std::size_t MAX_HELD_UPDATES = 200;
    // Drops what was held without replaying it.
    virtual void ClearCache() { _cache.clear(); }

    static std::string UnescapeMarkup(const std::string& text);

    bool GetChatFilter() const { return _chatFilter; }
    bool IsCaching() const { return _caching; }
    const std::vector<LobbyCacheRecord>& GetCache() const { return _cache; }

    void receivedMatcherIgnoreList(const std::vector<std::string>& players) override;
    void receivedMatcherIgnoredBy(std::string player) override;
    void receivedMatcherNotOnline(std::string player) override;
    void receivedMatcherNoPlayer(std::string player) override;
    void receivedMatcherPlayerAway(std::string player) override;
    void receivedMatcherRoomInUse(std::string room) override;
    void receivedMatcherNoRealMoney() override;
    void receivedMatcherBuddiesMaxed() override;
    void receivedMatcherIgnoresMaxed() override;
    void receivedMatcherPlayerState(int state) override;
    void receivedMatcherBuddyComment(std::string buddy, std::string comment) override;
    void receivedMatcherDisconnect() override;
    void receivedMatcherQmAds(std::string smallImage, std::string smallClickthru, std::string largeImage,
                              std::string largeClickthru, bool showOnce) override;
    void receivedMatcherReconnect(const std::vector<std::string>& players, std::string game, std::string room,
                                  std::string sessionId, std::string options, bool virtualStakes, float stakes,
                                  float maxStakes, bool launch, int rating, float balance) override;
    void receivedMatcherGameList(const std::vector<std::string>& names,
                                 const std::vector<std::string>& realMoney) override;
    void receivedMatcherGameOptions(std::string a, std::string b, std::string c, std::string d) override;
    // The game-message dispatcher.
    void receivedLobbyGame(const std::string& message) override;
    void receivedMatcherAwards(const std::vector<MatcherAward>& awards) override;
    void receivedMatcherProfile(std::string g, std::string s, std::string p, std::string c, std::string o,
                                std::string h, std::string fq, std::string pm) override;
    void receivedMatcherStats(int cr, int ber, int ngp, int hs, int tp, std::string lg) override;
    void receivedMatcherLoginOk(std::string sessionId, std::string player) override;
    void receivedMatcherLoginOk(std::string sessionId) override;
    void receivedMatcherLoginFailed(std::string message) override;
    void receivedMatcherId(const std::string& orid) override;
    void receivedMatcherServerDown() override;
    void receivedMatcherAwayTooLong() override;
    void receivedMatcherInvite(std::string player, std::string table) override;
    void receivedMatcherTableCreate(std::string room, int num, bool virtualStakes, float stakes, float maxStakes,
                                    std::string options, bool noGuests, bool inviteOnly,
                                    const std::vector<std::string>& slots, int slotCount) override;
    void receviedMatcherTableNewList() override;
    void receivedMatcherTableClosed(std::string table) override;
    void receivedMatcherTableJoin(std::string table, int slot, std::string name) override;
    void receivedMatcherTableLeave(std::string table, int slot, std::string name) override;
    void receivedMatcherTableLaunched(std::string table) override;
    void receivedMatcherCreateTableFail(std::string reason) override;
    void receivedMatcherJoinTableFail(std::string reason) override;
    void receivedMatcherInviteAccept(std::string name, std::string text) override;
    void receivedMatcherInviteReject(std::string name, std::string text) override;
    void receivedMatcherInviteCancel(std::string room) override;
    void receivedMatcherChat(std::string player, std::string text) override;
    void receivedMatcherPage(std::string player, std::string msg) override;
    void receivedMatcherLobbyChat(std::string player, std::string msg) override;
    void receivedLobbyFound(std::string user, std::string lobby, std::string game, std::string host) override;
    void receivedMatcherBuddySignOn(std::string player, std::string lobby) override;
    void receivedMatcherBuddySignOff(std::string player) override;
    void receivedMatcherLobbyAdd(std::string player, int state, int team, int points, int rating,
                                 int score) override;
    void receivedMatcherLobbyRemove(std::string player) override;
    void receivedMatcherBalances(float real, float virtualMoney, int free) override;
    void receivedMatcherSystemMessage(std::string text) override;
    void receivedMatcherFeatures(std::string features) override;
    void receivedMatcherError() override;
    void receivedMatcherLobbyIntroText(std::string text) override;
    void receivedMatcherHouseFee(float fee) override;
    void receivedMatcherPlaybuckBonuses(float ef, float mp, float mpgm, float mpr, float mprgm, float mprl,
                                        float mprgml, float gmfee) override;
    void receivedLoadProgress(std::string player, int percent, std::string message) override;

protected:
    // The connection-ending events: error text, disconnected flag, back to the main menu.
    void EndConnection(const std::wstring& text);
    // Unescape, then the word filter when it is on.
    std::string FilterChat(const std::string& text) const;
    void LogUnhandled(const wchar_t* name);
    void LogUnhandled(const wchar_t* name, const std::string& text);
    void Hold(const LobbyCacheRecord& record);

    bool _chatFilter = true;
    bool _caching = false;
    std::vector<LobbyCacheRecord> _cache;
};
