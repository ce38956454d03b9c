// The scroll bar: its position table, the arrow, track and bottom buttons clicked through
// the cast, dragging the thumb with the rows following, and the snap on release.

#include "ListTestKit.h"

using namespace listkit;

namespace {

// A list of 17 rows at (50, 100); the bar, 244 long, at (110, 0) in it: (160, 100) on screen.
class ScrollBarTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite, so the tests share one set of images.
    static void SetUpTestSuite() { DefineBarImages(244); }

    // Has to be called first in each test, as nothing is connected before it. The bar gets the
    // t_back image only with back set and the t_bottom image only with bottom set.
    void Build(int items, bool back = false, bool bottom = false) {
        source = std::make_unique<NumSource>(items);
        root.AddChild(&list);
        list.SetPosition(Point(50, 100));
        bar.SetImages(L"t_up", L"t_down", bottom ? L"t_bottom" : L"", L"t_thumb", back ? L"t_back" : L"");
        list.Init(&bar, &rows, source.get(), L"t_row", Point(110, 0), 244);
    }
    // Turns the screen position into one within the bar, the unit of the position table, by taking
    // off the list's y of 100.
    int ThumbY() { return bar.Thumb().GetY() - 100; }
    std::vector<int> Positions() {
        std::vector<int> v;
        for (int i = 0; i < bar.GetPositionCount(); ++i)
            v.push_back(bar.GetPositionAt(i));
        return v;
    }
    // Rows show items first..first+16.
    void ExpectRowsFrom(int first) {
        for (int i = 0; i < 17; ++i)
            ASSERT_EQ(rows.At(i).shown, first + i) << "row " << i;
    }

    Root root;
    ListView list;
    // The list receives only a raw pointer to the source, so the fixture has to own it for as long
    // as it is in use.
    std::unique_ptr<NumSource> source;
    NumRows rows{17};
    ScrollBar bar;
};

} // namespace

TEST_F(ScrollBarTest, PositionTableHasOnePlacePerFirstItemAndEndsAtTheTravel) {
    Build(26);
    // The up arrow, down arrow and thumb take 15 each, which leaves 244 - 45 = 199.
    EXPECT_EQ(bar.GetTravel(), 199);
    // 26 items in 17 rows give 26 - 17 + 1 = 10 places. The step is 199 / 9 = 22, rounded down, so
    // nine steps would end at 213. The last place is therefore set to 15 + 199 = 214, and the last
    // gap is 23.
    EXPECT_EQ(Positions(), (std::vector<int>{15, 37, 59, 81, 103, 125, 147, 169, 191, 214}));
    EXPECT_EQ(bar.UpButton().GetY(), 100);
    EXPECT_EQ(bar.DownButton().GetY(), 100 + 229);
    EXPECT_EQ(bar.Thumb().GetX(), 160);
    EXPECT_EQ(ThumbY(), 15);
    EXPECT_LT(bar.Thumb().GetPriority(), bar.UpButton().GetPriority()) << "the thumb is drawn on top";
    ExpectRowsFrom(0);
}

TEST_F(ScrollBarTest, FewItemsGiveOnePlaceAndEveryScrollLandsThere) {
    Build(5);
    EXPECT_EQ(Positions(), (std::vector<int>{15}));
    for (int mode : {0, 1, 2}) {
        bar.Scroll(mode);
        EXPECT_EQ(bar.GetTopIndex(), 0);
        EXPECT_EQ(rows.At(0).shown, 0);
        // Rows past the last item show -1.
        EXPECT_EQ(rows.At(5).shown, -1);
    }
    bar.ScrollTo(3);
    EXPECT_EQ(ThumbY(), 15);
}

TEST_F(ScrollBarTest, ArrowsMoveOnePlaceAndStopAtTheEnds) {
    Build(26);
    const int upX = 165, upY = 105, downY = 100 + 229 + 5;
    root.Click(upX, upY);
    EXPECT_EQ(bar.GetTopIndex(), 0) << "up at the top does nothing";
    root.Click(upX, downY);
    EXPECT_EQ(bar.GetTopIndex(), 1);
    ExpectRowsFrom(1);
    // More clicks than the 8 places left, so the later ones meet the end stop.
    for (int i = 0; i < 12; ++i)
        root.Click(upX, downY);
    EXPECT_EQ(bar.GetTopIndex(), 9) << "down at the bottom does nothing";
    EXPECT_EQ(ThumbY(), 214);
    ExpectRowsFrom(9);
    root.Click(upX, upY);
    EXPECT_EQ(bar.GetTopIndex(), 8);
}

TEST_F(ScrollBarTest, TrackClicksMoveOnePlaceTowardsThePress) {
    Build(26, true);
    bar.ScrollTo(4); // thumb 103..118 within the bar
    // A press on the track moves one place and does not jump to the pointer: from place 4, at 103,
    // a press at 60 leads to 3.
    root.Click(165, 100 + 60);
    EXPECT_EQ(bar.GetTopIndex(), 3) << "above the thumb";
    root.Click(165, 100 + 200);
    EXPECT_EQ(bar.GetTopIndex(), 4) << "below the thumb";
    root.Click(165, 100 + 200);
    EXPECT_EQ(bar.GetTopIndex(), 5);
    ExpectRowsFrom(5);
}

TEST_F(ScrollBarTest, BottomButtonJumpsToTheLastPlace) {
    Build(26, false, true);
    // The bottom button (10 high) sits under the down arrow and shortens the travel.
    EXPECT_EQ(bar.BottomButton().GetY(), 100 + 229);
    // The button takes 10 from the bar's end: 244 - 10 - 15 = 219 for the arrow and 199 - 10 = 189
    // for the travel.
    EXPECT_EQ(bar.DownButton().GetY(), 100 + 219);
    EXPECT_EQ(bar.GetTravel(), 189);
    EXPECT_EQ(Positions().back(), 15 + 189);
    root.Click(165, 100 + 236); // below the down arrow it overlaps
    EXPECT_EQ(bar.GetTopIndex(), 9);
    ExpectRowsFrom(9);
}

TEST_F(ScrollBarTest, DraggingTheThumbIsClampedAndTheRowsFollowLive) {
    Build(26);
    root.Press(165, 100 + 15 + 5); // 5 below the thumb's top
    ASSERT_TRUE(bar.IsDragging());
    EXPECT_EQ(root.cast.GetInputCatcher(), &bar);

    // The thumb keeps the 5 pixels between its top and the pointer, so it lands at 103. That is
    // the place with index 4, and the rows follow before the release.
    root.Drag(165, 100 + 103 + 5);
    EXPECT_EQ(ThumbY(), 103);
    ExpectRowsFrom(4);
    bar.Scroll(0);
    EXPECT_EQ(ThumbY(), 103) << "no scrolling while dragging";

    // The pointer is far outside the bar, but the catcher still gets the movement and the thumb
    // stops at its limit.
    root.Drag(165, 0);
    EXPECT_EQ(ThumbY(), 15) << "just below the up arrow";
    root.Drag(165, 600);
    EXPECT_EQ(ThumbY(), 229 - 15) << "resting on the down arrow";
    ExpectRowsFrom(9);

    root.Release(165, 600);
    EXPECT_FALSE(bar.IsDragging());
    EXPECT_EQ(root.cast.GetInputCatcher(), nullptr);
    EXPECT_EQ(ThumbY(), 214);
}

TEST_F(ScrollBarTest, ReleaseSnapsToTheNearestPlaceTiesGoingUp) {
    Build(26);
    struct Case {
        int thumbY, index;
    } cases[] = {{26, 0}, {27, 1}, {48, 1}, {49, 2}, {200, 8}, {203, 9}};
    for (const Case& c : cases) {
        bar.ScrollTo(0);
        root.Press(165, 100 + 15);
        root.Drag(165, 100 + c.thumbY);
        ASSERT_EQ(ThumbY(), c.thumbY);
        root.Release(165, 100 + c.thumbY);
        EXPECT_EQ(bar.GetTopIndex(), c.index) << c.thumbY;
        EXPECT_EQ(ThumbY(), bar.GetPositionAt(c.index)) << c.thumbY;
        EXPECT_EQ(rows.At(0).shown, c.index) << c.thumbY;
    }
}

TEST_F(ScrollBarTest, PressesBesideTheThumbStartNoDrag) {
    Build(26);
    // The thumb covers 15 to 30 and the press is at 50, so the bar must refuse it and leave the
    // input catcher unset.
    EXPECT_FALSE(bar.ChildNotify(165, 100 + 50, 1));
    EXPECT_FALSE(bar.IsDragging());
    EXPECT_EQ(root.cast.GetInputCatcher(), nullptr);
}

TEST_F(ScrollBarTest, ScrollModesAndNearBottom) {
    Build(26);
    bar.Scroll(2);
    EXPECT_EQ(bar.GetTopIndex(), 9);
    EXPECT_TRUE(bar.IsNearBottom());
    // 244 / 3 is 81 in whole numbers, so the limit is 162: place 7 at 169 is beyond it, place 6 at
    // 147 is not.
    bar.ScrollTo(7); // 169 > 2 * (244 / 3)
    EXPECT_TRUE(bar.IsNearBottom());
    bar.ScrollTo(6); // 147
    EXPECT_FALSE(bar.IsNearBottom());
    bar.Scroll(7);
    EXPECT_EQ(bar.GetTopIndex(), 6) << "unknown modes do nothing";
    bar.Scroll(0);
    EXPECT_EQ(bar.GetTopIndex(), 0);
    ExpectRowsFrom(0);
}

TEST_F(ScrollBarTest, RebindSizesTheTableForTheNewSource) {
    Build(26);
    bar.ScrollTo(9);
    NumSource longer(60);
    bar.Rebind(&longer);
    // 60 - 17 + 1 = 44 places. The thumb was on the last of 10, so it goes to the last of 44,
    // index 43, instead of staying at index 9.
    EXPECT_EQ(bar.GetPositionCount(), 44);
    EXPECT_EQ(bar.GetTopIndex(), 43) << "the thumb stays at the end";
    EXPECT_EQ(rows.At(0).shown, 43);
}
