/*
 * Turns lobby callbacks into text that a test can compare. Each override passes its own name and
 * its arguments, in declaration order, to Record, which counts the call, formats the arguments
 * through the Put overload for their type, stores the line with a matching signature and then runs
 * the hook. In counting mode it stops after the count, so the hook is skipped as well. The stored
 * state has no lock, so recording and reading belong on one thread or need ordering from outside.
 */
#pragma once
// A lobby listener for tests: records every call as one readable line, such as
// "receivedMatcherLoginOk(s-1,bob)". Strings are written as they came, lists of strings as
// ["a","b"], awards as [{type/num/value}], bools as true/false, floats with 6 significant digits.

#include "comm/OrvoCommMatcherListener.h"

#include <functional>
#include <sstream>
#include <string>
#include <vector>

// The overrides must match the base declarations exactly. The override keyword turns a changed
// parameter list into a compile error, where the call would otherwise go unrecorded.
class RecordingMatcherListener : public OrvoCommMatcherListener {
public:
    // Refers to the live list: later calls appear in it and Clear empties it. Copy it to compare
    // before and after.
    const std::vector<std::string>& Calls() const { return _calls; }
    // The callbacks reached, as name/number-of-arguments (the two sign-in overloads differ so).
    const std::vector<std::string>& Signatures() const { return _signatures; }
    // Every call, one per line, each ending in a newline.
    std::string Joined() const {
        // Without recorded calls the result is an empty string, not a single newline.
        std::string all;
        for (const std::string& call : _calls)
            all += call + "\n";
        return all;
    }
    // Leaves countOnly and onCall as they are, so a recorder that has been set up can be used for
    // another round.
    void Clear() {
        _calls.clear();
        _signatures.clear();
        _count = 0;
    }

    // When set, calls are only counted (for benchmarks): Calls() stays empty.
    bool countOnly = false;
    // Counts in both modes, from construction or the last Clear. It equals Calls().size() as long
    // as countOnly stayed off during that time.
    long Count() const { return _count; }

    // Runs after each call is recorded, with its line (for example to throw from a callback).
    std::function<void(const std::string&)> onCall;

    // The list is a single argument, so two players give receivedMatcherIgnoreList(["a","b"]) with
    // signature /1, and an empty list gives receivedMatcherIgnoreList([]).
    void receivedMatcherIgnoreList(const std::vector<std::string>& players) override {
        Record("receivedMatcherIgnoreList", players);
    }
    void receivedMatcherIgnoredBy(std::string player) override { Record("receivedMatcherIgnoredBy", player); }
    void receivedMatcherNotOnline(std::string player) override { Record("receivedMatcherNotOnline", player); }
    void receivedMatcherNoPlayer(std::string player) override { Record("receivedMatcherNoPlayer", player); }
    void receivedMatcherPlayerAway(std::string player) override {
        Record("receivedMatcherPlayerAway", player);
    }
    void receivedMatcherRoomInUse(std::string room) override { Record("receivedMatcherRoomInUse", room); }
    // Without arguments the line still has its parentheses, "receivedMatcherNoRealMoney()", and
    // the signature ends in /0.
    void receivedMatcherNoRealMoney() override { Record("receivedMatcherNoRealMoney"); }
    void receivedMatcherBuddiesMaxed() override { Record("receivedMatcherBuddiesMaxed"); }
    void receivedMatcherIgnoresMaxed() override { Record("receivedMatcherIgnoresMaxed"); }
    void receivedMatcherPlayerState(int state) override { Record("receivedMatcherPlayerState", state); }
    void receivedMatcherBuddyComment(std::string buddy, std::string comment) override {
        Record("receivedMatcherBuddyComment", buddy, comment);
    }
    void receivedMatcherDisconnect() override { Record("receivedMatcherDisconnect"); }
    void receivedMatcherQmAds(std::string smallImage, std::string smallClickthru, std::string largeImage,
                              std::string largeClickthru, bool showOnce) override {
        Record("receivedMatcherQmAds", smallImage, smallClickthru, largeImage, largeClickthru, showOnce);
    }
    // Eleven arguments of mixed types. Whole floats lose their decimal point, so stakes of 10.0
    // appear as 10 and look like an int in the line.
    void receivedMatcherReconnect(const std::vector<std::string>& players, std::string game, std::string room,
                                  std::string sessionId, std::string options, bool virtualStakes,
                                  float stakes, float maxStakes, bool launch, int rating,
                                  float balance) override {
        Record("receivedMatcherReconnect", players, game, room, sessionId, options, virtualStakes, stakes,
               maxStakes, launch, rating, balance);
    }
    void receivedMatcherGameList(const std::vector<std::string>& names,
                                 const std::vector<std::string>& realMoney) override {
        Record("receivedMatcherGameList", names, realMoney);
    }
    void receivedMatcherGameOptions(std::string a, std::string b, std::string c, std::string d) override {
        Record("receivedMatcherGameOptions", a, b, c, d);
    }
    void receivedLobbyGame(const std::string& message) override { Record("receivedLobbyGame", message); }
    void receivedMatcherAwards(const std::vector<MatcherAward>& awards) override {
        Record("receivedMatcherAwards", awards);
    }
    // The line does not name its values, so only the position tells the eight strings apart. An
    // empty one leaves nothing between its commas, as in "a,,c".
    void receivedMatcherProfile(std::string g, std::string s, std::string p, std::string c, std::string o,
                                std::string h, std::string fq, std::string pm) override {
        Record("receivedMatcherProfile", g, s, p, c, o, h, fq, pm);
    }
    void receivedMatcherStats(int cr, int ber, int ngp, int hs, int tp, std::string lg) override {
        Record("receivedMatcherStats", cr, ber, ngp, hs, tp, lg);
    }
    // An empty player still leaves its comma, "receivedMatcherLoginOk(s-1,)", so the line differs
    // from that of the one-argument overload, "receivedMatcherLoginOk(s-1)".
    void receivedMatcherLoginOk(std::string sessionId, std::string player) override {
        Record("receivedMatcherLoginOk", sessionId, player);
    }
    void receivedMatcherLoginOk(std::string sessionId) override {
        Record("receivedMatcherLoginOk", sessionId);
    }
    void receivedMatcherLoginFailed(std::string message) override {
        Record("receivedMatcherLoginFailed", message);
    }
    void receivedMatcherId(const std::string& orid) override { Record("receivedMatcherId", orid); }
    void receivedMatcherServerDown() override { Record("receivedMatcherServerDown"); }
    void receivedMatcherAwayTooLong() override { Record("receivedMatcherAwayTooLong"); }
    void receivedMatcherInvite(std::string player, std::string table) override {
        Record("receivedMatcherInvite", player, table);
    }
    // slotCount is recorded as passed and not compared with slots.size(), so a test sees both even
    // where they differ.
    void receivedMatcherTableCreate(std::string room, int num, bool virtualStakes, float stakes,
                                    float maxStakes, std::string options, bool noGuests, bool inviteOnly,
                                    const std::vector<std::string>& slots, int slotCount) override {
        Record("receivedMatcherTableCreate", room, num, virtualStakes, stakes, maxStakes, options, noGuests,
               inviteOnly, slots, slotCount);
    }
    // The spelling is that of the base method being overridden, and expected lines must use it
    // too.
    void receviedMatcherTableNewList() override { Record("receviedMatcherTableNewList"); }
    void receivedMatcherTableClosed(std::string table) override {
        Record("receivedMatcherTableClosed", table);
    }
    void receivedMatcherTableJoin(std::string table, int slot, std::string name) override {
        Record("receivedMatcherTableJoin", table, slot, name);
    }
    void receivedMatcherTableLeave(std::string table, int slot, std::string name) override {
        Record("receivedMatcherTableLeave", table, slot, name);
    }
    void receivedMatcherTableLaunched(std::string table) override {
        Record("receivedMatcherTableLaunched", table);
    }
    void receivedMatcherCreateTableFail(std::string reason) override {
        Record("receivedMatcherCreateTableFail", reason);
    }
    void receivedMatcherJoinTableFail(std::string reason) override {
        Record("receivedMatcherJoinTableFail", reason);
    }
    void receivedMatcherInviteAccept(std::string name, std::string text) override {
        Record("receivedMatcherInviteAccept", name, text);
    }
    void receivedMatcherInviteReject(std::string name, std::string text) override {
        Record("receivedMatcherInviteReject", name, text);
    }
    void receivedMatcherInviteCancel(std::string room) override {
        Record("receivedMatcherInviteCancel", room);
    }
    void receivedMatcherChat(std::string player, std::string text) override {
        Record("receivedMatcherChat", player, text);
    }
    void receivedMatcherPage(std::string player, std::string msg) override {
        Record("receivedMatcherPage", player, msg);
    }
    void receivedMatcherLobbyChat(std::string player, std::string msg) override {
        Record("receivedMatcherLobbyChat", player, msg);
    }
    void receivedLobbyFound(std::string user, std::string lobby, std::string game,
                            std::string host) override {
        Record("receivedLobbyFound", user, lobby, game, host);
    }
    void receivedMatcherBuddySignOn(std::string player, std::string lobby) override {
        Record("receivedMatcherBuddySignOn", player, lobby);
    }
    void receivedMatcherBuddySignOff(std::string player) override {
        Record("receivedMatcherBuddySignOff", player);
    }
    void receivedMatcherLobbyAdd(std::string player, int state, int team, int points, int rating,
                                 int score) override {
        Record("receivedMatcherLobbyAdd", player, state, team, points, rating, score);
    }
    void receivedMatcherLobbyRemove(std::string player) override {
        Record("receivedMatcherLobbyRemove", player);
    }
    void receivedMatcherBalances(float real, float virtualMoney, int free) override {
        Record("receivedMatcherBalances", real, virtualMoney, free);
    }
    void receivedMatcherSystemMessage(std::string text) override {
        Record("receivedMatcherSystemMessage", text);
    }
    void receivedMatcherFeatures(std::string features) override {
        Record("receivedMatcherFeatures", features);
    }
    void receivedMatcherError() override { Record("receivedMatcherError"); }
    void receivedMatcherLobbyIntroText(std::string text) override {
        Record("receivedMatcherLobbyIntroText", text);
    }
    void receivedMatcherHouseFee(float fee) override { Record("receivedMatcherHouseFee", fee); }
    // Eight floats in a row: two swapped arguments would compile unnoticed, so a test needs a
    // different value for each to see the order.
    void receivedMatcherPlaybuckBonuses(float ef, float mp, float mpgm, float mpr, float mprgm, float mprl,
                                        float mprgml, float gmfee) override {
        Record("receivedMatcherPlaybuckBonuses", ef, mp, mpgm, mpr, mprgm, mprl, mprgml, gmfee);
    }
    void receivedLoadProgress(std::string player, int percent, std::string message) override {
        Record("receivedLoadProgress", player, percent, message);
    }

private:
    // No quotes or escapes are added here, so a comma inside a string looks like the separator:
    // ("a,b","c") and ("a","b,c") give the same line.
    static void Put(std::ostringstream& out, const std::string& text) { out << text; }
    // Without this overload a bool would be promoted to int and print as 1 or 0. A const char*
    // would also land here, because pointer to bool is preferred over the conversion to
    // std::string, so callbacks have to hand Record a std::string.
    static void Put(std::ostringstream& out, bool flag) { out << (flag ? "true" : "false"); }
    // A callback with a long or double argument would need an overload of its own, since the
    // conversions to bool, int and float rank equally and the call would be ambiguous.
    static void Put(std::ostringstream& out, int number) { out << number; }
    // Uses the stream's default format: 12345.67 becomes 12345.7 and 1234567 becomes 1.23457e+06.
    // Expected lines must be written with that rounding.
    static void Put(std::ostringstream& out, float number) { out << number; }
    // Elements are quoted, unlike single strings, so the list ["a,b"] can be told from ["a","b"].
    // The first element gets only its opening quote, the later ones a comma before it.
    static void Put(std::ostringstream& out, const std::vector<std::string>& texts) {
        out << '[';
        for (std::size_t i = 0; i < texts.size(); ++i)
            out << (i == 0 ? "\"" : ",\"") << texts[i] << '"';
        out << ']';
    }
    // The fields go straight to the stream and not through Put, so they take its default format.
    // No awards gives [].
    static void Put(std::ostringstream& out, const std::vector<MatcherAward>& awards) {
        out << '[';
        for (std::size_t i = 0; i < awards.size(); ++i)
            out << (i == 0 ? "" : ",") << '{' << awards[i].type << '/' << awards[i].num << '/'
                << awards[i].value << '}';
        out << ']';
    }

    template <typename... Args> void Record(const char* name, const Args&... args) {
        // Counted before the mode check, so Count() is right in counting mode too; the stream and
        // strings below are not built then.
        ++_count;
        if (countOnly)
            return;
        std::ostringstream line;
        line << name << '(';
        // The fold below handles the arguments from left to right and puts a comma before each but
        // the first: for s-1 and bob it writes "s-1", then ",bob". With no arguments it does
        // nothing.
        bool first = true;
        ((line << (first ? "" : ","), Put(line, args), first = false), ...);
        line << ')';
        _calls.push_back(line.str());
        // Both lists grow before the hook runs, so a throw from onCall leaves the call recorded
        // and the two lists in step.
        _signatures.push_back(std::string(name) + "/" + std::to_string(sizeof...(Args)));
        // An empty std::function throws when called, hence the test. The hook receives a reference
        // into _calls, which may dangle once the hook makes this recorder record another call or
        // clears it; such a hook should copy the line first.
        if (onCall)
            onCall(_calls.back());
    }

    std::vector<std::string> _calls;
    std::vector<std::string> _signatures;
    long _count = 0;
};
