// List views: rows stacked over the data source, empty rows hidden, the point-to-item
// mapping, and the scroll place kept across refreshes, added items and a new source.

#include "ListTestKit.h"

using namespace listkit;

namespace {

// Fills a list view from a numbered source and checks which item each row shows, so a mapping
// error appears as a wrong number. The fixture builds list, rows and optional bar in one call,
// after which tests scroll, add items or swap the source. Expected values follow from rows 20 high
// in a list whose top is at y 100, and from a 244 long bar.
class ListViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { DefineBarImages(244); }

    // A list at (50, 100) with `rows` rows; with a bar, the bar is 244 long at (110, 0).
    void Build(int items, int rows, bool withBar) {
        source = std::make_unique<NumSource>(items);
        rowSet = std::make_unique<NumRows>(rows);
        // The list joins the root before Init, so the cells' sprites find a cast when they are
        // added.
        root.AddChild(&list);
        list.SetPosition(Point(50, 100));
        bar.SetImages(L"t_up", L"t_down", L"", L"t_thumb", L"");
        list.Init(withBar ? &bar : nullptr, rowSet.get(), source.get(), L"t_row", Point(110, 0), 244);
    }

    // Destruction runs in reverse order: bar and cells go before the list that holds them, and the
    // root with its cast goes last.
    Root root;
    ListView list;
    std::unique_ptr<NumSource> source;
    std::unique_ptr<NumRows> rowSet;
    ScrollBar bar;
};

// The second argument is a count, not an end: Range(11, 17) runs from 11 to 27.
std::vector<int> Range(int from, int count) {
    std::vector<int> v;
    for (int i = 0; i < count; ++i)
        v.push_back(from + i);
    return v;
}

} // namespace

TEST_F(ListViewTest, InitStacksTheRowsAndHidesThoseWithoutAnItem) {
    Build(3, 5, false);
    EXPECT_EQ(source->updates, 1) << "Init brings the source up to date";
    EXPECT_EQ(rowSet->Shown(), (std::vector<int>{0, 1, 2, -1, -1}));
    for (int i = 0; i < 5; ++i) {
        NumCell& cell = rowSet->At(i);
        EXPECT_EQ(cell.GetParent(), &list) << "cells hang in the list view itself";
        EXPECT_EQ(cell.back.GetY(), 100 + 20 * i);
        EXPECT_EQ(cell.back.GetX(), 50);
        EXPECT_EQ(cell.back.IsVisible(), i < 3) << "row " << i;
    }
    EXPECT_EQ(list.GetRowWidth(), 100);
}

// The filled flag outranks Show(true), so showing a whole list can't reveal rows without an item.
TEST_F(ListViewTest, AnEmptyCellStaysHiddenWhenShown) {
    Build(1, 2, false);
    NumCell& cell = rowSet->At(0);
    cell.SetFilled(false);
    cell.Show(true);
    EXPECT_FALSE(cell.back.IsVisible());
    cell.SetFilled(true);
    cell.Show(true);
    EXPECT_TRUE(cell.back.IsVisible());
    list.Show(false);
    EXPECT_FALSE(cell.back.IsVisible());
}

TEST_F(ListViewTest, TheBarIsEnabledOnlyWithMoreItemsThanRows) {
    Build(17, 17, true);
    EXPECT_FALSE(bar.Thumb().IsEnabled());
    EXPECT_FALSE(bar.UpButton().IsEnabled());
    EXPECT_EQ(bar.GetPositionCount(), 1);
    // A local is enough here, since NumSource::Add stores a copy.
    NumItem extra(17);
    list.AddItem(&extra);
    EXPECT_TRUE(bar.Thumb().IsEnabled());
    EXPECT_TRUE(bar.DownButton().IsEnabled());
    EXPECT_EQ(bar.GetPositionCount(), 2);
}

// The item is the top index plus dy / 20: with 5 on top, dy 45 falls in row 2 and gives item 7.
// Offsets 19 and 20 sit on either side of a row border.
TEST_F(ListViewTest, RowAtMapsAScreenRowToTheItemShownThere) {
    Build(26, 17, true);
    bar.ScrollTo(5);
    struct Case {
        int dy;
        int item;
    } cases[] = {{0, 5}, {19, 5}, {20, 6}, {45, 7}, {16 * 20 + 19, 21}};
    for (const Case& c : cases) {
        ListItem* item = list.RowAt(100 + c.dy);
        ASSERT_NE(item, nullptr) << c.dy;
        EXPECT_EQ(static_cast<NumItem*>(item)->n, c.item) << c.dy;
    }
}

TEST_F(ListViewTest, RowAtBelowTheLastItemIsNull) {
    Build(3, 5, false);
    EXPECT_EQ(static_cast<NumItem*>(list.RowAt(100 + 2 * 20 + 1))->n, 2);
    EXPECT_EQ(list.RowAt(100 + 3 * 20), nullptr);
    EXPECT_EQ(list.RowAt(100 + 4 * 20 + 19), nullptr);
}

TEST_F(ListViewTest, RefreshAfterMoreItemsKeepsTheThumbWhereItWas) {
    Build(26, 17, true);
    // The thumb travels 244 - 3 * 15 = 199, from 15 to 214. Ten positions leave nine steps of 22,
    // so position 5 is at 15 + 5 * 22 = 125.
    bar.ScrollTo(5); // thumb at 125 within the bar
    ASSERT_EQ(bar.Thumb().GetY() - bar.GetAbsolutePosition().y, 125);
    for (int i = 26; i < 36; ++i)
        source->items.emplace_back(i);
    // The items went straight into the source, so the view learns of them only through this call.
    // The thumb's pixel place is kept and the top index is worked out anew from it.
    list.Refresh();
    // 20 positions 10 apart: 125 is position 11.
    EXPECT_EQ(bar.GetPositionCount(), 20);
    EXPECT_EQ(bar.GetTopIndex(), 11);
    EXPECT_EQ(bar.Thumb().GetY() - bar.GetAbsolutePosition().y, 125);
    EXPECT_EQ(rowSet->Shown(), Range(11, 17));
}

TEST_F(ListViewTest, AddItemKeepsTheScrollPosition) {
    Build(26, 17, true);
    bar.ScrollTo(9);
    NumItem extra(26);
    list.AddItem(&extra);
    EXPECT_EQ(source->Count(), 27);
    EXPECT_EQ(bar.GetPositionCount(), 11);
    // The thumb stays at 214, now the last of eleven places (step 19).
    EXPECT_EQ(bar.GetTopIndex(), 10);
    EXPECT_EQ(rowSet->Shown(), Range(10, 17));
}

TEST_F(ListViewTest, ANewSourceRebuildsTheRowsAndTheBarFollows) {
    Build(26, 17, true);
    NumSource small(4);
    list.SetDataSource(&small);
    EXPECT_EQ(list.GetDataSource(), &small);
    EXPECT_EQ(bar.GetPositionCount(), 1);
    EXPECT_FALSE(bar.Thumb().IsEnabled());
    std::vector<int> expected = Range(0, 4);
    // The 13 rows past the fourth item report -1, which NumCell sets for a null item.
    expected.resize(17, -1);
    EXPECT_EQ(rowSet->Shown(), expected);
}
