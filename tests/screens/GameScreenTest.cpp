// The game screen and its lists: chat lines, the who's-there rows and menu, the score lists
// and headers, the keyboard focus, the lock buttons and the score lists' animations.
#include "tests/support/GameWorld.h"

#include "framework/gfx/Image.h"

#include "framework/cast/CastMemberButton.h"
#include "framework/cast/CastMemberDialog.h"
#include "framework/gfx/Canvas.h"
#include "framework/gfx/Font.h"
#include "framework/testing/LogCapture.h"
#include "game/AnswerInputField.h"
#include "screens/AvatarLoader.h"
#include "screens/ChatList.h"
#include "screens/PlayerCell.h"
#include "shell/LoginRecord.h"
#include "shell/ZarnMatcher.h"

#include <SDL.h>

#include <memory>

#include <string>
#include <vector>

using gameworld::GameWorld;

namespace {

// The frame an image member shows, as (column, row); (-1, -1) without an image.
std::pair<int, int> FrameOf(const CastMemberImage& member) {
    // The pair (-1, -1) equals no frame the tests expect, so a missing image fails a comparison
    // instead of being dereferenced.
    if (!member.GetImage())
        return {-1, -1};
    return {member.GetImage()->GetFrameColumn(), member.GetImage()->GetFrameRow()};
}

// The game screen of a room entered without a lobby connection (the tests make one where
// they need it); the players a test lists before entering come with the lobby's player list.
class ScreenRoom {
public:
    // A room of that lobby; the room the test is in already when it is of the same lobby.
    void Enter(int mode) {
        // Entering the same mode again keeps the world with everything a test has already changed
        // in it; only a change of mode builds a new one.
        if (world && mode == _mode)
            return;
        _mode = mode;
        gameworld::Setup setup;
        // Lobby 2 gives the team screen, lobby 1 the solo screen.
        setup.lobby = mode == GameScreen::TEAM ? 2 : 1;
        // The world adds no player of its own, so the row and record counts in the tests are
        // exactly the players they list.
        setup.localPlayer = false;
        setup.connect = false;
        // The old world is destroyed first. Assigning the result of make_unique alone would build
        // the new world while the old one was still alive.
        world.reset();
        world = std::make_unique<GameWorld>(setup);
        ASSERT_TRUE(world->booted);
        // The login is set before the queued players are added, so the lists are filled with the
        // signed-in name already known.
        if (!signedIn.empty())
            world->app._script->GetLoginRecord()->SetLogin(signedIn, L"x", L"1001");
        for (const Listed& p : listed)
            Add(p);
        // The queue is used once: a later Enter of the other mode starts with an empty room, and
        // the test has to add its players again.
        listed.clear();
    }
    // Signed in under that name (in the room, once it is entered).
    void SignIn(const std::wstring& name) {
        // Kept as well as applied, so that a world built later by Enter gets the same login.
        signedIn = name;
        if (world)
            world->app._script->GetLoginRecord()->SetLogin(name, L"x", L"1001");
    }
    // The room's world, a solo room unless the test entered another.
    GameWorld& W() {
        // Asking for the world is enough to enter a solo room. A test that touches W(), S() or
        // Matcher() before Enter(SOLO) is therefore in the room already, and that Enter does
        // nothing.
        if (!world)
            Enter(GameScreen::SOLO);
        return *world;
    }
    // Included in scoring, with game points and lobby points.
    void AddPlayer(const std::wstring& name, int team, int points = 0, int lobbyPoints = 0) {
        const Listed p{name, team, points, lobbyPoints};
        // Before a world exists the player waits in the queue; afterwards the player joins at
        // once, like someone coming into a running room.
        if (world)
            Add(p);
        else
            listed.push_back(p);
    }

private:
    struct Listed {
        std::wstring name;
        int team, points, lobbyPoints;
    };
    void Add(const Listed& p) {
        // Players come in through the lobby listener, as from a lobby message, and not by writing
        // to the roster.
        world->app._listener.receivedMatcherLobbyAdd(Debug::WS2S(p.name), 0, p.team, p.lobbyPoints, 0, p.points);
        // The test's players are playing the round; the roster change reaches the lists.
        world->app._roster.SetIncludedInScoring(p.name, true);
        world->app._roster.SetFinished(p.name, false);
        world->Screen().PlayersChanged();
    }
    std::vector<Listed> listed;
    std::unique_ptr<GameWorld> world;
    std::wstring signedIn;
    // Holds 0 until the first Enter; it is compared only when a world exists.
    int _mode = 0;
};

class GameScreenTest : public ::testing::Test {
protected:
    // Goes through W(), so the first use enters a solo room. The reference must not be kept across
    // an Enter of the other mode, which destroys the screen.
    GameScreen& S() { return a.W().Screen(); }
    ChatHistory& Lines() { return S().GetChatPanel().History(); }
    std::vector<std::wstring> Texts() {
        std::vector<std::wstring> out;
        // Counts history entries, not messages: a message that wraps fills several.
        for (int i = 0; i < Lines().Count(); ++i)
            out.push_back(static_cast<ChatLine*>(Lines().Get(i))->text);
        return out;
    }
    int ColourOf(int i) { return static_cast<ChatLine*>(Lines().Get(i))->colourIndex; }

    void SignIn(const std::wstring& name) { a.SignIn(name); }
    // A connection client that was never connected: it keeps the room and the lists.
    ZarnMatcher& Matcher() {
        // One client is made per world. After Enter builds a new world there is none until this is
        // called again, so room settings made earlier do not carry over.
        if (!a.W().app._matcher)
            a.W().app._matcher = new ZarnMatcher();
        return *a.W().app._matcher;
    }

    // Reads the names as the visible rows show them: without the mail domain, perhaps cut to the
    // column width, and at most seven.
    std::vector<std::wstring> RowNames() {
        std::vector<std::wstring> out;
        WhosThereRowSet& rows = S().GetWhosThereList()->Rows();
        for (int i = 0; i < WhosThereRowSet::ROWS; ++i)
            if (rows.At(i).filled)
                out.push_back(rows.At(i).name._text);
        return out;
    }

    ScreenRoom a;
};

} // namespace

TEST_F(GameScreenTest, ChatLinesCarryTheSendersColourAndWrap) {
    a.AddPlayer(L"zed", -1);
    a.AddPlayer(L"bob@zarn.net", -1);
    a.Enter(GameScreen::SOLO);
    const int seat = a.W().app._roster.GetSeat(L"bob@zarn.net");
    // Colour 0 is what a sender outside the room gets, so the colour checks below mean something
    // only with a seat other than 0.
    ASSERT_NE(seat, 0);

    S().AddChatMessage(L"bob@zarn.net", L"the quick brown fox jumps over the lazy dog and keeps on running far away");
    const std::vector<std::wstring> lines = Texts();
    ASSERT_GE(lines.size(), 2u) << "wrapped to 160 pixels";
    // The mail domain is left off and two spaces follow the colon. Calling rfind with position 0
    // tests for a prefix.
    EXPECT_EQ(lines[0].rfind(L"bob:  the quick", 0), 0u) << Debug::WS2S(lines[0]);
    std::wstring joined;
    Font* font = a.W().app.GetFont(1);
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(ColourOf(static_cast<int>(i)), seat);
        EXPECT_LE(font->TextWidth(lines[i]), ChatScreen::WRAP_WIDTH) << Debug::WS2S(lines[i]);
        // Joining with single spaces must give back the whole message, which shows that lines
        // break between words and that no word is lost or repeated.
        joined += (i ? L" " : L"") + lines[i];
    }
    EXPECT_EQ(joined, L"bob:  the quick brown fox jumps over the lazy dog and keeps on running far away");

    Lines().Clear();
    S().AddChatMessage(L"", L"server going down");
    S().AddChatMessage(L"nobody", L"hi");
    S().AddSystemText(L"bob wants to lock the room.", 21);
    // An empty sender and system text both get the "==" prefix. The difference is the colour: 22
    // for the empty sender, and for system text the one passed in.
    ASSERT_EQ(Texts(), (std::vector<std::wstring>{L"==server going down", L"nobody:  hi",
                                                    L"==bob wants to lock the room."}));
    EXPECT_EQ(ColourOf(0), 22);
    EXPECT_EQ(ColourOf(1), 0) << "a sender not in the room";
    EXPECT_EQ(ColourOf(2), 21);

    // Far more lines than the history keeps: the count stops at MAX_LINES, yet the newest line is
    // still taken.
    for (int i = 0; i < 200; ++i)
        S().AddChatMessage(L"bob@zarn.net", L"line " + std::to_wstring(i));
    EXPECT_EQ(Lines().Count(), ChatHistory::MAX_LINES);
    EXPECT_EQ(Texts().back(), L"bob:  line 199");
}

TEST_F(GameScreenTest, SendingTheChatLine) {
    a.Enter(GameScreen::SOLO);
    S().SetAnswerFocus(false);
    // Sounds are recorded across calls, so the record is emptied before counting.
    Audio::ClearPlayedSounds();
    // There is no connection here, so the menu sound stands as the sign that a line was sent.
    S().SendChatLine();
    EXPECT_EQ(a.W().Played(L"AU_M_MENUSELECTIONS"), 0) << "an empty line sends nothing";

    S().GetChatInput().SetText(L"hello");
    EXPECT_TRUE(S().KeyPressed(SDLK_RETURN, 0)) << "Enter with the chat focus sends";
    EXPECT_EQ(S().GetChatInput().GetText(), L"") << "cleared, connected or not";
    EXPECT_EQ(a.W().Played(L"AU_M_MENUSELECTIONS"), 1);

    S().GetChatInput().SetText(L"again");
    S().ButtonClicked(GameScreen::ID_SEND, 0);
    EXPECT_EQ(S().GetChatInput().GetText(), L"");
}

TEST_F(GameScreenTest, WhosThereShowsSevenRowsAndScrollsForMore) {
    for (int i = 0; i < 9; ++i)
        a.AddPlayer(L"p" + std::to_wstring(i), -1);
    a.Enter(GameScreen::SOLO);
    WhosThereList& list = *S().GetWhosThereList();
    EXPECT_EQ(RowNames().size(), 7u);
    EXPECT_EQ(list.Records().Count(), 9);
    // Nine records in seven rows give 9 - 7 + 1 = 3 scroll positions.
    EXPECT_EQ(list.Bar().GetPositionCount(), 3) << "two more rows to scroll to";
    const std::vector<std::wstring> top = RowNames();
    // Scroll takes a position, not a distance: Scroll(2) puts the third record in the first row,
    // and Scroll(0) goes back to the top.
    list.Bar().Scroll(2);
    const std::vector<std::wstring> bottom = RowNames();
    ASSERT_EQ(bottom.size(), 7u);
    EXPECT_EQ(bottom[0], top[2]) << "scrolled down by two rows";
    list.Bar().Scroll(0);
    EXPECT_EQ(RowNames(), top);

    // p3 to p8 leave, so three players remain. The roster is changed directly, and the rows follow
    // only with PlayersChanged.
    for (int i = 3; i < 9; ++i)
        a.W().app._roster.RemovePlayer(L"p" + std::to_wstring(i));
    S().PlayersChanged();
    EXPECT_EQ(RowNames().size(), 3u);
    EXPECT_EQ(list.Bar().GetPositionCount(), 1) << "nothing to scroll";
    // Rows without a player must hide their parts; otherwise the names of players who left would
    // stay on the screen.
    for (int i = 0; i < WhosThereRowSet::ROWS; ++i) {
        WhosThereCell& row = list.Rows().At(i);
        EXPECT_EQ(row.background.IsVisible(), i < 3) << "row " << i;
        EXPECT_EQ(row.name.IsVisible(), i < 3) << "row " << i;
    }
}

TEST_F(GameScreenTest, WhosThereRowTexts) {
    struct Case {
        int points;
        const wchar_t* text;
    } cases[] = {{0, L"0"}, {999999, L"999999"}, {1000000, L"1.0M"}, {1234567, L"1.2M"}, {2500000, L"2.5M"}};
    // Points are written in full up to 999999; from a million on they are shortened to one decimal
    // and an M.
    for (const Case& c : cases)
        EXPECT_EQ(PointsText(c.points), c.text) << c.points;

    a.AddPlayer(L"anna@zarn.net", -1, 0, 2500000);
    a.AddPlayer(L"bartholomew.longname", -1, 0, 999999);
    a.Enter(GameScreen::SOLO);
    a.W().app._roster.SetFinished(L"bartholomew.longname", true);
    S().PlayersChanged();
    // Sorting by name fixes which row is whose for the checks below: anna in row 0, bartholomew in
    // row 1.
    S().GetWhosThereList()->ButtonClicked(WhosThereList::SORT_NAME, 0);
    WhosThereRowSet& rows = S().GetWhosThereList()->Rows();
    EXPECT_EQ(rows.At(0).name._text, L"anna");
    EXPECT_EQ(rows.At(0).value._text, L"2.5M");
    EXPECT_EQ(FrameOf(rows.At(0).background), std::make_pair(0, 0));
    const std::wstring cut = rows.At(1).name._text;
    // The shown name must be a prefix of the full one, so no dots or other mark are put after the
    // cut.
    EXPECT_EQ(std::wstring(L"bartholomew.longname").rfind(cut, 0), 0u) << "cut from the end";
    EXPECT_LT(cut.size(), std::wstring(L"bartholomew.longname").size());
    // The limit is a width in pixels, so it is measured with the cell's own font and not by
    // counting letters.
    EXPECT_LE(rows.At(1).name.GetFont()->TextWidth(cut), PlayerCell::NAME_WIDTH);
    EXPECT_EQ(rows.At(1).value._text, L"999999");
    EXPECT_EQ(FrameOf(rows.At(1).background), std::make_pair(0, 1)) << "finished the round";
}

TEST_F(GameScreenTest, SortingByNameSticksAcrossRefreshes) {
    a.AddPlayer(L"cleo", -1, 0, 10);
    a.AddPlayer(L"anna", -1, 0, 30);
    a.AddPlayer(L"bob", -1, 0, 20);
    a.Enter(GameScreen::SOLO);
    EXPECT_EQ(RowNames(), (std::vector<std::wstring>{L"anna", L"bob", L"cleo"})) << "lobby points first";
    S().GetWhosThereList()->ButtonClicked(WhosThereList::SORT_NAME, 0);
    // By points cleo would now be first with 99 and aaron last with 5. The names still come out in
    // alphabetical order, so the chosen sort outlives new values, new players and refreshes.
    a.W().app._roster.SetServletValue(L"cleo", 99);
    a.AddPlayer(L"aaron", -1, 0, 5);
    S().PlayersChanged();
    S().RefreshLists();
    EXPECT_EQ(RowNames(), (std::vector<std::wstring>{L"aaron", L"anna", L"bob", L"cleo"}));
    S().GetWhosThereList()->ButtonClicked(WhosThereList::SORT_POINTS, 0);
    // The changed value counts once points are the key again: 99, 30, 20, 5.
    EXPECT_EQ(RowNames(), (std::vector<std::wstring>{L"cleo", L"anna", L"bob", L"aaron"}));
}

TEST_F(GameScreenTest, UserMenuSections) {
    // Signed in with a capital A while the list has "anna": the own-name check that leads to the
    // profile section ignores case.
    SignIn(L"Anna");
    a.AddPlayer(L"anna", -1);
    a.AddPlayer(L"bob", -1);
    a.AddPlayer(L"cleo", -1);
    // a.W() enters the solo room here, so the Enter below returns at once and keeps this friend
    // mark and the ignore list.
    a.W().app._roster.SetFriend(L"cleo", true);
    Matcher()._ignored.insert(L"bob");
    a.Enter(GameScreen::SOLO);
    WhosThereList& list = *S().GetWhosThereList();
    struct Case {
        const wchar_t* name;
        // The own name gets the profile section. For others the section name is put together from
        // two facts: ignored or not, and friend or stranger.
        const wchar_t* menu;
    } cases[] = {{L"anna", L"profile"}, {L"bob", L"unignore-stranger"}, {L"cleo", L"ignore-friend"}};
    for (const Case& c : cases) {
        PlayerRecord p(c.name, -1, 0);
        EXPECT_EQ(list.MenuSection(p), c.menu) << Debug::WS2S(c.name);
    }
    // The section is worked out at the time of the call, so an emptied ignore list changes the
    // answer without a refresh.
    Matcher()._ignored.clear();
    EXPECT_EQ(list.MenuSection(PlayerRecord(L"bob", -1, 0)), L"ignore-stranger");

    // The flag: joined a game and at least three in the room.
    ZarnMP::_joinedGame = true;
    EXPECT_TRUE(list.MenuFlag(PlayerRecord(L"bob", -1, 0)));
    // Two players are left, one short of the three needed. PlayersChanged is not called, so the
    // flag reads the roster itself.
    a.W().app._roster.RemovePlayer(L"cleo");
    EXPECT_FALSE(list.MenuFlag(PlayerRecord(L"bob", -1, 0)));
}

TEST_F(GameScreenTest, RowClickKeepsACopyOfThePlayerAndAMissOpensNoMenu) {
    SignIn(L"anna");
    a.AddPlayer(L"anna", -1);
    a.AddPlayer(L"bob", -1);
    a.Enter(GameScreen::SOLO);
    WhosThereList& list = *S().GetWhosThereList();
    // Taken while the row is filled and used again after the roster is emptied, so both clicks
    // land on the same spot.
    const Point row1 = list.Rows().At(1).GetAbsolutePosition();
    const std::wstring second = RowNames()[1];
    // ChildNotify gets screen coordinates; 40 across and 5 down from the row's corner falls on the
    // row.
    EXPECT_TRUE(list.ChildNotify(row1.x + 40, row1.y + 5, 1));
    EXPECT_EQ(list._menuPlayerName, second);
    ASSERT_NE(a.W().app._script->_userMenu, nullptr) << "the user menu is open";
    // The records are rebuilt while the menu is open: the copy stays.
    a.W().app._roster.Clear();
    S().PlayersChanged();
    EXPECT_EQ(list._menuPlayerName, second);
    EXPECT_EQ(list._menuPlayer.name, second);

    // The first menu is deleted and its pointer cleared, so that a menu found at the end could
    // only come from the second click.
    Cast::SafeDelete(a.W().app._script->_userMenu);
    a.W().app._script->_userMenu = nullptr;
    // The click counts as handled even on an empty row, but it clears the remembered name and
    // opens nothing.
    EXPECT_TRUE(list.ChildNotify(row1.x + 40, row1.y + 5, 1)) << "no row there now";
    EXPECT_EQ(list._menuPlayerName, L"");
    EXPECT_EQ(a.W().app._script->_userMenu, nullptr);
}

TEST_F(GameScreenTest, AvatarsReachTheirRowsAndAChangedRowDropsTheOldFace) {
    a.AddPlayer(L"anna", -1, 0, 20);
    a.AddPlayer(L"bob", -1, 0, 10);
    a.Enter(GameScreen::SOLO);
    WhosThereList& list = *S().GetWhosThereList();
    AvatarCastMember* annas = list.FindAvatarCell(L"anna");
    ASSERT_NE(annas, nullptr);
    EXPECT_EQ(list.FindAvatarCell(L"nobody"), nullptr);
    auto* face = new Image(new Canvas(48, 48), Rectangle(0, 0, 48, 48));
    // The cell takes the image. Later face is compared only as an address and never read, since
    // the cell may have let go of the image by then.
    annas->SetImage(face);

    // Bob overtakes anna: her row now shows him, without her face.
    a.W().app._roster.SetServletValue(L"bob", 50);
    S().PlayersChanged();
    // Cells belong to rows and not to players: the cell that was anna's now answers to bob, which
    // is why the old face has to be dropped.
    EXPECT_EQ(list.FindAvatarCell(L"bob"), annas);
    EXPECT_NE(annas->GetImage(), face);
    EXPECT_NE(list.FindAvatarCell(L"anna"), nullptr);

    // A reset makes the cells forget whose face they wait for, so a lookup by name finds nothing
    // until the next refresh assigns them again.
    list.ResetAvatars();
    EXPECT_EQ(list.FindAvatarCell(L"bob"), nullptr);
    S().RefreshLists();
    EXPECT_NE(list.FindAvatarCell(L"bob"), nullptr) << "asked for again";
}

TEST_F(GameScreenTest, ScoreListsShowTenOfTwelve) {
    // Points rise with the number, so after sorting p11 leads with 110, p10 is in row 1 with 100,
    // p1 is at index 10 and p0 is last with 0.
    for (int i = 0; i < 12; ++i)
        a.AddPlayer(L"p" + std::to_wstring(i) + L"@zarn.net", -1, 10 * i);
    a.Enter(GameScreen::SOLO);
    ScoreListView& list = *S().GetMainScoreList();
    S().SortScoreListsByPoints();
    ASSERT_EQ(list.GetCount(), 12);
    for (int i = 0; i < ScoreRowSet::ROWS; ++i)
        EXPECT_TRUE(list.Rows().At(i).filled) << "row " << i;
    EXPECT_EQ(list.Rows().At(0).name._text, L"p11");
    EXPECT_EQ(list.Rows().At(0).points._text, L"110");
    // The row shows the short name while the record keeps the full one. Lookups such as
    // FindScoreRow need the full name.
    EXPECT_EQ(list.GetPlayerName(0), L"p11@zarn.net") << "the whole name";
    EXPECT_EQ(list.GetPoints(11), 0);
    EXPECT_EQ(list.GetTopScore(), 110);
    EXPECT_EQ(S().FindScoreRow(L"p10@zarn.net"), 1);
    EXPECT_EQ(S().FindScoreRow(L"nobody"), -1);

    // Rows change at once; the eleventh player has a record only.
    S().HighlightPlayer(L"p10@zarn.net", true);
    // A highlighted row uses the second frame of its box and black text.
    EXPECT_EQ(FrameOf(list.Rows().At(1).box), std::make_pair(0, 1));
    EXPECT_EQ(list.Rows().At(1).name.GetColor(), Color(0, 0, 0, 255));
    // Changes the row, the record and the roster together but does not sort: with 500 against 110
    // the player still stays in row 1.
    S().SetPlayerPoints(L"p10@zarn.net", 500);
    EXPECT_EQ(list.Rows().At(1).points._text, L"500");
    EXPECT_EQ(a.W().app._roster.GetPoints(L"p10@zarn.net"), 500);
    // p1 is at index 10, past the ten rows, so only the record can change; the calls must cope
    // with a player who has no row.
    S().SetPlayerPoints(L"p1@zarn.net", 77);
    S().HighlightPlayer(L"p1@zarn.net", true);
    EXPECT_EQ(list.GetPoints(10), 77);
    S().HighlightAll(false);
    for (int i = 0; i < ScoreRowSet::ROWS; ++i)
        EXPECT_EQ(FrameOf(list.Rows().At(i).box), std::make_pair(0, 0)) << "row " << i;

    // Clears the records but not the texts in the rows. The top score reads the records and is 0
    // at once, while the rows wait for RefreshScoreLists.
    list.ResetPoints();
    EXPECT_EQ(list.Rows().At(1).points._text, L"500") << "until the next refresh";
    EXPECT_EQ(list.GetTopScore(), 0);
    S().RefreshScoreLists();
    EXPECT_EQ(list.Rows().At(1).points._text, L"0");
}

TEST_F(GameScreenTest, TopScoreIsNeverBelowZero) {
    a.AddPlayer(L"anna", -1, -20);
    a.AddPlayer(L"bob", -1, 0);
    a.Enter(GameScreen::SOLO);
    EXPECT_EQ(S().GetMainScoreList()->GetTopScore(), 0);
    // Emptied behind the screen's back, then announced: a list with no players also has a top
    // score of 0.
    a.W().app._roster.players.clear();
    S().PlayersChanged();
    EXPECT_EQ(S().GetMainScoreList()->GetTopScore(), 0);
}

TEST_F(GameScreenTest, TeamListsAndHeaders) {
    a.Enter(GameScreen::TEAM);
    a.AddPlayer(L"anna", 0, 40);
    a.AddPlayer(L"bob", 1, 70);
    a.AddPlayer(L"cleo", 1, 20);
    a.AddPlayer(L"dave", 0, 0);
    // dave is red but out of scoring, so he takes no place in the red list and its count is 1.
    a.W().app._roster.SetIncludedInScoring(L"dave", false);
    S().PlayersChanged();
    EXPECT_EQ(S().GetScreenType(), 2);
    EXPECT_EQ(S().GetMainScoreList()->GetCount(), 1) << "red, in scoring only";
    EXPECT_EQ(S().GetBlueScoreList()->GetCount(), 2);
    // The result is a row within whichever list holds the player and does not say which list:
    // behind bob with 70, cleo is in row 1 of the blue one.
    EXPECT_EQ(S().FindScoreRow(L"cleo"), 1) << "found in the blue list";
    EXPECT_TRUE(S().BlueTitle().IsVisible());
    // With -1 a header takes the top score of its own list, not the team's sum: blue shows 70 and
    // not 70 + 20 = 90.
    S().SetHeaderScores(-1, -1);
    EXPECT_EQ(FrameOf(S().MainHeader().Tens()), std::make_pair(4, 0));
    EXPECT_EQ(FrameOf(S().BlueHeader().Tens()), std::make_pair(7, 0));

    // A room of the solo lobby, the top score 70.
    a.Enter(GameScreen::SOLO);
    a.AddPlayer(L"anna", -1, 40);
    a.AddPlayer(L"bob", -1, 70);
    EXPECT_EQ(S().GetScreenType(), 1);
    EXPECT_FALSE(S().BlueTitle().IsVisible());
    EXPECT_FALSE(S().BlueHeader().Tens().IsVisible());
    // Puts a known digit in the hidden header first. If the 5 passed next reached it, the frame
    // would change from 7 to 5.
    S().BlueHeader().SetScore(7);
    S().SetHeaderScores(-1, 5);
    EXPECT_EQ(FrameOf(S().MainHeader().Tens()), std::make_pair(7, 0)) << "70, all players";
    EXPECT_EQ(FrameOf(S().BlueHeader().Tens()), std::make_pair(7, 0)) << "the blue header is left alone";
}

TEST_F(GameScreenTest, ScoreHeaderDigits) {
    a.Enter(GameScreen::SOLO);
    GameScorePlayer& h = S().MainHeader();
    // A single digit stands in the middle place, so 7 is shown by Tens() with both neighbours
    // hidden. Scores above 999 show 999 and negative ones show 0.
    struct Case {
        int score;
        bool hundreds, units;
        int left, middle, right;
    } cases[] = {{0, false, false, 0, 0, 0},   {7, false, false, 0, 7, 7},   {42, false, true, 0, 4, 2},
                 {305, true, true, 3, 0, 5},  {5, false, false, 0, 5, 5},   {1200, true, true, 9, 9, 9},
                 {-3, false, false, 0, 0, 0}};
    // One header goes through all the cases, so digits must also hide again: 5 comes right after
    // 305, which showed all three.
    for (const Case& c : cases) {
        h.SetScore(c.score);
        EXPECT_EQ(h.Hundreds().IsVisible(), c.hundreds) << c.score;
        EXPECT_TRUE(h.Tens().IsVisible()) << c.score;
        EXPECT_EQ(h.Units().IsVisible(), c.units) << c.score;
        EXPECT_EQ(FrameOf(h.Tens()).first, c.middle) << c.score;
        // The frame of a hidden digit is not checked; the table's value for it has no meaning.
        if (c.hundreds) {
            EXPECT_EQ(FrameOf(h.Hundreds()).first, c.left) << c.score;
        }
        if (c.units) {
            EXPECT_EQ(FrameOf(h.Units()).first, c.right) << c.score;
        }
    }
}

TEST_F(GameScreenTest, TabAndEnterFollowTheFocus) {
    a.Enter(GameScreen::SOLO);
    S().EnableChat(true);
    // The chat cover leaves by an animation, so the screen needs some steps before the cover is
    // gone.
    a.W().Step(25);
    ASSERT_FALSE(S().GetChatCover().IsVisible());
    EXPECT_TRUE(S().HasAnswerFocus());
    EXPECT_TRUE(S().GetInactiveChatCover().IsVisible());

    // Tab with either Alt key is left unhandled and must not move the focus.
    EXPECT_FALSE(S().KeyPressed(SDLK_TAB, KMOD_LALT));
    EXPECT_FALSE(S().KeyPressed(SDLK_TAB, KMOD_RALT));
    EXPECT_TRUE(S().HasAnswerFocus());
    EXPECT_TRUE(S().KeyPressed(SDLK_TAB, 0));
    EXPECT_FALSE(S().HasAnswerFocus());
    EXPECT_FALSE(S().GetInactiveChatCover().IsVisible());
    EXPECT_TRUE(S().GetChatInput().AllowInput());
    // With the focus, the chat input is given a priority five above that of the grey cover.
    EXPECT_EQ(S().GetChatInput().GetPriority(), S().GetInactiveChatCover().GetPriority() + 5);
    EXPECT_TRUE(S().KeyPressed(SDLK_TAB, 0));
    EXPECT_TRUE(S().HasAnswerFocus());
    EXPECT_FALSE(S().GetChatInput().AllowInput());

    // Enter with the answer focus submits only through a visible field that takes typing.
    fw::test::LogCapture log;
    // With no game logic in place there is nothing to submit to, so Enter is not taken.
    EXPECT_FALSE(S().KeyPressed(SDLK_RETURN, 0)) << "no game";
    ZarnLogic* logic = a.W().UseLogic<ZarnLogic>(false);
    logic->InitAnims();
    logic->ShowAnswerInput(0);
    ASSERT_NE(logic->GetAnswerInput(), nullptr);
    S().SetAnswerFocus(true);
    // The keypad's Enter submits like the main one. The log line is counted because the submission
    // leaves no other mark that this test reads.
    EXPECT_TRUE(S().KeyPressed(SDLK_KP_ENTER, 0));
    EXPECT_EQ(log.Count(L"ZarnLogic::SubmitAnswer()"), 1);
    logic->LockAnswerInput();
    // A locked field is still there but takes no typing: Enter is refused and the submission count
    // stays at 1.
    EXPECT_FALSE(S().KeyPressed(SDLK_RETURN, 0));
    EXPECT_EQ(log.Count(L"ZarnLogic::SubmitAnswer()"), 1);

    // Chat switched off: Tab stays with the answer.
    S().EnableChat(false);
    a.W().Step(25);
    EXPECT_FALSE(S().KeyPressed(SDLK_TAB, 0));
    EXPECT_TRUE(S().HasAnswerFocus());
}

TEST_F(GameScreenTest, TheGameAsksTheScreenForTheFocusInAFullChatRoom) {
    a.Enter(GameScreen::SOLO);
    Matcher()._room.fullchat = true;
    ZarnLogic* logic = a.W().UseLogic<ZarnLogic>(false);
    logic->InitAnims();
    logic->ShowAnswerInput(1);
    // Puts the keyboard with the chat, the state in which enabling the answer could steal it from
    // a half-typed line.
    S().SetAnswerFocus(false);
    EXPECT_FALSE(logic->HasAnswerFocus());
    // The round enables the answer while the player is typing a chat line: the chat keeps it.
    logic->EnableAnswerInput();
    EXPECT_FALSE(S().HasAnswerFocus());
    EXPECT_TRUE(S().GetChatInput().AllowInput());
    // The answer field stays shut although the round has enabled it, so typed keys cannot land in
    // both fields.
    EXPECT_FALSE(logic->GetAnswerInput()->AllowInput());

    // The room flag is read each time the answer is enabled, so the same call now moves the focus.
    Matcher()._room.fullchat = false;
    logic->EnableAnswerInput();
    EXPECT_TRUE(S().HasAnswerFocus()) << "without full chat the answer takes the keyboard";
    EXPECT_TRUE(logic->HasAnswerFocus());
    EXPECT_FALSE(S().GetChatInput().AllowInput());
}

TEST_F(GameScreenTest, CoverClicksHandTheKeyboardOver) {
    a.Enter(GameScreen::SOLO);
    ASSERT_TRUE(S().HasAnswerFocus());
    // A press on the greyed chat input lands on the cover over it.
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 650;
    e.button.y = 558;
    AnimationManager::Instance()->HandleEvent(e);
    // HandleEvent alone is not relied on: the queued events are delivered here, before the checks
    // look at the focus.
    AnimationManager::Instance()->DeliverQueued();
    EXPECT_FALSE(S().HasAnswerFocus()) << "the chat has the keyboard";
    EXPECT_TRUE(S().GetChatInput().HasFocus());
    EXPECT_FALSE(S().GetInactiveChatCover().IsVisible());
    EXPECT_TRUE(S().GetChatCover().MouseDown(650, 400, 1)) << "swallowed while chat is off";
}

TEST_F(GameScreenTest, LockButtons) {
    // This already enters the solo room, so anna joins it directly and the Enter below changes
    // nothing.
    Matcher();
    a.AddPlayer(L"anna", 0);
    a.Enter(GameScreen::SOLO);
    // Enabled and visible are separate: while the room is unlocked only the lock button is shown,
    // and it works only once there are enough players.
    EXPECT_FALSE(S().LockButton().IsEnabled()) << "alone in the room";
    EXPECT_TRUE(S().UnlockButton().IsEnabled());
    EXPECT_TRUE(S().LockButton().IsVisible());
    EXPECT_FALSE(S().UnlockButton().IsVisible());
    a.AddPlayer(L"bob", 0);
    // No lock call is needed here, since AddPlayer ends in PlayersChanged, which also updates the
    // button.
    EXPECT_TRUE(S().LockButton().IsEnabled());

    a.Enter(GameScreen::TEAM);
    a.AddPlayer(L"cleo", 0);
    S().OnRoomLockChanged();
    EXPECT_FALSE(S().LockButton().IsEnabled()) << "no blue player";
    a.AddPlayer(L"dave", 1);
    // The roster does not tell the screen about a scoring change, so OnRoomLockChanged is called
    // to have the button worked out again.
    a.W().app._roster.SetIncludedInScoring(L"dave", false);
    S().OnRoomLockChanged();
    EXPECT_FALSE(S().LockButton().IsEnabled()) << "the blue player is not in scoring";
    a.W().app._roster.SetIncludedInScoring(L"dave", true);
    S().OnRoomLockChanged();
    EXPECT_TRUE(S().LockButton().IsEnabled());

    // The team room is a new world, so this makes a new matcher. The flag is set first so that
    // SetLockEnabled, which updates the screen, finds the room locked and swaps the buttons.
    Matcher()._roomLocked = true;
    a.W().app.SetLockEnabled(false);
    EXPECT_FALSE(S().LockButton().IsEnabled());
    EXPECT_FALSE(S().UnlockButton().IsEnabled());
    EXPECT_FALSE(S().LockButton().IsVisible());
    EXPECT_TRUE(S().UnlockButton().IsVisible());
}

TEST_F(GameScreenTest, ScoreListsAppearAtTheOpenAnimationsCue) {
    a.AddPlayer(L"anna", 0);
    a.AddPlayer(L"bob", 1);
    a.Enter(GameScreen::TEAM);
    EXPECT_FALSE(S().AreScoreListsShown());
    // Hidden lists are parked above the top edge of the screen, so their position tells whether
    // they are shown.
    EXPECT_LT(S().GetMainScoreList()->GetAbsolutePosition().y, 0);
    S().AnimateScoreLists(true);
    EXPECT_FALSE(S().AreScoreListsShown()) << "they wait for the cue";
    a.W().Step(30);
    EXPECT_TRUE(S().AreScoreListsShown());
    EXPECT_EQ(S().GetMainScoreList()->GetAbsolutePosition(), Point(3, 70));
    EXPECT_EQ(S().GetBlueScoreList()->GetAbsolutePosition(), Point(485, 70));
    S().AnimateScoreLists(false);
    // Opening waits for the animation's cue, but closing takes the lists away at once, with no
    // steps in between.
    EXPECT_FALSE(S().AreScoreListsShown()) << "at once";
    EXPECT_LT(S().GetBlueScoreList()->GetAbsolutePosition().y, 0);

    // Any member's cue, as a cue or a cue point; no other cue.
    S().Cue(nullptr, 13, 1000);
    S().CuePoint(nullptr, 1, 1001);
    EXPECT_FALSE(S().AreScoreListsShown());
    S().CuePoint(&S().MainTitle(), 13, 1001);
    EXPECT_TRUE(S().AreScoreListsShown());
    // Hides the lists again, so the Cue call below has something to change.
    S().ShowScoreLists(false);
    S().Cue(nullptr, 13, 1001);
    EXPECT_TRUE(S().AreScoreListsShown());
}

TEST_F(GameScreenTest, TheShellsLinesReachThePanelInTheirColours) {
    a.AddPlayer(L"zed", -1);
    a.AddPlayer(L"bob@zarn.net", -1);
    // The room gets the same name as the one in the friend's sign-on message below. The call also
    // enters the solo room, so the later Enter keeps it.
    Matcher()._room.name = L"Zarnival 3";
    a.Enter(GameScreen::SOLO);
    LobbyListener& listener = a.W().app.GetListener();
    listener.receivedMatcherChat("bob@zarn.net", "hi all");
    listener.receivedMatcherSystemMessage("The server restarts soon.");
    listener.receivedMatcherBuddySignOn("cleo@zarn.net", "Zarnival 3");
    ASSERT_EQ(Texts(), (std::vector<std::wstring>{L"bob:  hi all", L"==The server restarts soon.",
                                                    L"==cleo is on your friends list."}));
    EXPECT_EQ(ColourOf(0), a.W().app._roster.GetSeat(L"bob@zarn.net"));
    EXPECT_EQ(ColourOf(1), 22);
    EXPECT_EQ(ColourOf(2), 21);

    // The room's lock and boot texts come with the game's messages.
    a.W().UseLogic<ZarnLogic>(false);
    Lines().Clear();
    listener.receivedLobbyGame("lr~bob~2");
    listener.receivedLobbyGame("bp~bob~zed");
    const std::vector<std::wstring> texts = Texts();
    ASSERT_GE(texts.size(), 2u);
    // Wrapped lines carry no "==", so the next line that starts with it is where the boot text
    // begins. Index 0 opens the lock text, so the search starts at 1.
    size_t boot = 1;
    while (boot < texts.size() && texts[boot].rfind(L"==", 0) != 0)
        ++boot;
    ASSERT_LT(boot, texts.size()) << "a lock text, then a boot text";
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(ColourOf(static_cast<int>(i)), i < boot ? 21 : 22) << Debug::WS2S(texts[i]);
}

TEST_F(GameScreenTest, LockClicksAskOnlyWithAConnection) {
    a.AddPlayer(L"anna", -1);
    a.AddPlayer(L"bob", -1);
    a.Enter(GameScreen::SOLO);
    // Without a matcher the click opens no window and must leave the lock enabled, as no server
    // answer would ever come to enable it again.
    S().ButtonClicked(GameScreen::ID_LOCK, 0);
    EXPECT_EQ(a.W().app._script->_bootWindow, nullptr) << "no connection";
    EXPECT_TRUE(a.W().app._lockEnabled);

    // The client only has to exist; it is not connected here, and still the same click now opens
    // the confirmation.
    Matcher();
    S().ButtonClicked(GameScreen::ID_LOCK, 0);
    EXPECT_NE(a.W().app._script->_bootWindow, nullptr) << "the confirmation";
    EXPECT_FALSE(a.W().app._lockEnabled) << "until the server's lock result";
    EXPECT_FALSE(S().LockButton().IsEnabled());
    EXPECT_FALSE(S().UnlockButton().IsEnabled());
}

TEST_F(GameScreenTest, TheChatCoverStaysOffInAFullChatRoom) {
    a.Enter(GameScreen::SOLO);
    Matcher();
    S().EnableChat(false);
    // The cover comes in by animation, so steps are run before its visibility is checked.
    a.W().Step(25);
    EXPECT_TRUE(S().GetChatCover().IsVisible()) << "chat off in a room without full chat";
    EXPECT_FALSE(S().SendButton().IsVisible());
    Matcher()._room.fullchat = true;
    // The flag was set directly on the room, so chat is switched off once more to have the screen
    // apply it; now the cover goes away.
    S().EnableChat(false);
    a.W().Step(25);
    EXPECT_FALSE(S().GetChatCover().IsVisible());
    S().EnableChat(true);
    EXPECT_TRUE(S().SendButton().IsVisible());
}

TEST_F(GameScreenTest, ActivatingDoesNotDeactivateTheOtherScreen) {
    ZVScreen* solo = &a.W().app._script->_soloScreen;
    solo->Activate(true);
    // The second screen becomes the current one without the first being deactivated, so both have
    // been activated at this point.
    S().Activate(true);
    EXPECT_EQ(CurrentScreen.load(), static_cast<ZVScreen*>(&S()));
    // Deactivating a screen that has already been replaced must leave the current one and its cast
    // alone; only the current screen's own deactivation clears the pointer.
    solo->Activate(false);
    EXPECT_EQ(CurrentScreen.load(), static_cast<ZVScreen*>(&S()));
    EXPECT_EQ(AnimationManager::Instance()->GetCast(), S().GetCast());
    S().Activate(false);
    EXPECT_EQ(CurrentScreen.load(), nullptr);
}

TEST_F(GameScreenTest, TeamUserMenuFlag) {
    SignIn(L"anna");
    // Three players in team 0 and one in team 1: in a team room the flag counts the player's team,
    // not the whole room.
    for (const wchar_t* n : {L"anna", L"bob", L"cleo"})
        a.AddPlayer(n, 0);
    a.AddPlayer(L"dave", 1);
    a.Enter(GameScreen::TEAM);
    ZarnMP::_joinedGame = true;
    WhosThereList& list = *S().GetWhosThereList();
    EXPECT_TRUE(list.MenuFlag(PlayerRecord(L"bob", 0, 0)));
    EXPECT_FALSE(list.MenuFlag(PlayerRecord(L"dave", 1, 0))) << "the other team";
    // Three players are still in the room, which would be enough in solo, but only anna and bob
    // are left in team 0.
    a.W().app._roster.RemovePlayer(L"cleo");
    EXPECT_FALSE(list.MenuFlag(PlayerRecord(L"bob", 0, 0))) << "two in the team";
}
