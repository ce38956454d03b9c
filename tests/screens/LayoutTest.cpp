// The layout toolkit: positions down nested groups (at once and gliding), showing and
// hiding a subtree, emptying it with and without a cast, presses climbing to the group
// that handles them, and labels drawing only changed texts.

#include "screens/Layout.h"
#include "framework/cast/Cast.h"
#include "framework/core/Clock.h"
#include "framework/testing/FakeClockScope.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The top of a tree: its own cast, and it handles every press that reaches it.
class Root : public LayoutGroup {
public:
    Cast* GetCast() override { return &cast; }
    bool ChildNotify(int x, int y, int button) override {
        presses.push_back({x, y, button});
        return true;
    }
    void MouseMoved(int x, int y, bool flag) override { moves.push_back({x, y, flag ? 1 : 0}); }
    struct Event {
        int x, y, b;
    };
    Cast cast;
    std::vector<Event> presses, moves;
};

class CountingLabel : public Label {
public:
    void SetText(const std::wstring& text, bool flag = false) override {
        ++sets;
        Label::SetText(text, flag);
    }
    int sets = 0;
};

Point At(const CastMember& m) {
    return Point(m.GetX(), m.GetY());
}

class LayoutTree : public ::testing::Test {
protected:
    void SetUp() override {
        root.AddChild(&outer);
        outer.SetPosition(Point(100, 200));
        outer.AddChild(&inner);
        inner.SetPosition(Point(10, 20));
        inner.AddSprite(&sprite, L"", Point(5, 5), 10);
        outer.AddLabel(&label, L"hello", nullptr, Point(1, 2), 100, 11);
        inner.AddChild(&empty);
    }
    // Members go before the groups that list them, as in a window class.
    Root root;
    LayoutGroup outer, inner, empty;
    Sprite sprite;
    CountingLabel label;
};

} // namespace

TEST_F(LayoutTree, PositionsAddUpAndTheSubtreeFollowsItsGroup) {
    EXPECT_EQ(inner.GetAbsolutePosition(), Point(110, 220));
    EXPECT_EQ(inner.GetPosition(), Point(10, 20));
    EXPECT_EQ(sprite.GetAbsolutePosition(), Point(115, 225));
    EXPECT_EQ(At(sprite), Point(115, 225));
    EXPECT_EQ(At(label), Point(101, 202));

    outer.SetPosition(Point(300, 0));
    EXPECT_EQ(At(sprite), Point(315, 25));
    EXPECT_EQ(At(label), Point(301, 2));
    EXPECT_EQ(sprite.GetPosition(), Point(5, 5)) << "relative positions stay";

    sprite.SetPosition(Point(0, 0));
    EXPECT_EQ(At(sprite), Point(310, 20));
}

TEST_F(LayoutTree, TheAnimatedFormGlidesEveryMemberOverTheTime) {
    fw::test::FakeClockScope clock;
    outer.SetPosition(Point(0, 0), 400);
    EXPECT_EQ(At(sprite), Point(115, 225)) << "nothing jumps";
    EXPECT_EQ(sprite.GetAbsolutePosition(), Point(15, 25));
    clock.Advance(200);
    root.cast.Update(fw::Ticks());
    EXPECT_GT(sprite.GetX(), 15);
    EXPECT_LT(sprite.GetX(), 115);
    clock.Advance(250);
    root.cast.Update(fw::Ticks());
    EXPECT_EQ(At(sprite), Point(15, 25));
    EXPECT_EQ(At(label), Point(1, 2));
}

TEST_F(LayoutTree, AddingPutsMembersInTheScreensCastWithTheirLook) {
    EXPECT_EQ(sprite.GetCast(), &root.cast);
    EXPECT_EQ(label.GetCast(), &root.cast);
    EXPECT_EQ(sprite.GetPriority(), 10);
    EXPECT_FALSE(sprite.AllowInput());
    EXPECT_FALSE(label.AllowInput());
    EXPECT_TRUE(label.HasDropShadow());
    EXPECT_EQ(sprite.GetParent(), &inner);

    LayoutGroup loose;
    Sprite orphan;
    loose.AddSprite(&orphan, L"", Point(1, 1), 3);
    EXPECT_EQ(orphan.GetCast(), nullptr) << "a group in no screen has no cast";
}

TEST_F(LayoutTree, ShowAndHideReachNestedGroupsAndSkipMemberlessChildren) {
    outer.Show(false);
    EXPECT_FALSE(sprite.IsVisible());
    EXPECT_FALSE(label.IsVisible());
    outer.Show(true);
    EXPECT_TRUE(sprite.IsVisible());
    EXPECT_TRUE(label.IsVisible());
}

TEST_F(LayoutTree, RemoveAllEmptiesTheSubtreeAndOnlyTouchesTheCastItIsGiven) {
    outer.RemoveAll(nullptr);
    EXPECT_TRUE(outer.Children().empty());
    EXPECT_TRUE(inner.Children().empty());
    EXPECT_TRUE(root.cast.Contains(&sprite));
    EXPECT_EQ(sprite.GetParent(), &inner) << "children are not told";

    inner.AddChild(&sprite);
    outer.AddChild(&inner);
    outer.AddChild(&label);
    outer.RemoveAll(&root.cast);
    EXPECT_FALSE(root.cast.Contains(&sprite));
    EXPECT_FALSE(root.cast.Contains(&label));
    EXPECT_TRUE(inner.Children().empty());
}

TEST_F(LayoutTree, PressesClimbToTheHandlingGroupUnchanged) {
    EXPECT_TRUE(sprite.MouseDown(117, 230, 1));
    ASSERT_EQ(root.presses.size(), 1u);
    EXPECT_EQ(root.presses[0].x, 117);
    EXPECT_EQ(root.presses[0].y, 230);
    EXPECT_EQ(root.presses[0].b, 1);

    LayoutGroup lone, cell;
    Sprite nowhere, unattached;
    lone.AddChild(&cell);
    cell.AddChild(&nowhere);
    EXPECT_FALSE(nowhere.MouseDown(1, 1, 1));
    EXPECT_FALSE(unattached.MouseDown(1, 1, 1));

    // Pointer movement reaches the group of the member, one level only.
    sprite.OnMouseOver(3, 4, true);
    label.OnMouseOver(5, 6, false);
    EXPECT_TRUE(root.moves.empty()) << "the sprite's group is inner, whose MouseMoved is empty";
    root.AddChild(&unattached);
    unattached.OnMouseOver(7, 8, true);
    ASSERT_EQ(root.moves.size(), 1u);
    EXPECT_EQ(root.moves[0].x, 7);
}

TEST_F(LayoutTree, SetTextIfChangedDrawsOnlyANewText) {
    label.SetText(L"one");
    label.sets = 0;
    label.SetTextIfChanged(L"one");
    EXPECT_EQ(label.sets, 0);
    label.SetTextIfChanged(L"two");
    EXPECT_EQ(label.sets, 1);
    EXPECT_EQ(label._text, L"two");
    EXPECT_EQ(label.GetText(), L"two");
}

// A screen laid out again re-adds its labels with their first texts; the old text must then
// count as changed, or a room name or a player in the same row is never drawn again.
TEST_F(LayoutTree, ALabelAddedAgainDrawsItsOldTextOnceMore) {
    label.SetText(L"Busy Bees");
    outer.DetachChild(&label); // as the screen empties itself before laying out again
    outer.AddLabel(&label, L"Room", nullptr, Point(1, 2), 100, 11);
    EXPECT_EQ(label.GetText(), L"Room");
    label.SetTextIfChanged(L"Busy Bees");
    EXPECT_EQ(label.GetText(), L"Busy Bees");
}

TEST(LayoutGroupLife, AGroupLeavesItsParentAndALeafLeavesItsCast) {
    Root root;
    {
        LayoutGroup child;
        root.AddChild(&child);
        EXPECT_EQ(root.Children().size(), 1u);
    }
    EXPECT_TRUE(root.Children().empty());

    root.RemoveChild(&root); // not a child: nothing happens
    {
        Sprite sprite;
        root.AddSprite(&sprite, L"", Point(0, 0), 1);
        EXPECT_TRUE(root.cast.Contains(&sprite));
        root.RemoveChild(&sprite);
    }
    EXPECT_TRUE(root.cast.Members().empty());
}

// A window hung on a screen may outlive the screen, or go first: either way neither keeps a
// pointer to the other (the sanitizer build catches a stale one).
TEST(LayoutLifetime, ParentAndChildMayGoInEitherOrder) {
    auto child = std::make_unique<LayoutGroup>();
    {
        LayoutGroup parent;
        parent.AddChild(child.get());
        EXPECT_EQ(child->GetParent(), &parent);
    }
    EXPECT_EQ(child->GetParent(), nullptr);

    LayoutGroup parent;
    {
        LayoutGroup inner;
        parent.AddChild(&inner);
        parent.AddChild(child.get());
    }
    parent.RemoveChild(child.get());
    EXPECT_EQ(child->GetParent(), nullptr);
    parent.Show(false); // walks the children: the gone one must not be among them
}
