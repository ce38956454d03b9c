/*
 * Runs XML game lines through GameMessageParser and compares the listener calls that come out with
 * expected lists of strings. Two recorders take the place of a real listener: one writes typed
 * callbacks, the other writes key/value maps, and both append to a vector in order of arrival. A
 * table pairs each input line with the expected calls of both kinds, and one test feeds it to a
 * fresh parser and recorder per row. The other tests cover the queue of the base class, the result
 * of processElement and what still arrives after killWithExtremePrejudice.
 */
#include "comm/GameMessageParser.h"
#include "comm/OrvoCommGameListener.h"
#include "comm/OrvoCommSimpleGameListener.h"
#include "comm/XMLElement.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The fold over the comma operator prints the arguments from left to right. The separator is empty
// before the first one and a comma from then on, so the name Move with p and m gives Move(p,m).
// Values print with the stream's defaults: true becomes 1 and 20.0f becomes 20. A comma inside an
// argument is not escaped.
template <typename... T> std::string Call(const char* name, const T&... args) {
    std::ostringstream out;
    out << name << '(';
    const char* separator = "";
    ((out << separator << args, separator = ","), ...);
    out << ')';
    return out.str();
}

// Writes each typed callback as Name(arg,arg,...).
class TypedRecorder : public OrvoCommGameListener {
public:
    std::vector<std::string> calls;

    void receivedGameBeginResult(bool result, std::string message) override {
        calls.push_back(Call("BeginResult", result, message));
    }
    // The map is walked in ascending key order and a blank follows each entry, so {0:b, 2:a} gives
    // Players(0:b 2:a ). The expected strings need that blank before the closing parenthesis.
    void receivedGamePlayers(std::map<int, std::string> players) override {
        std::ostringstream out;
        for (const auto& p : players)
            out << p.first << ':' << p.second << ' ';
        calls.push_back(Call("Players", out.str()));
    }
    void receivedGameStarted() override { calls.push_back("Started()"); }
    void receivedGameDisconnect() override { calls.push_back("Disconnect()"); }
    void receivedGameNotStarted(std::string reason) override { calls.push_back(Call("NotStarted", reason)); }
    void receivedGameChat(std::string player, std::string text) override {
        calls.push_back(Call("Chat", player, text));
    }
    // The four move overloads are recorded under four different names. The expected string
    // therefore also proves which overload the parser picked, which the argument values alone
    // would not always show.
    void receivedGameMove(std::string player, std::string move) override {
        calls.push_back(Call("Move", player, move));
    }
    void receivedGameMove(std::string player, std::string move, int sum) override {
        calls.push_back(Call("MoveSum", player, move, sum));
    }
    void receivedGameMove(std::string player, std::string move, std::string special) override {
        calls.push_back(Call("MoveSp", player, move, special));
    }
    void receivedGameMove(std::string player, std::string move, int sum, std::string special) override {
        calls.push_back(Call("MoveSumSp", player, move, sum, special));
    }
    void receivedGameIllegalMove() override { calls.push_back("IllegalMove()"); }
    void receivedGameOver(std::string text) override { calls.push_back(Call("Over", text)); }
    // Recorded as OverWin to keep it apart from the text-only overload. The table expects this one
    // when the winner is a number, 0 included, and the plain Over when the winner is missing or is
    // no number.
    void receivedGameOver(int winner, float winnings, float pot, std::string text, int newRating) override {
        calls.push_back(Call("OverWin", winner, winnings, pot, text, newRating));
    }
    void receivedGameFullState(std::string state) override { calls.push_back(Call("FullState", state)); }
    void receivedGamePlayerEntered(std::string player, int slot) override {
        calls.push_back(Call("Entered", player, slot));
    }
    void receivedGamePlayerLeft(std::string player) override { calls.push_back(Call("Left", player)); }
    void receivedGamePlayerDisconnected(std::string player, int timeout) override {
        calls.push_back(Call("Disconnected", player, timeout));
    }
    void receivedGameError() override { calls.push_back("Error()"); }
    void receivedGameTimeout(int playerNum, int time, int sum) override {
        calls.push_back(Call("Timeout", playerNum, time, sum));
    }
    // A name of its own again, so that a timeout with a special text cannot pass for one without.
    void receivedGameTimeout(int playerNum, int time, int sum, std::string special) override {
        calls.push_back(Call("TimeoutSp", playerNum, time, sum, special));
    }
    void receivedGameProgress(std::string player, int percent) override {
        calls.push_back(Call("Progress", player, percent));
    }
    void receivedGameBalance(float funds, bool isVirtual) override {
        calls.push_back(Call("Balance", funds, isVirtual));
    }
    void receivedGamePlayerReady(std::string player, int slot) override {
        calls.push_back(Call("Ready", player, slot));
    }
    void receivedGameSystemMessage(std::string message) override {
        calls.push_back(Call("SystemMessage", message));
    }
    void receivedGameShutdown() override { calls.push_back("Shutdown()"); }
};

// Writes each map as key=value;... in key order.
class SimpleRecorder : public OrvoCommSimpleGameListener {
public:
    std::vector<std::string> calls;
    // An empty map would still push an empty string, so each callback leaves one entry and the
    // size of the vector equals the number of calls.
    void receivedGameMessage(std::map<std::string, std::string> message) override {
        std::string text;
        for (const auto& entry : message)
            text += entry.first + "=" + entry.second + ";";
        calls.push_back(text);
    }
};

using Calls = std::vector<std::string>;

// Two empty lists mean that no callback at all may arrive, since the vectors are compared whole:
// count, order and text.
struct Row {
    std::string line;
    Calls typed;
    Calls simple;
};

// Adds the c2g root that the parser expects around game elements. Rows about other roots or broken
// markup spell out their whole line instead.
std::string G(const std::string& body) {
    return "<c2g>" + body + "</c2g>";
}

// The two lists of a row often differ on purpose. An empty timeout gives the typed listener the
// fallbacks -1, 0 and -1, while the map keeps empty strings. A move a|b|c goes whole to the typed
// listener, but the map splits it at the first bar into movetype a and movepayload b|c. A sum that
// is not a number counts as absent, just like -1. Rows with several elements also fix the order in
// which the calls come.
const Row ROWS[] = {
    {G("<disconnect/><shutdown/>"), {"Disconnect()", "Shutdown()"}, {"type=disconnect;", "type=shutdown;"}},
    {G("<chat-msg><player>ann</player><chat> hi there </chat></chat-msg>"),
     {"Chat(ann,hi there)"},
     {"player=ann;text=hi there;type=chat;"}},
    // valid: the sum counts when it is not -1, the special when it is not empty
    {G("<valid><player>p</player><move>m</move><sum>x</sum><sp></sp><time>5</time></valid>"),
     {"Move(p,m)"},
     {"move=m;player=p;type=move;"}},
    {G("<valid><player>p</player><move>m</move></valid>"), {"Move(p,m)"}, {"move=m;player=p;type=move;"}},
    {G("<valid><player>p</player><move>a|b|c</move><sum>12</sum></valid>"),
     {"MoveSum(p,a|b|c,12)"},
     {"checksum=12;movepayload=b|c;movetype=a;player=p;type=move;"}},
    {G("<valid><player>p</player><move>m</move><sum>-1</sum><sp>s</sp></valid>"),
     {"MoveSp(p,m,s)"},
     {"move=m;player=p;special=s;type=move;"}},
    {G("<valid><player>p</player><move>|</move><sum>0</sum><sp>s</sp></valid>"),
     {"MoveSumSp(p,|,0,s)"},
     {"checksum=0;movepayload=;movetype=;player=p;special=s;type=move;"}},
    {G("<valid/>"), {"Move(,)"}, {"move=;player=;type=move;"}},
    {G("<begin-result><result>true</result><message>go</message></begin-result>"),
     {"BeginResult(1,go)"},
     {"message=go;percent=-4;result=1;type=beginresult;"}},
    {G("<begin-result><result>TRUE</result><percent>50</percent></begin-result>"),
     {"BeginResult(0,)"},
     {"percent=50;result=0;type=beginresult;"}},
    {G("<heartbeat-warning/><time-synch><time>9</time></time-synch><hist><lines>3</lines></hist>"
       "<gethist/><resend><num>x</num></resend>"),
     {},
     {}},
    {G("<ready><player>p</player><slot>2</slot></ready><ready/>"),
     {"Ready(p,2)", "Ready(,-1)"},
     {"player=p;slot=2;type=player-ready;", "player=;slot=-1;type=player-ready;"}},
    {G("<progress><player>p</player></progress>"),
     {"Progress(p,0)"},
     {"percentage=0;player=p;type=progress;"}},
    {G("<system-msg> hello </system-msg><system-msg/>"),
     {"SystemMessage(hello)"},
     {"message=hello;type=systemmessage;"}},
    {G("<started><rating>1600</rating><balance>12.5</balance><time>1</time></started>"),
     {"Started()"},
     {"balance=12.5;rating=1600;type=started;"}},
    {G("<started><balance>1234567.8</balance></started>"),
     {"Started()"},
     {"balance=1.23457e+06;rating=0;type=started;"}},
    {G("<not-started>full</not-started>"), {"NotStarted(full)"}, {"reason=full;type=gamenotstarted;"}},
    // players: positions below max, first player of a position stays
    {G("<players><max>3</max>"
       "<slot><player>a</player><position>2</position></slot>"
       "<slot><player>b</player><position>0</position></slot>"
       "<slot><player>c</player><position>2</position></slot>"
       "<slot><player>d</player><position>3</position></slot>"
       "<slot><player>e</player></slot><other/></players>"),
     {"Players(0:b 2:a )"},
     {"names=b,a,;type=playerlist;"}},
    // slots before max are limited by the fallback 2
    {G("<players><slot><player>a</player><position>2</position></slot>"
       "<slot><player>b</player><position>1</position></slot><max>5</max></players>"),
     {"Players(1:b )"},
     {"names=b,;type=playerlist;"}},
    {G("<illegal-move/>"), {"IllegalMove()"}, {"type=illegalmove;"}},
    {G("<timeout><player-num>1</player-num><time>30</time><sum>7</sum><sp>s</sp></timeout>"),
     {"TimeoutSp(1,30,7,s)"},
     {"checksum=7;player-num=1;special=s;time=30;type=timeout;"}},
    {G("<timeout/>"), {"Timeout(-1,0,-1)"}, {"checksum=;player-num=;time=;type=timeout;"}},
    {G("<over><text>bye</text></over>"), {"Over(bye)"}, {"newrating=;text=bye;type=over;"}},
    {G("<over><winner>x</winner><rat>1400</rat></over>"), {"Over()"}, {"newrating=1400;type=over;"}},
    {G("<over><winner>2</winner><winnings>10.5</winnings><pot>20</pot><rat>1612</rat><text>won</text></"
       "over>"),
     {"OverWin(2,10.5,20,won,1612)"},
     {"newrating=1612;pot=20;text=won;type=over;winner=2;winnings=10.5;"}},
    {G("<over><winner>0</winner></over>"),
     {"OverWin(0,0,0,,1500)"},
     {"newrating=;pot=;type=over;winner=0;winnings=;"}},
    {G("<entered><player>p</player><slot>3</slot></entered><entered><slot>z</slot></entered>"),
     {"Entered(p,3)", "Entered(,-1)"},
     {"player=p;slot=3;type=playerentered;", "player=;slot=z;type=playerentered;"}},
    {G("<left> bob </left>"), {"Left(bob)"}, {"player=bob;type=playerleft;"}},
    {G("<disconnected><player>p</player><timeout>30s</timeout></disconnected>"),
     {"Disconnected(p,30)"},
     {"player=p;timeout=30s;type=playerdisconnected;"}},
    {G("<full-state>a b c</full-state>"), {"FullState(a b c)"}, {"state=a b c;type=fullstate;"}},
    {G("<balances><virtual>5.5</virtual><real>9</real></balances>"),
     {"Balance(5.5,1)"},
     {"funds=5.5;type=balance;virtual=1;"}},
    {G("<balances><real>7</real></balances>"), {"Balance(7,0)"}, {"funds=7;type=balance;virtual=0;"}},
    {G("<balances/>"), {"Balance(0,0)"}, {"funds=;type=balance;virtual=0;"}},
    // an unknown element is skipped and the rest still dispatched
    {G("<bogus><x/></bogus><error/>"), {"Error()"}, {"type=error;"}},
    // nothing for other roots or broken lines
    {"<c2m><disconnect/></c2m>", {}, {}},
    {"<other><error/></other>", {}, {}},
    {"", {}, {}},
    {"no markup at all", {}, {}},
    {"<c2g><disconnect/>", {}, {}},
    {"<c2g><chat-msg><player>p</chat-msg></c2g>", {}, {}},
    {"<c2g/>", {}, {}},
};

} // namespace

// Each row gets new recorders, so calls from one line cannot show up in the next. The recorders
// are declared before the parsers that hold their addresses and are thus destroyed after them.
TEST(GameMessageParser, TableAgainstBothListenerKinds) {
    for (const Row& row : ROWS) {
        TypedRecorder typed;
        SimpleRecorder simple;
        GameMessageParser typedParser(&typed);
        GameMessageParser simpleParser(&simple);
        // The result is true for every row, even for the empty line, an unclosed root or a foreign
        // root. It does not tell whether anything was dispatched; only the recorded calls do.
        EXPECT_TRUE(typedParser.parseMessage(row.line));
        EXPECT_TRUE(simpleParser.parseMessage(row.line));
        // EXPECT lets the loop go on after a mismatch, and the streamed line tells which row it
        // was.
        EXPECT_EQ(typed.calls, row.typed) << row.line;
        EXPECT_EQ(simple.calls, row.simple) << row.line;
    }
}

// A line without markup sits between two good ones: it must neither leave a call nor keep the line
// after it from being parsed.
TEST(GameMessageParser, QueuedLinesGoThroughTheBaseQueue) {
    TypedRecorder typed;
    GameMessageParser parser(&typed);
    // Queueing and parsing go through a reference to the base class, so the test also shows that
    // the base queue ends up in the game parser's own handling of a line.
    MessageParser& base = parser;
    base.queueMessage(G("<error/>"));
    base.queueMessage("garbage");
    base.queueMessage(G("<left>x</left>"));
    base.parseAll();
    EXPECT_EQ(typed.calls, (Calls{"Error()", "Left(x)"}));
}

// The result says whether the name is known, not whether a listener was called: hist and resend
// return true here, although the table expects no call for them. Names are case-sensitive, so
// VALID is unknown, and so is the empty name.
TEST(GameMessageParser, ProcessElementKnowsTheListedNamesOnly) {
    TypedRecorder typed;
    GameMessageParser parser(&typed);
    XMLElement element;
    // One element named x serves for all names, which shows that the name argument decides and not
    // the element's own tag.
    element.parseString("<x/>");
    for (const char* name : {"valid", "hist", "gethist", "resend", "time-synch", "heartbeat-warning"})
        EXPECT_TRUE(parser.processElement(element, name)) << name;
    for (const char* name : {"bogus", "c2g", "VALID", ""})
        EXPECT_FALSE(parser.processElement(element, name)) << name;
}

// After the kill the typed recorder must stay empty, while the parser with the simple listener
// goes on delivering. Code that destroys a simple listener therefore cannot count on this call to
// detach it.
TEST(GameMessageParser, KillDetachesOnlyTheTypedListener) {
    TypedRecorder typed;
    SimpleRecorder simple;
    GameMessageParser typedParser(&typed);
    GameMessageParser simpleParser(&simple);
    typedParser.killWithExtremePrejudice();
    simpleParser.killWithExtremePrejudice();
    // Two elements in one line, so the check also covers whatever follows the first one.
    typedParser.parseMessage(G("<error/><chat-msg/>"));
    simpleParser.parseMessage(G("<error/>"));
    EXPECT_TRUE(typed.calls.empty());
    EXPECT_EQ(simple.calls, (Calls{"type=error;"}));
}
