// The servlet readers against the fake service's servlets: fetching, the refresh flag and
// the new-data hand-over, parsing, a failed request, the loader's refresh pass, and the
// population counts from good and hostile replies.

#include "ServletTestWeb.h"

#include "comm/XMLElement.h"
#include "framework/testing/LogCapture.h"
#include "screens/PopulationServlet.h"
#include "screens/Screen.h"
#include "screens/ServletReader.h"
#include "screens/ZVScreen.h"

#include <gtest/gtest.h>

#include <map>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using TextMap = std::map<std::wstring, std::wstring>;

// Puts a reply into a reader as the loader thread would have.
struct ReaderAccess : ServletReader {
    // Sets the text before the new-data mark but takes no lock, so it must not run while another
    // thread is fetching with this reader.
    static void Deliver(ServletReader& reader, const std::string& text) {
        reader.*(&ReaderAccess::_rawText) = text;
        reader.*(&ReaderAccess::_newData) = true;
    }
    // Hands out the reader's own mutex, so that a test can tell whether it is still the same one
    // and can still be locked.
    static SDL_mutex* Lock(ServletReader& reader) { return reader.*(&ReaderAccess::_mutex); }
};

class ServletReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so without the fake service
        // each test stops here with this message.
        ASSERT_NE(servlettest::WebSide::Get().Port(), 0) << "the fake web side did not start";
        reader.SetHost(servlettest::WebSide::Get().Host());
    }

    // The children of the parsed reply, each as its text map.
    static std::vector<TextMap> Rows(XMLElement* xml) {
        std::vector<TextMap> rows;
        // A reader without a reply has no element. That gives an empty result, the same as a reply
        // without children, so a test that must tell them apart has to look at GetXml itself.
        if (!xml)
            return rows;
        std::vector<XMLElement*> children;
        xml->enumerateChildren(children);
        for (XMLElement* child : children) {
            // The map is added first and filled in place, one for each child, so even a child
            // without text children counts as a row.
            rows.emplace_back();
            ServletReader::GetTextChildren(child, rows.back());
        }
        // The enumerated children have to be handed back here. Their texts have already been
        // copied into the maps, so the result does not depend on them.
        xml->deleteChildren(children);
        return rows;
    }

    ServletReader reader;
};

class TestScreen : public ZVScreen {
public:
    int GetScreenType() override { return 0; }
};

// Leaves the four global readers as the program found them.
struct GlobalReaders {
    // Done in a destructor so that it also happens when a failed ASSERT leaves the test early.
    ~GlobalReaders() {
        for (ServletReader* r : {&SoloRoomReader, &TeamRoomReader, &PlayerListReader, &PopulationReader}) {
            r->SetPath("");
            r->SetHost("");
            r->SetRefreshFlag(false);
            r->ProcessedNewRawData();
            r->Clear();
        }
    }
};

TEST_F(ServletReaderTest, AnIdleReaderOnlyClearsItsFlag) {
    reader.SetRefreshFlag(true);
    // Without a path there is nothing to fetch. The flag is cleared all the same, or the reader
    // would stay flagged for good, and the service's records show that no request went out.
    reader.Refresh();
    EXPECT_FALSE(reader.GetRefreshFlag());
    EXPECT_FALSE(reader.GotNewRawData());
    EXPECT_EQ(reader.GetXml(), nullptr);
    EXPECT_TRUE(servlettest::WebSide::Get().RecordsWith("\"path\":\"/\"").empty());
}

TEST_F(ServletReaderTest, RoomRepliesReadThroughTextChildren) {
    reader.SetPath("RoomListServlet?type=Zarnival+Solo");
    reader.SetRefreshFlag(true);
    reader.Refresh();
    EXPECT_FALSE(reader.GetRefreshFlag());
    ASSERT_TRUE(reader.GotNewRawData());
    // Only drops the new-data mark. The reply itself stays and can still be parsed below.
    reader.ProcessedNewRawData();
    EXPECT_FALSE(reader.GotNewRawData());

    const std::vector<TextMap> rooms = Rows(reader.GetXml());
    ASSERT_GE(rooms.size(), 10u) << "more rooms than the list has rows";
    EXPECT_EQ(rooms[0], (TextMap{{L"host", L"127.0.0.1:11999"},
                                 {L"name", L"Fun Room_1"},
                                 {L"numPlayers", L"3"},
                                 {L"locked", L"0"},
                                 {L"fullchat", L"1"}}));
    EXPECT_EQ(rooms[1].at(L"locked"), L"1") << "an empty element counts as set";
    EXPECT_EQ(rooms[1].at(L"host"), L"127.0.0.1");
    EXPECT_FALSE(servlettest::WebSide::Get().RecordsWith("\"query\":\"type=Zarnival+Solo\"").empty());

    // The map is added to, and a later child of one name wins.
    XMLElement xml;
    xml.parseString("<room><name>a</name><extra>x</extra><name>b</name></room>");
    // Starts with an entry to show that GetTextChildren does not clear the map. A caller that
    // reuses one map for several elements would carry old values along.
    TextMap map{{L"kept", L"yes"}};
    ServletReader::GetTextChildren(&xml, map);
    EXPECT_EQ(map, (TextMap{{L"kept", L"yes"}, {L"name", L"b"}, {L"extra", L"x"}}));
}

TEST_F(ServletReaderTest, TwoRefreshesLeaveTheSecondReplyAsNewData) {
    reader.SetPath("RoomListServlet?type=Zarnival+Solo");
    // The first reply is deliberately left unprocessed. The second replaces it, so a reader holds
    // one reply at a time and does not queue them.
    reader.Refresh();
    reader.SetPath("PlayerListServlet?room=Fun+Room");
    reader.Refresh();
    EXPECT_TRUE(reader.GotNewRawData());
    const std::vector<TextMap> players = Rows(reader.GetXml());
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(players[1], (TextMap{{L"name", L"bob & co"}, {L"team", L"-1"}, {L"points", L"30"}}));
}

TEST_F(ServletReaderTest, AFailedRequestDeliversNothing) {
    reader.SetPath("RoomListServlet?type=Zarnival+Team");
    reader.Refresh();
    // Clears the mark left by the good reply. A mark seen in the loop can then come only from a
    // failed request.
    reader.ProcessedNewRawData();
    const std::vector<TextMap> before = Rows(reader.GetXml());
    ASSERT_FALSE(before.empty());

    const std::string host = servlettest::WebSide::Get().Host();
    // The first two cases fail at the host, one dead and one empty; the last two reach the service
    // and fail at the page.
    const struct {
        std::string host, path;
    } failures[] = {{servlettest::DeadHost(), "RoomListServlet?type=Zarnival+Solo"},
                    {"", "RoomListServlet?type=Zarnival+Solo"},
                    {host, "fail"},
                    {host, "no/such/page"}};
    for (const auto& f : failures) {
        reader.SetHost(f.host);
        reader.SetPath(f.path);
        reader.SetRefreshFlag(true);
        reader.Refresh();
        // A failure clears the flag too, so a failed request is not repeated until someone asks
        // again.
        EXPECT_FALSE(reader.GetRefreshFlag());
        EXPECT_FALSE(reader.GotNewRawData()) << f.host << "/" << f.path;
        EXPECT_EQ(Rows(reader.GetXml()), before) << "the last good reply stays: " << f.path;
        // The reply path still names the Team query although the reader's path has changed: it
        // belongs to the text that is kept, not to the latest request.
        EXPECT_EQ(reader.GetReplyPath(), "RoomListServlet?type=Zarnival+Team");
    }
}

TEST_F(ServletReaderTest, AFetchWorksOnACopyAndARequestDuringItIsServedNext) {
    // The player list of this room answers after 1.5 s.
    reader.SetPath("PlayerListServlet?room=Slowpoke");
    reader.SetRefreshFlag(true);
    // Refresh runs on a second thread, as with the loader, so that this one can change the reader
    // while the fetch is waiting.
    std::thread worker([this] { reader.Refresh(); });
    // Long enough for the worker to have started, and well inside the 1.5 s before the answer
    // arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(reader.GetRefreshFlag()) << "cleared as the fetch started";
    reader.SetPath("PlayerListServlet?room=Fun+Room");
    // This request would be lost if Refresh cleared the flag at its end. Because it clears the
    // flag at the start, a flag raised now survives the fetch.
    reader.SetRefreshFlag(true);
    worker.join();
    EXPECT_TRUE(reader.GetRefreshFlag()) << "the request made during the fetch is still to be served";
    // The running fetch uses the path it started with, so the reply is recorded under Slowpoke
    // although the path has changed since.
    EXPECT_EQ(reader.GetReplyPath(), "PlayerListServlet?room=Slowpoke");
    // GetXmlFor compares the path asked for with the reply's. This keeps the players of one room
    // from being shown for another after a quick change of selection.
    EXPECT_EQ(reader.GetXmlFor("PlayerListServlet?room=Fun+Room"), nullptr) << "the reply is for the other room";
    ASSERT_NE(reader.GetXmlFor("PlayerListServlet?room=Slowpoke"), nullptr);
    EXPECT_EQ(Rows(reader.GetXmlFor("PlayerListServlet?room=Slowpoke")).size(), 2u);
    reader.Refresh();
    EXPECT_EQ(reader.GetReplyPath(), "PlayerListServlet?room=Fun+Room");
    EXPECT_EQ(Rows(reader.GetXmlFor("PlayerListServlet?room=Fun+Room")).size(), 2u);
}

TEST_F(ServletReaderTest, TextThatIsNotXmlGivesNoChildren) {
    fw::test::LogCapture log;
    reader.SetPath("RoomListServlet?type=Zarnival+Broken");
    reader.Refresh();
    XMLElement* xml = reader.GetXml();
    // A reply that cannot be parsed still gives an element, only without children. Null means that
    // there is no reply, so it is no test for bad XML.
    ASSERT_NE(xml, nullptr);
    EXPECT_TRUE(log.Contains(L"Bad XML Format"));
    EXPECT_TRUE(Rows(xml).empty());

    reader.Clear();
    EXPECT_EQ(reader.GetXml(), nullptr) << "no reply, no element";
}

TEST_F(ServletReaderTest, CleanUpResetsTheReaderAndKeepsItsLock) {
    SDL_mutex* const lock = ReaderAccess::Lock(reader);
    ASSERT_NE(lock, nullptr);
    reader.SetPath("RoomListServlet?type=pop");
    reader.SetRefreshFlag(true);
    reader.Refresh();
    // The fetch above has cleared the flag. It is raised again so that CleanUp has a flag to reset
    // as well as a reply.
    reader.SetRefreshFlag(true);
    ASSERT_NE(reader.GetXml(), nullptr);
    // The second pass cleans a reader that is already clean, which must change nothing and must
    // leave the lock in place.
    for (int pass = 0; pass < 2; ++pass) {
        reader.CleanUp();
        // A later application's loader thread goes on using the same lock.
        ASSERT_EQ(ReaderAccess::Lock(reader), lock);
        // Both SDL calls return 0 on success, so the pair shows that the mutex can still be taken
        // and released.
        EXPECT_EQ(SDL_mutexP(lock), 0);
        EXPECT_EQ(SDL_mutexV(lock), 0);
        EXPECT_FALSE(reader.GotNewRawData());
        EXPECT_FALSE(reader.GetRefreshFlag());
        EXPECT_EQ(reader.GetXml(), nullptr);
        EXPECT_EQ(reader.GetHost(), "");
        EXPECT_EQ(reader.GetPath(), "");
        EXPECT_EQ(reader.GetReplyPath(), "");
    }
    // And it serves the next application as a new one would.
    reader.SetHost(servlettest::WebSide::Get().Host());
    reader.SetPath("RoomListServlet?type=pop");
    reader.Refresh();
    EXPECT_TRUE(reader.GotNewRawData());
    EXPECT_NE(reader.GetXml(), nullptr);
}

TEST_F(ServletReaderTest, TheRefreshPassServesFlaggedReadersAndMarksTheScreen) {
    // Declared before the other locals, so it is destroyed after them and resets the readers last.
    GlobalReaders restore;
    TestScreen screen;
    ZVScreen* previous = CurrentScreen;
    CurrentScreen = &screen;
    const std::string host = servlettest::WebSide::Get().Host();
    SoloRoomReader.SetHost(host);
    SoloRoomReader.SetPath("RoomListServlet?type=Zarnival+Solo");
    TeamRoomReader.SetHost(host);
    TeamRoomReader.SetPath("RoomListServlet?type=Zarnival+Team");
    PlayerListReader.SetHost(host);
    // A host but no path, as when no room is selected. The pass must clear this reader's flag
    // without fetching anything.
    PlayerListReader.SetPath("");
    PopulationReader.SetHost(host);
    PopulationReader.SetPath("RoomListServlet?type=pop");

    // Cleared first, so that the mark seen after the pass must come from it.
    screen.SetDataChanged(false);
    SoloRoomReader.SetRefreshFlag(true);
    PlayerListReader.SetRefreshFlag(true);
    // The return value tells only whether the population was fetched; the Solo reply arrives in
    // this pass although the answer is false.
    EXPECT_FALSE(ServletReader::RefreshFlagged()) << "the population was not asked for";
    EXPECT_TRUE(SoloRoomReader.GotNewRawData());
    EXPECT_FALSE(TeamRoomReader.GotNewRawData()) << "not flagged";
    EXPECT_FALSE(PlayerListReader.GotNewRawData()) << "no room selected";
    EXPECT_FALSE(SoloRoomReader.GetRefreshFlag());
    EXPECT_FALSE(PlayerListReader.GetRefreshFlag());
    EXPECT_TRUE(screen.IsDataChanged());

    PopulationReader.SetRefreshFlag(true);
    EXPECT_TRUE(ServletReader::RefreshFlagged());
    EXPECT_TRUE(PopulationReader.GotNewRawData());
    EXPECT_FALSE(PopulationReader.GetRefreshFlag());

    // The constructor sets the path and raises the flag itself. The reply fetched by the pass
    // above is still waiting, so Update can read it without another fetch.
    PopulationServlet population;
    EXPECT_TRUE(PopulationReader.GetRefreshFlag()) << "the counts are asked for at once";
    EXPECT_EQ(PopulationReader.GetPath(), "RoomListServlet?type=pop");
    population.Update();
    EXPECT_EQ(population.solo, 1);
    EXPECT_EQ(population.team, 2);
    EXPECT_EQ(population.qc, 12345);
    EXPECT_EQ(population.newq, 7);
    EXPECT_EQ(population.lu, "2026-12-01");
    EXPECT_EQ(population.nrd, "Monday");
    EXPECT_FALSE(PopulationReader.GotNewRawData());
    // CurrentScreen must not go on pointing at screen, which ends with this test.
    CurrentScreen = previous;
}

TEST(PopulationServlet, RepliesChangeOnlyTheCountsTheyHold) {
    GlobalReaders restore;
    PopulationServlet population;
    population.solo = 9;
    population.team = 9;
    population.qc = 9;
    population.newq = 4;
    population.lu = "old";
    population.nrd = "old";
    // The cases build on each other, so a count missing from a reply keeps the value of the case
    // before: team stays 2 in the second one.
    const struct {
        const char* reply;
        int solo, team, qc, newq;
        const char* lu;
    } cases[] = {
        {"<pop><solo>1</solo><team>2</team><qc>12345</qc></pop>", 1, 2, 12345, 4, "old"},
        {"<x><solo> -5 players</solo><qc>many</qc><what>1</what><lu> new </lu></x>", -5, 2, 0, 4, "new"},
        {"<x><team>99999999999</team><newq>+3</newq></x>", -5, 2147483647, 0, 3, "new"},
        {"this is no XML", -5, 2147483647, 0, 3, "new"},
        {"", -5, 2147483647, 0, 3, "new"},
    };
    for (const auto& c : cases) {
        ReaderAccess::Deliver(PopulationReader, c.reply);
        population.Update();
        EXPECT_EQ(population.solo, c.solo) << c.reply;
        EXPECT_EQ(population.team, c.team) << c.reply;
        EXPECT_EQ(population.qc, c.qc) << c.reply;
        EXPECT_EQ(population.newq, c.newq) << c.reply;
        EXPECT_EQ(population.lu, c.lu) << c.reply;
        EXPECT_EQ(population.nrd, "old") << c.reply;
        // The mark is cleared even when the reply was unusable, so bad text is not taken up again
        // on the next update.
        EXPECT_FALSE(PopulationReader.GotNewRawData());
    }

    // Without new data nothing is read again.
    population.solo = 42;
    population.Update();
    EXPECT_EQ(population.solo, 42);
}

} // namespace
