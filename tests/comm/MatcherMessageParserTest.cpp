// Lobby lines in, listener calls out.

#include "comm/MatcherMessageParser.h"
#include "tests/comm/RecordingMatcherListener.h"

#include "framework/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Feeds server lines to MatcherMessageParser and compares the listener calls they cause, which
// RecordingMatcherListener writes down as text. Rows() is a table shared by two tests: one checks
// each row's calls in order, the other collects the callbacks the rows reach and reports those
// without a row. Pump runs a set of lines through a new parser. The other tests look at what the
// table cannot show, such as log lines, where a pump stops, exceptions from a callback and a
// parser without a listener.
struct Row {
    // Shown with a failure, so it should tell the row apart from the others.
    const char* name;
    std::vector<std::string> lines;
    // The complete expected list in order; an empty one means the lines must cause no call at all.
    std::vector<std::string> calls;
};

// Every line queued at once, then pumped until the queue is dry (a pump stops after a
// disconnect or a refused sign-in, so one pump per line is always enough).
std::vector<std::string> Pump(const std::vector<std::string>& lines, RecordingMatcherListener& listener) {
    // A new parser for each call, because a disconnect silences a parser for good and would carry
    // over into the next row.
    MatcherMessageParser parser;
    parser.Initialize(&listener);
    for (const std::string& line : lines)
        parser.queueMessage(line);
    // One line may use up a whole pump, so three lines get three pumps. A pump that finds the
    // queue empty does nothing.
    for (std::size_t i = 0; i < lines.size(); ++i)
        parser.parseAll();
    return listener.Calls();
}

// The elements are dispatched only under this root, and its name is case-sensitive: the same body
// under c2g or C2M calls nothing. An orid is the reverse case, as it counts only as a root itself.
std::string C2m(const std::string& body) {
    return "<c2m>" + body + "</c2m>";
}

// Tags that start with a digit are not XML, so a seat name can never arrive by its number:
// a table-create carries its seats as empty entries.
std::string Children(const char* name, int count) {
    // Children("pad", 3) gives "<pad>x</pad>" three times. The slot tests use it to raise the
    // number of children in a create element without adding a field the parser reads, so the x
    // never shows up in a call.
    std::string all;
    for (int i = 0; i < count; ++i)
        all += std::string("<") + name + ">x</" + name + ">";
    return all;
}

// Each row gives a name, the lines sent and the calls expected. Fields are found by element name
// and not by position: in the bonus row gmfee is sent first but arrives as the last argument, and
// pm in the profile row does the same. Numbers are read from the front of the text, so "12x" gives
// 12 and "abc" gives 0. Flags differ by field: virtual-stakes must be exactly "true", since "TRUE"
// reads as false, show-once needs a text, and launch-game counts by being present.
const std::vector<Row>& Rows() {
    // Built once on first use and shared by reference. Two groups of numbers need care. Player
    // states are virtual 1, real 2, playing 4, away 8, both 16 and at a table 128, and the
    // game-over and lobby rows agree on them. A slot count is cut to the number of children of
    // create, the slots element included: 5 with room and slots gives 2, 2000000000 with three
    // pads gives 4, and a negative count or one too long for an integer gives 0.
    static const std::vector<Row> rows = {
        // --- texts and empty elements
        {"ignore list keeps player children in order",
         {C2m("<ignore><player>ann</player><note>no</note><player> bob </player></ignore>")},
         {R"(receivedMatcherIgnoreList(["ann","bob"]))"}},
        {"empty ignore list still calls", {C2m("<ignore/>")}, {"receivedMatcherIgnoreList([])"}},
        {"player notices, trimmed, in order",
         {C2m("<ignored-by> ann </ignored-by><not-online>bob</not-online><no-player>cy</no-player>"
              "<player-away>dee</player-away>")},
         {"receivedMatcherIgnoredBy(ann)", "receivedMatcherNotOnline(bob)", "receivedMatcherNoPlayer(cy)",
          "receivedMatcherPlayerAway(dee)"}},
        {"limits",
         {C2m("<norealmoney/><buddy-max/><ignore-max/>")},
         {"receivedMatcherNoRealMoney()", "receivedMatcherBuddiesMaxed()", "receivedMatcherIgnoresMaxed()"}},
        {"server down then away too long",
         {C2m("<server-down/><away-too-long/>")},
         {"receivedMatcherServerDown()", "receivedMatcherAwayTooLong()"}},
        {"table create and join failures",
         {C2m("<createtablefail>full</createtablefail><jointablefail>gone</jointablefail>")},
         {"receivedMatcherCreateTableFail(full)", "receivedMatcherJoinTableFail(gone)"}},
        {"lobby game text has its entities decoded",
         {C2m("<lobbygame>cm~ann~a &amp; b&lt;</lobbygame>")},
         {"receivedLobbyGame(cm~ann~a & b<)"}},
        {"texts that need content",
         {C2m("<system-msg>hello</system-msg><features>f1</features><lit>intro</lit><fee>0.25</fee>"
              "<system-msg/><features> </features><lit></lit><fee/>")},
         {"receivedMatcherSystemMessage(hello)", "receivedMatcherFeatures(f1)",
          "receivedMatcherLobbyIntroText(intro)", "receivedMatcherHouseFee(0.25)"}},
        {"error always calls",
         {C2m("<error/><error>x</error>")},
         {"receivedMatcherError()", "receivedMatcherError()"}},
        {"non-numeric fee reads 0", {C2m("<fee>free</fee>")}, {"receivedMatcherHouseFee(0)"}},

        // --- game over: the last state child wins
        {"game over: away then playing",
         {C2m("<game-over><state-away/><state-playing/></game-over>")},
         {"receivedMatcherPlayerState(4)"}},
        {"game over: each state name",
         {C2m("<game-over><state-at-table/></game-over><game-over><state-ready-real/></game-over>"
              "<game-over><state-ready-virtual/></game-over><game-over><state-ready-both/></game-over>"
              "<game-over><state-away/><state-other/></game-over><game-over><x/></game-over>")},
         {"receivedMatcherPlayerState(128)", "receivedMatcherPlayerState(2)", "receivedMatcherPlayerState(1)",
          "receivedMatcherPlayerState(16)", "receivedMatcherPlayerState(8)",
          "receivedMatcherPlayerState(0)"}},

        // --- named children
        {"buddy comment, one part missing",
         {C2m("<bc><buddy>ann</buddy><comment>hi</comment></bc><bc><buddy>bob</buddy></bc>")},
         {"receivedMatcherBuddyComment(ann,hi)", "receivedMatcherBuddyComment(bob,)"}},
        {"qm ads, show once only with a text",
         {C2m("<qm-ads><small-image>s.png</small-image><small-clickthru>s.html</small-clickthru>"
              "<large-image>l.png</large-image><large-clickthru>l.html</large-clickthru>"
              "<show-once>y</show-once></qm-ads><qm-ads><show-once/></qm-ads>")},
         {"receivedMatcherQmAds(s.png,s.html,l.png,l.html,true)", "receivedMatcherQmAds(,,,,false)"}},
        {"reconnect, full",
         {C2m("<reconnect><player>ann</player><game>zar</game><player>bob</player><room>r1</room>"
              "<session-id>s9</session-id><options>o</options><virtual-stakes>true</virtual-stakes>"
              "<stakes>2.5</stakes><maxstakes>10</maxstakes><launch-game/><rating>1500</rating>"
              "<balance>99.75</balance></reconnect>")},
         {R"(receivedMatcherReconnect(["ann","bob"],zar,r1,s9,o,true,2.5,10,true,1500,99.75))"}},
        {"reconnect, empty",
         {C2m("<reconnect><virtual-stakes>TRUE</virtual-stakes></reconnect>")},
         {"receivedMatcherReconnect([],,,,,false,0,0,false,0,0)"}},
        {"game list in document order",
         {C2m("<game-list><game><name>zar</name><real-money>no</real-money></game><other/>"
              "<game><real-money>yes</real-money><name>quiz</name></game></game-list>")},
         {R"(receivedMatcherGameList(["zar","quiz"],["no","yes"]))"}},
        {"game list without games calls nothing", {C2m("<game-list><other/></game-list><game-list/>")}, {}},
        {"awards: other children skipped, missing fields read 0",
         {C2m("<awards><award><type>2</type><num>1</num><value>30</value></award><trophy/>"
              "<award><type>5</type><value>x</value></award></awards><awards/>")},
         {"receivedMatcherAwards([{2/1/30},{5/0/0}])", "receivedMatcherAwards([])"}},
        {"profile, eight texts in order",
         {C2m("<profile><pm>9</pm><g>f</g><s>s</s><p>p</p><c>c</c><o>o</o><h>h</h><fq>q</fq></profile>"
              "<profile><g>m</g></profile>")},
         {"receivedMatcherProfile(f,s,p,c,o,h,q,9)", "receivedMatcherProfile(m,,,,,,,)"}},
        {"stats, missing and non-numeric read 0",
         {C2m("<stats><cr>1</cr><ber>-2</ber><ngp>3</ngp><hs>4</hs><tp>5</tp><lg>2004</lg></stats>"
              "<stats><cr>abc</cr><hs>12x</hs></stats>")},
         {"receivedMatcherStats(1,-2,3,4,5,2004)", "receivedMatcherStats(0,0,0,12,0,)"}},
        {"chat, page, lobby chat, found",
         {C2m("<chat-msg><player>ann</player><text-chat>hi all</text-chat></chat-msg>"
              "<page-msg><player>bob</player><msg>psst</msg></page-msg>"
              "<lobbychat><player></player><msg>welcome</msg></lobbychat>"
              "<found><user>cy</user><lobby>L_2</lobby><game>zar</game><host>h.example</host></found>")},
         {"receivedMatcherChat(ann,hi all)", "receivedMatcherPage(bob,psst)",
          "receivedMatcherLobbyChat(,welcome)", "receivedLobbyFound(cy,L_2,zar,h.example)"}},
        {"balances",
         {C2m("<balances><real>12.5</real><virtual>1000</virtual><free>3</free></balances>")},
         {"receivedMatcherBalances(12.5,1000,3)"}},
        {"playbuck bonuses in order",
         {C2m("<pb><gmfee>8</gmfee><ef>1</ef><mp>2</mp><mpgm>3</mpgm><mpr>4</mpr><mprgm>5</mprgm>"
              "<mprl>6</mprl><mprgml>7.5</mprgml></pb>")},
         {"receivedMatcherPlaybuckBonuses(1,2,3,4,5,6,7.5,8)"}},
        {"load progress",
         {C2m("<progress><player>ann</player><percent>42</percent><message>loading</message></progress>")},
         {"receivedLoadProgress(ann,42,loading)"}},

        // --- groups whose children each make a call
        {"invite children",
         {C2m("<invite><create><player>ann</player><table>t1</table></create><accept><name>bob</name>"
              "<text>ok</text></accept><reject><name>cy</name><text>no</text></reject><cancel><room>r2</room>"
              "</cancel><bogus/></invite>")},
         {"receivedMatcherInvite(ann,t1)", "receivedMatcherInviteAccept(bob,ok)",
          "receivedMatcherInviteReject(cy,no)", "receivedMatcherInviteCancel(r2)"}},
        {"table children",
         {C2m("<table><newlist/><close><table>t1</table></close><join><table>t2</table><slot>3</slot>"
              "<name>ann</name></join><leave><table>t2</table><slot>1</slot><name>bob</name></leave>"
              "<launch><table>t2</table></launch><bogus/></table>")},
         {"receviedMatcherTableNewList()", "receivedMatcherTableClosed(t1)",
          "receivedMatcherTableJoin(t2,3,ann)", "receivedMatcherTableLeave(t2,1,bob)",
          "receivedMatcherTableLaunched(t2)"}},
        {"table create, full",
         {C2m("<table><create><room>r1</room><num>7</num><virtual>true</virtual><stakes>2.5</stakes>"
              "<maxstakes>bad</maxstakes><options>fast</options><noguests>1</noguests><inviteonly/>"
              "<slots>4</slots></create></table>")},
         {R"(receivedMatcherTableCreate(r1,7,true,2.5,0,fast,true,false,["","","",""],4))"}},
        {"buddy change",
         {C2m("<buddy-change><sign-on><player>ann@x</player><lobby>zar_1</lobby></sign-on>"
              "<sign-off><player>bob</player></sign-off><away/></buddy-change>")},
         {"receivedMatcherBuddySignOn(ann@x,zar_1)", "receivedMatcherBuddySignOff(bob)"}},
        {"lobby: real, remove, watch",
         {C2m("<lobby><real><player>ann</player><team>1</team><points>20</points><rating>1500</rating>"
              "<score>7</score></real><remove>bob</remove><watch><player>cy</player></watch></lobby>")},
         {"receivedMatcherLobbyAdd(ann,2,1,20,1500,7)", "receivedMatcherLobbyRemove(bob)",
          "receivedMatcherLobbyAdd(cy,0,0,0,0,0)"}},
        {"lobby: every entry state",
         {C2m("<lobby><virtual><player>a</player></virtual><away><player>b</player></away>"
              "<play><player>c</player></play><table><player>d</player></table></lobby>")},
         {"receivedMatcherLobbyAdd(a,1,0,0,0,0)", "receivedMatcherLobbyAdd(b,8,0,0,0,0)",
          "receivedMatcherLobbyAdd(c,4,0,0,0,0)", "receivedMatcherLobbyAdd(d,128,0,0,0,0)"}},

        // --- sign-in
        {"login ok with a player",
         {C2m("<login-result><result>true</result><session-id>s1</session-id><player>ann</player></"
              "login-result>")},
         {"receivedMatcherLoginOk(s1,ann)"}},
        {"login ok with an empty player",
         {C2m("<login-result><result>true</result><session-id>s1</session-id><player/></login-result>")},
         {"receivedMatcherLoginOk(s1)"}},
        {"login failed with its message",
         {C2m("<login-result><result>false</result><message>Wrong password</message></login-result>")},
         {"receivedMatcherLoginFailed(Wrong password)"}},
        {"login failed ends its message, not the next one",
         {C2m("<login-result><result>TRUE</result></login-result><server-down/>"), C2m("<away-too-long/>")},
         {"receivedMatcherLoginFailed(Login failed.)", "receivedMatcherAwayTooLong()"}},

        // --- roots
        {"orid", {"<orid>42</orid>"}, {"receivedMatcherId(42)"}},
        {"orid inside c2m is not an id", {C2m("<orid>42</orid>")}, {}},
        {"other roots call nothing", {"<c2g><server-down/></c2g>", "<C2M><server-down/></C2M>"}, {}},

        // --- disconnect stops the parser for good
        {"disconnect hides its siblings and every later message",
         {C2m("<chat-msg><player>a</player></chat-msg><disconnect/><server-down/>"), C2m("<server-down/>"),
          "<orid>1</orid>"},
         {"receivedMatcherChat(a,)", "receivedMatcherDisconnect()"}},

        // --- elements that call nothing
        {"skipped elements",
         {C2m(
             "<options-list><option>a</option></options-list><room-in-use>r</room-in-use><heartbeat-warning/>"
             "<unknown/><Server-Down/>")},
         {}},

        // --- short fields: the call is still made, with empty texts and zeros
        {"short fields",
         {C2m("<chat-msg/><table><join/><create/></table><balances/><progress/><found/>")},
         {"receivedMatcherChat(,)", "receivedMatcherTableJoin(,0,)",
          "receivedMatcherTableCreate(,0,false,0,0,,false,false,[],0)", "receivedMatcherBalances(0,0,0)",
          "receivedLoadProgress(,0,)", "receivedLobbyFound(,,,)"}},

        // --- malformed lines are dropped whole; the next line still counts
        {"malformed lines",
         {"", "   ", "no markup at all", "<", "<c2m><server-down/>", "<c2m><server-down/></c2n>",
          "<c2m><chat-msg><player>a</player></c2m>", "<c2m><0>x</0><server-down/></c2m>",
          "<c2m>&bogus;</c2m>", "<!-- only a comment -->", "<?xml version=\"1.0\"?>", C2m("<error/>")},
         {"receivedMatcherError()"}},

        // --- the seat count from the server never exceeds what the element holds
        {"table create: slot count clamped to the children present",
         {C2m("<table><create><room>r</room><slots>5</slots></create></table>"),
          C2m("<table><create><slots>2000000000</slots>" + Children("pad", 3) + "</create></table>"),
          C2m("<table><create><slots>-3</slots></create></table>"),
          C2m("<table><create><slots>99999999999999999999</slots></create></table>")},
         {R"(receivedMatcherTableCreate(r,0,false,0,0,,false,false,["",""],2))",
          R"(receivedMatcherTableCreate(,0,false,0,0,,false,false,["","","",""],4))",
          "receivedMatcherTableCreate(,0,false,0,0,,false,false,[],0)",
          "receivedMatcherTableCreate(,0,false,0,0,,false,false,[],0)"}},
    };
    // A row that reaches a new callback also needs that callback's signature in the list of the
    // coverage test below, which fails on names it does not know.
    return rows;
}

// The whole list is compared, so a missing, extra or reordered call fails the row. The new
// listener keeps one row's calls out of the next, and the trace names the row, since every failure
// comes from the same line.
TEST(MatcherMessageParserTest, ServerLinesGiveTheirCalls) {
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.name);
        RecordingMatcherListener listener;
        EXPECT_EQ(Pump(row.lines, listener), row.calls);
    }
}

// Compares the callbacks reached by the table with a list kept by hand, in both directions: a
// listed one that no row reaches is missing, and a reached one that is not listed is unknown. The
// entries in omitted are excused from the first check only.
TEST(MatcherMessageParserTest, TheTableReachesEveryCallback) {
    // Nothing the server sends calls these two.
    const std::set<std::string> omitted = {"receivedMatcherRoomInUse/1", "receivedMatcherGameOptions/4"};
    // An entry is the callback's name and its number of arguments, which keeps the two
    // receivedMatcherLoginOk overloads apart. The spelling must match what the recorder writes,
    // including receviedMatcherTableNewList. A new callback needs an entry here and a row in the
    // table; without either, this test cannot notice it.
    const std::set<std::string> all = {
        "receivedMatcherIgnoreList/1",
        "receivedMatcherIgnoredBy/1",
        "receivedMatcherNotOnline/1",
        "receivedMatcherNoPlayer/1",
        "receivedMatcherPlayerAway/1",
        "receivedMatcherRoomInUse/1",
        "receivedMatcherNoRealMoney/0",
        "receivedMatcherBuddiesMaxed/0",
        "receivedMatcherIgnoresMaxed/0",
        "receivedMatcherPlayerState/1",
        "receivedMatcherBuddyComment/2",
        "receivedMatcherDisconnect/0",
        "receivedMatcherQmAds/5",
        "receivedMatcherReconnect/11",
        "receivedMatcherGameList/2",
        "receivedMatcherGameOptions/4",
        "receivedLobbyGame/1",
        "receivedMatcherAwards/1",
        "receivedMatcherProfile/8",
        "receivedMatcherStats/6",
        "receivedMatcherLoginOk/2",
        "receivedMatcherLoginOk/1",
        "receivedMatcherLoginFailed/1",
        "receivedMatcherId/1",
        "receivedMatcherServerDown/0",
        "receivedMatcherAwayTooLong/0",
        "receivedMatcherInvite/2",
        "receivedMatcherTableCreate/10",
        "receviedMatcherTableNewList/0",
        "receivedMatcherTableClosed/1",
        "receivedMatcherTableJoin/3",
        "receivedMatcherTableLeave/3",
        "receivedMatcherTableLaunched/1",
        "receivedMatcherCreateTableFail/1",
        "receivedMatcherJoinTableFail/1",
        "receivedMatcherInviteAccept/2",
        "receivedMatcherInviteReject/2",
        "receivedMatcherInviteCancel/1",
        "receivedMatcherChat/2",
        "receivedMatcherPage/2",
        "receivedMatcherLobbyChat/2",
        "receivedLobbyFound/4",
        "receivedMatcherBuddySignOn/2",
        "receivedMatcherBuddySignOff/1",
        "receivedMatcherLobbyAdd/6",
        "receivedMatcherLobbyRemove/1",
        "receivedMatcherBalances/3",
        "receivedMatcherSystemMessage/1",
        "receivedMatcherFeatures/1",
        "receivedMatcherError/0",
        "receivedMatcherLobbyIntroText/1",
        "receivedMatcherHouseFee/1",
        "receivedMatcherPlaybuckBonuses/8",
        "receivedLoadProgress/3",
    };
    std::set<std::string> reached;
    for (const Row& row : Rows()) {
        // The calls themselves are not checked here; only the signatures matter, and the set
        // merges those reached by several rows.
        RecordingMatcherListener listener;
        Pump(row.lines, listener);
        reached.insert(listener.Signatures().begin(), listener.Signatures().end());
    }
    std::vector<std::string> missing;
    for (const std::string& callback : all)
        if (omitted.count(callback) == 0 && reached.count(callback) == 0)
            missing.push_back(callback);
    // Compared with an empty vector instead of tested with empty(), so that a failure prints the
    // names of the callbacks that lack a row.
    EXPECT_EQ(missing, std::vector<std::string>{});
    for (const std::string& callback : reached)
        EXPECT_EQ(all.count(callback), 1u) << callback;
}

TEST(MatcherMessageParserTest, MalformedLinesAreLoggedNotDispatched) {
    fw::test::LogCapture log;
    RecordingMatcherListener listener;
    // The first line holds a complete server-down element but never closes c2m. It still makes no
    // call, because a line must be well formed as a whole before anything in it is dispatched.
    Pump({"<c2m><server-down/>", "no markup"}, listener);
    EXPECT_TRUE(listener.Calls().empty());
    // Only the line with markup reaches the XML reader.
    EXPECT_EQ(log.Count(L"Bad XML Format"), 1);
}

// Builds nesting from unpaired tags: Repeat("<x>", 3) is three levels deep, and the same count of
// "</x>" closes them again.
std::string Repeat(const std::string& piece, int count) {
    std::string all;
    for (int i = 0; i < count; ++i)
        all += piece;
    return all;
}

// A deep line would run the XML reader out of stack; it must be refused, however its
// markup tries to hide the depth, and a line within the limit still counts.
TEST(MatcherMessageParserTest, DeeplyNestedLinesAreDroppedNotRead) {
    fw::test::LogCapture log;
    RecordingMatcherListener listener;
    // Far above the limit, so that a line which slipped through would really exhaust the stack and
    // not just make a wrong call.
    const int deep = 200000;
    // Four of the deep lines carry text that looks like an end tag or a self-closing tag inside
    // CDATA, a comment or a quoted attribute. A depth count that believed it would go up and down
    // by one and never see the 200000 levels. The next two lines lie on either side of the limit:
    // 250 levels inside c2m pass and 300 do not. The last has 1000 siblings, which add no depth
    // because each closes itself.
    Pump({Repeat("<a>", deep), C2m(Repeat("<a><![CDATA[</a>]]>", deep)),
          C2m(Repeat("<a><!-- </a> -->", deep)), C2m(Repeat("<a x=\"/>\">", deep)),
          C2m(Repeat("<a x = '</a>'>", deep)),
          C2m("<server-down/>" + Repeat("<x>", 250) + Repeat("</x>", 250)),
          C2m("<error/>" + Repeat("<x>", 300) + Repeat("</x>", 300)),
          C2m(Repeat("<x/>", 1000) + "<away-too-long/>")},
         listener);
    // The error element stands before the 300 levels in its line and still makes no call, so the
    // depth is judged before dispatch starts.
    EXPECT_EQ(listener.Calls(),
              (std::vector<std::string>{"receivedMatcherServerDown()", "receivedMatcherAwayTooLong()"}));
    // The five deep lines and the one with 300 levels. That one is well formed, so only the depth
    // limit can have refused it.
    EXPECT_EQ(log.Count(L"Bad XML Format"), 6);
}

TEST(MatcherMessageParserTest, ClampedSlotCountIsLogged) {
    fw::test::LogCapture log;
    RecordingMatcherListener listener;
    // The first element has exactly four children, slots, room, num and options, so its count of 4
    // is in range and is not logged. The second has one child and asks for 1000.
    Pump({C2m("<table><create><slots>4</slots><room>r</room><num>1</num><options/></create></table>"),
          C2m("<table><create><slots>1000</slots></create></table>")},
         listener);
    EXPECT_EQ(log.Count(L"Table slot count out of range: "), 1);
    // The log shows the number the server sent, not the one it was cut to.
    EXPECT_TRUE(log.Contains(L"Table slot count out of range: 1000"));
}

TEST(MatcherMessageParserTest, SlotListNeverExceedsItsLimit) {
    RecordingMatcherListener listener;
    // 99 pads and the slots element make 100 children, so a count of 100 passes the check against
    // the children. What cuts it to 64 here is the fixed upper limit.
    Pump({C2m("<table><create><slots>100</slots>" + Children("pad", 99) + "</create></table>")}, listener);
    // An assertion and not an expectation, because the next line reads the first entry.
    ASSERT_EQ(listener.Calls().size(), 1u);
    // The slot count is the last argument, right behind the seat list, so this piece is enough and
    // 64 empty seats need not be spelled out.
    EXPECT_NE(listener.Calls()[0].find("],64)"), std::string::npos) << listener.Calls()[0];
}

// A pump stops at a refused sign-in; the lines behind it wait for the next pump.
TEST(MatcherMessageParserTest, RefusedSignInStopsThePumpButNotTheParser) {
    // Drives the parser by hand, because Pump goes on until the queue is dry and would hide the
    // place where a single pump stops.
    RecordingMatcherListener listener;
    MatcherMessageParser parser;
    parser.Initialize(&listener);
    parser.queueMessage(C2m("<system-msg>one</system-msg>"));
    // The second element shares the message with the refused sign-in and is dropped with it. The
    // text "three" travels in its own message and therefore survives.
    parser.queueMessage(
        C2m("<login-result><result>false</result></login-result><system-msg>lost</system-msg>"));
    parser.queueMessage(C2m("<system-msg>three</system-msg>"));

    parser.parseAll();
    EXPECT_EQ(listener.Calls(), (std::vector<std::string>{"receivedMatcherSystemMessage(one)",
                                                          "receivedMatcherLoginFailed(Login failed.)"}));
    // Cleared so that the next check sees only what the second pump did.
    listener.Clear();
    parser.parseAll();
    EXPECT_EQ(listener.Calls(), std::vector<std::string>{"receivedMatcherSystemMessage(three)"});
}

TEST(MatcherMessageParserTest, DisconnectStopsThePumpAndDrainsTheRestSilently) {
    RecordingMatcherListener listener;
    MatcherMessageParser parser;
    parser.Initialize(&listener);
    // The three lines are queued before the first pump, so the two behind the disconnect are
    // already waiting when it is read. They must not reach the listener, neither in this pump nor
    // in a later one.
    parser.queueMessage(C2m("<disconnect/>"));
    parser.queueMessage(C2m("<system-msg>late</system-msg>"));
    parser.queueMessage("<orid>7</orid>");

    parser.parseAll();
    EXPECT_EQ(listener.Calls(), std::vector<std::string>{"receivedMatcherDisconnect()"});
    listener.Clear();
    parser.parseAll();
    EXPECT_TRUE(listener.Calls().empty());
    // parseMessage bypasses the queue, and a stopped parser stays silent there too. It still
    // returns true, so that result does not prove that a call was made.
    EXPECT_TRUE(parser.parseMessage(C2m("<error/>")));
    EXPECT_TRUE(listener.Calls().empty());
}

// A throwing callback reaches the pump's caller; nothing of the parsed tree leaks (asan).
TEST(MatcherMessageParserTest, CallbackExceptionsPassThrough) {
    RecordingMatcherListener listener;
    // Searching backwards from position 0 makes rfind a test for the start of the text, so the
    // hook throws for these two callbacks whatever their arguments are. All other calls pass.
    listener.onCall = [](const std::string& call) {
        if (call.rfind("receivedMatcherLobbyAdd", 0) == 0 || call.rfind("receivedMatcherDisconnect", 0) == 0)
            throw std::runtime_error(call);
    };
    MatcherMessageParser parser;
    parser.Initialize(&listener);
    // The player is added before the remove element is reached, so the exception cuts this line
    // short with a part of it still undelivered.
    parser.queueMessage(C2m("<lobby><real><player>ann</player></real><remove>bob</remove></lobby>"));
    parser.queueMessage(C2m("<server-down/>"));
    // The exception leaves parseAll with the server-down line still queued.
    EXPECT_THROW(parser.parseAll(), std::runtime_error);
    // The throwing line is consumed; the next pump goes on with the following one.
    parser.parseAll();
    // The call that threw is in the list, so the recorder notes a call before it runs the hook.
    // The removal of bob is not: the rest of the throwing line is lost, not resumed.
    EXPECT_EQ(listener.Calls(), (std::vector<std::string>{"receivedMatcherLobbyAdd(ann,2,0,0,0,0)",
                                                          "receivedMatcherServerDown()"}));

    // A disconnect counts even when its callback throws.
    EXPECT_THROW(parser.parseMessage(C2m("<disconnect/>")), std::runtime_error);
    // Removes the recorded disconnect, so that the list below can only hold a call made after it.
    listener.Clear();
    // The hook does not throw for server-down, so the empty list shows that the parser itself has
    // stopped.
    EXPECT_TRUE(parser.parseMessage(C2m("<server-down/>")));
    EXPECT_TRUE(listener.Calls().empty());
}

TEST(MatcherMessageParserTest, NoListenerDropsMessages) {
    fw::test::LogCapture log;
    // Initialize is left out on purpose. The message is well formed and would normally make a
    // call; without a listener it is logged and dropped, and the result is still true.
    MatcherMessageParser parser;
    EXPECT_TRUE(parser.parseMessage(C2m("<server-down/>")));
    EXPECT_TRUE(log.Contains(L"no listener"));
}

} // namespace
