// The chat list: the 160-line history, the 17 rows over it with their seat colours, the view
// kept on the newest line, and the wrong-answer source rebuilt from the game logic.

#include "ListTestKit.h"
#include "screens/ChatList.h"
#include "screens/ChatScreen.h"
#include "screens/PlayerRecord.h"
#include "shell/ZarnMP.h"

#include <string>
#include <vector>

using namespace listkit;

namespace {

std::wstring Text(int i) { return L"line " + std::to_wstring(i); }

// Adds the address of a local line that is gone after each round, so this works only with a source
// that stores copies.
void AddLines(DataSource& source, int from, int count, int colour = 1) {
    for (int i = from; i < from + count; ++i) {
        ChatLine line(Text(i), 0, colour);
        source.Add(&line);
    }
}

// An index without a line gives "<null>", so a wrong count shows up as a failed comparison and not
// as a crash.
std::wstring TextAt(DataSource& source, int i) {
    auto* line = static_cast<ChatLine*>(source.Get(i));
    return line ? line->text : L"<null>";
}

struct OtherItem : ListItem {};

} // namespace

// Both sources share the limit of 160. Beyond it the oldest lines drop out, so the first one left
// is added - 160: 1 for 161 lines, 240 for 400. The -1 of the empty case is not used.
TEST(ChatHistoryTest, KeepsTheNewest160LinesOldestFirst) {
    struct Case {
        int added;
        int count;
        int first;
    } cases[] = {{0, 0, -1}, {1, 1, 0}, {160, 160, 0}, {161, 160, 1}, {400, 160, 240}};
    for (const Case& c : cases) {
        ChatHistory history;
        HistorySource answers;
        for (DataSource* source : {static_cast<DataSource*>(&history), static_cast<DataSource*>(&answers)}) {
            AddLines(*source, 0, c.added);
            EXPECT_EQ(source->Count(), c.count) << c.added << " added";
            if (c.count > 0) {
                EXPECT_EQ(TextAt(*source, 0), Text(c.first)) << c.added << " added";
                EXPECT_EQ(TextAt(*source, c.count - 1), Text(c.added - 1)) << c.added << " added";
            }
            // Count() is one past the last valid index, and both sides of the range must give
            // nullptr.
            EXPECT_EQ(source->Get(c.count), nullptr);
            EXPECT_EQ(source->Get(-1), nullptr);
        }
    }
}

TEST(ChatHistoryTest, StoresCopiesIgnoresOtherItemsAndClears) {
    ChatHistory history;
    ChatLine line(L"hello", 1, 7);
    history.Add(&line);
    // Changing the caller's line after Add must not reach the stored one.
    line.text = L"changed";
    line.colourIndex = 2;
    OtherItem other;
    // An item that is no ChatLine and a null pointer are both passed over, so the count stays at
    // 1. The casts on what Get returns depend on this.
    history.Add(&other);
    history.Add(nullptr);
    ASSERT_EQ(history.Count(), 1);
    auto* kept = static_cast<ChatLine*>(history.Get(0));
    EXPECT_EQ(kept->text, L"hello");
    EXPECT_EQ(kept->colourIndex, 7);
    history.Update();
    EXPECT_EQ(history.Count(), 1) << "the chat history has no origin to rebuild from";
    history.Clear();
    EXPECT_EQ(history.Count(), 0);
}

namespace {

class FedHistory : public HistorySource {
public:
    std::vector<std::wstring> answers;
    bool inGame = true;

protected:
    // Stands in for the game logic: a null pointer means that no game is running, while an empty
    // vector would be a game without wrong answers so far.
    const std::vector<std::wstring>* AnswerHistory() override { return inGame ? &answers : nullptr; }
};

} // namespace

TEST(HistorySourceTest, OutsideAGameUpdateLeavesItEmpty) {
    ZarnMP app; // no main script, so no game logic
    HistorySource answers;
    // Lines put in beforehand show that Update clears the source even when there is nothing to
    // rebuild it from.
    AddLines(answers, 0, 3);
    answers.Update();
    EXPECT_EQ(answers.Count(), 0);

    FedHistory fed;
    fed.inGame = false;
    AddLines(fed, 0, 3);
    fed.Update();
    EXPECT_EQ(fed.Count(), 0);
}

TEST(HistorySourceTest, DuringARoundHoldsTheNewestWrongAnswersInColourZero) {
    FedHistory fed;
    for (int i = 0; i < 170; ++i)
        fed.answers.push_back(Text(i));
    // These five lines have other texts and colour 9, so any that survived Update would be caught
    // by the count, the text or the colour check.
    AddLines(fed, 1000, 5, 9);
    fed.Update();
    ASSERT_EQ(fed.Count(), 160) << "rebuilt from scratch, not appended";
    // Of 170 answers the newest 160 stay, numbers 10 to 169.
    EXPECT_EQ(TextAt(fed, 0), Text(10));
    EXPECT_EQ(TextAt(fed, 159), Text(169));
    for (int i = 0; i < fed.Count(); ++i)
        ASSERT_EQ(static_cast<ChatLine*>(fed.Get(i))->colourIndex, 0);

    // A shorter list must replace the longer one completely, with no rest of the 160 lines behind
    // it.
    fed.answers = {L"anna: cat", L"anna: dog"};
    fed.Update();
    ASSERT_EQ(fed.Count(), 2);
    EXPECT_EQ(TextAt(fed, 0), L"anna: cat");
    EXPECT_EQ(TextAt(fed, 1), L"anna: dog");
}

namespace {

class ChatListViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        DefineImage(L"img_scrollup", 12, 15);
        DefineImage(L"img_scrolldown", 12, 15);
        DefineImage(L"img_scrollbottom", 12, 10);
        DefineImage(L"img_scrollthumb", 12, 15);
        DefineImage(L"img_scrollbackchat", 12, 244);
        DefineImage(L"img_chatcell", 170, 12);
    }
    void SetUp() override {
        // The row height comes from this font, so it has to be loaded before a test calls Init.
        ASSERT_TRUE(app._fonts[1].Init(L"fonts/arial.ttf", 11, 0));
        root.AddChild(&view);
        view.SetPosition(Point(20, 40));
    }
    // Lines 0..count-1 in the history, then the screen's one refresh.
    void Fill(int count, int colour = 1) {
        // Numbering starts at 0 again on each call, so the history should be empty beforehand if
        // Expect is to match.
        AddLines(view.History(), 0, count, colour);
        view.Refresh();
    }
    // The text of each row, "-" for a hidden one.
    std::vector<std::wstring> Rows() {
        std::vector<std::wstring> out;
        for (int i = 0; i < ChatRowSet::ROWS; ++i) {
            ChatCell& cell = view.Rows().At(i);
            out.push_back(cell._label.IsVisible() ? cell._label._text : L"-");
        }
        return out;
    }
    // Counterpart of Rows: the first shown rows hold consecutive lines starting at from, and the
    // others are "-". Comparing all 17 at once also catches a row that should be hidden.
    static std::vector<std::wstring> Expect(int from, int shown) {
        std::vector<std::wstring> out;
        for (int i = 0; i < ChatRowSet::ROWS; ++i)
            out.push_back(i < shown ? Text(from + i) : L"-");
        return out;
    }

    // Declared first, so the app exists before the root and the view are built and is destroyed
    // after them.
    ZarnMP app;
    Root root;
    ChatListView view;
};

} // namespace

TEST_F(ChatListViewTest, InitStacksSeventeenFontHighRowsBesideTheBar) {
    view.Init();
    const int rowHeight = app._fonts[1].Ascent() + 2;
    // Rules out an ascent of 0, with which the position checks below would mean little.
    ASSERT_GT(rowHeight, 2);
    EXPECT_EQ(view.GetDataSource(), &view.History());
    EXPECT_EQ(view.GetScrollBar(), &view.Bar());
    EXPECT_EQ(view.GetRowWidth(), 170);
    for (int i = 0; i < ChatRowSet::ROWS; ++i) {
        ChatCell& cell = view.Rows().At(i);
        EXPECT_EQ(cell.GetParent(), &view);
        EXPECT_EQ(cell.GetHeight(), rowHeight);
        EXPECT_EQ(cell._label.GetX(), 20 + 10) << "row " << i;
        // Rows are stacked without gaps from the view's y of 40, with the label 6 below the top of
        // its row. With a row height of 13, row 3 would have its label at 40 + 39 + 6 = 85.
        EXPECT_EQ(cell._label.GetY(), 40 + i * rowHeight + 6) << "row " << i;
        EXPECT_EQ(cell._label.GetFont(), &app._fonts[1]);
        EXPECT_FALSE(cell._label.IsVisible()) << "no lines yet";
    }
    EXPECT_EQ(view.Bar().GetAbsolutePosition().x, 20 + 173);
    EXPECT_EQ(view.Bar().GetAbsolutePosition().y, 40 + 3);
    EXPECT_EQ(view.Bar().GetPositionCount(), 1);
}

TEST_F(ChatListViewTest, InitRebuildsTheAnswerSource) {
    AddLines(view.Answers(), 0, 4);
    view.Init();
    EXPECT_EQ(view.Answers().Count(), 0) << "outside a game there are no wrong answers";
}

TEST_F(ChatListViewTest, RowsShowTheLinesAndHideTheRestTheBarOnlyWhenTheyOverflow) {
    struct Case {
        int lines;
        int first;
        int shown;
        bool barEnabled;
    } cases[] = {{0, 0, 0, false}, {10, 0, 10, false}, {17, 0, 17, false}, {18, 1, 17, true}, {40, 23, 17, true}};
    // With 17 rows the first line shown is lines - 17 once they overflow: 1 for 18 lines, 23 for
    // 40. Exactly 17 still fit, so the bar stays disabled.
    for (const Case& c : cases) {
        view.History().Clear();
        view.Init();
        Fill(c.lines);
        EXPECT_EQ(Rows(), Expect(c.first, c.shown)) << c.lines << " lines";
        EXPECT_EQ(view.Bar().Thumb().IsEnabled(), c.barEnabled) << c.lines << " lines";
        EXPECT_EQ(view.Bar().UpButton().IsEnabled(), c.barEnabled) << c.lines << " lines";
        // Clears the root and puts the view back, so that the next case's Init starts from the
        // same state.
        root.RemoveAll(&root.cast);
        root.AddChild(&view);
    }
}

TEST_F(ChatListViewTest, ARefreshBringsBackTheNewestLinesAfterScrollingUp) {
    view.Init();
    Fill(40);
    ASSERT_EQ(Rows(), Expect(23, 17));
    // Moves the top index to 0, away from the newest lines, so that the refresh has something to
    // correct.
    view.Bar().Scroll(0);
    ASSERT_EQ(Rows(), Expect(0, 17)) << "the user scrolled to the top";
    view.Refresh();
    EXPECT_EQ(Rows(), Expect(23, 17));

    view.Bar().Scroll(0);
    AddLines(view.History(), 40, 1);
    view.Refresh();
    // 41 lines leave 41 - 17 = 24 as the top index.
    EXPECT_EQ(Rows(), Expect(24, 17));
    EXPECT_EQ(view.Bar().GetTopIndex(), 24);
}

TEST_F(ChatListViewTest, EachLineKeepsTheColourItWasAddedWith) {
    view.Init();
    const SeatTable& seats = app.GetRoster().seats;
    // The last two lie outside the table. Six lines fit into the 17 rows, so row i shows the line
    // added with indices[i].
    const int indices[] = {3, 0, 19, 22, 99, -1};
    for (int index : indices) {
        ChatLine line(L"seat line", 1, index);
        view.History().Add(&line);
    }
    view.Refresh();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(view.Rows().At(i)._label.GetColor(), seats.GetColor(indices[i])) << "index " << indices[i];
    // The loop compares with the table's own answer, which would also hold for an arbitrary
    // fallback; this fixes the colour for index 99.
    EXPECT_EQ(view.Rows().At(4)._label.GetColor(), seats.GetColor(0)) << "out of range draws colour 0";
}

TEST_F(ChatListViewTest, ASendersLineKeepsTheSeatColourItWasSaidIn) {
    ChatScreen screen;
    ChatListView& panel = screen.GetChatPanel();
    root.AddChild(&panel);
    panel.Init();
    PlayerRoster& roster = app.GetRoster();
    auto arrive = [&](const wchar_t* name) {
        PlayerRecord p;
        p.SetName(name);
        roster.AddPlayer(p);
    };
    for (const wchar_t* name : {L"anna", L"bob", L"cara", L"dan"})
        arrive(name);
    ASSERT_EQ(roster.GetSeat(L"dan"), 3);
    screen.AddChatMessage(L"dan", L"hi");

    // dan leaves, another player takes seat 3, and dan comes back to bob's seat 1.
    roster.RemovePlayer(L"dan");
    // Seats 0 to 2 are taken, so erik gets the 3 that dan left. Once bob has gone, seat 1 is the
    // free one for dan's return.
    arrive(L"erik");
    roster.RemovePlayer(L"bob");
    arrive(L"dan");
    ASSERT_EQ(roster.GetSeat(L"erik"), 3);
    ASSERT_EQ(roster.GetSeat(L"dan"), 1);
    screen.AddChatMessage(L"dan", L"again");
    panel.Refresh();

    const SeatTable& seats = roster.seats;
    ASSERT_NE(seats.GetColor(3), seats.GetColor(1)) << "the two seats must be told apart";
    EXPECT_EQ(panel.Rows().At(0)._label._text, L"dan:  hi");
    // The older line keeps the colour of seat 3 although erik sits there now: the colour is stored
    // with the line and not looked up by name when drawing.
    EXPECT_EQ(panel.Rows().At(0)._label.GetColor(), seats.GetColor(3));
    EXPECT_EQ(panel.Rows().At(1)._label._text, L"dan:  again");
    EXPECT_EQ(panel.Rows().At(1)._label.GetColor(), seats.GetColor(1));
    // The panel belongs to the local screen, which is destroyed before the fixture's root, so it
    // must be taken off the root first.
    root.RemoveChild(&panel);
}

TEST_F(ChatListViewTest, ARefreshRedrawsARowOnlyWhenItsTextChanged) {
    view.Init();
    Fill(5);
    ChatCell& row = view.Rows().At(0);
    // The label counts its renders, so an unchanged number proves that the two refreshes drew
    // nothing again.
    const unsigned long drawn = row._label.Renders();
    view.Refresh();
    view.Refresh();
    EXPECT_EQ(row._label.Renders(), drawn);
    view.History().Clear();
    AddLines(view.History(), 100, 1);
    view.Refresh();
    // Row 0 now has another text and must be drawn anew, while the rows after it lose their lines.
    EXPECT_GT(row._label.Renders(), drawn);
    EXPECT_EQ(row._label._text, Text(100));
    EXPECT_FALSE(view.Rows().At(1)._label.IsVisible());
    EXPECT_EQ(view.Rows().At(1)._label._text, L" ") << "a row without a line holds a single space";
}
