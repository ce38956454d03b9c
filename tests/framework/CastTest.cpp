// Casts: ownership, SafeDelete, drawing order, the fade, listener lifetime, text images.
#include "CastTestApp.h"

#include "framework/audio/Audio.h"
#include "framework/audio/Sound.h"
#include "framework/cast/AnimationManager.h"
#include "framework/cast/Cast.h"
#include "framework/cast/CastMemberImage.h"
#include "framework/cast/CastMemberTextImage.h"
#include "framework/gfx/Font.h"
#include "framework/testing/Harness.h"

#include <gtest/gtest.h>

namespace {

// The tests drive casts, members and fades through a booted application, and judge the results
// from screen pixels, recorded callbacks and flags that a member sets as it dies. The fixture
// boots and steps the application before it borrows the current cast, so a test body starts with a
// cast in place. Drawing and fades move on only inside the harness's steps, so a change must be
// followed by a step before its pixels are read. Members made with new belong to the test unless
// it marks them as owned by their cast.
class Tracked : public CastMemberImage {
public:
    explicit Tracked(bool* gone) : _gone(gone) {}
    ~Tracked() override { *_gone = true; }

private:
    bool* _gone;
};

// Keeps bare pointers that may already be dead when a test looks at them, so tests check how many
// there are and never follow them.
class Removals : public RemoveListener {
public:
    void Remove(CastMember* m) override { removed.push_back(m); }
    std::vector<CastMember*> removed;
};

class Cues : public CueListener {
public:
    void Cue(CastMember* m, int code, int value) override { got.push_back({m, code, value}); }
    void CuePoint(CastMember* m, int code, int value) override { got.push_back({m, code, value}); }
    // A sound notice shares the list with the cues, so one size check covers all three callbacks.
    // State 7 is stored as a null member with code -7.
    void ChangeStateSound(int state, int) override { got.push_back({nullptr, -state, 0}); }
    using CueListener::Cue;
    struct Got {
        CastMember* m;
        int code, value;
    };
    std::vector<Got> got;
};

struct CastFixture : ::testing::Test {
    fw::test::Harness h;
    castapp::App app;
    Cast* cast = nullptr;
    // A failed boot ends SetUp at once. GoogleTest then skips the test body, so the null cast
    // pointer isn't used, but it still runs TearDown.
    void SetUp() override {
        ASSERT_TRUE(h.Boot(app));
        h.Step();
        cast = h.CurrentCast();
    }
    void TearDown() override { h.Shutdown(); }
    Color Pixel(int x, int y) {
        Canvas* s = app.GetAnimationManager()->GetScreenCanvas();
        return s->GetPixel(x, y);
    }
};

using Casts = CastFixture;

TEST_F(Casts, SafeDeleteFindsTheMembersOwnCastTellsAndDeletes) {
    Cast other;
    Removals rl;
    bool gone = false;
    auto* m = new Tracked(&gone);
    m->SetRemoveListener(&rl);
    m->SetCast(&other);
    // SafeDelete is static, so the object it is called through plays no part; the member's own
    // cast pointer decides where it is removed.
    cast->SafeDelete(m); // called on another cast than the member's
    EXPECT_TRUE(gone);
    ASSERT_EQ(rl.removed.size(), 1u);
    EXPECT_TRUE(other.Members().empty());
    Cast::SafeDelete(nullptr);
}

TEST_F(Casts, ACurrentCastMadeWithoutAManagerLeavesTheManagerWhenDestroyed) {
    AnimationManager* manager = app.GetAnimationManager();
    auto* own = new Cast();
    manager->SetCast(own);
    delete own;
    // The manager didn't create this cast, yet the cast's destructor must still make it fall back
    // to its default cast, or the next step would draw freed memory.
    EXPECT_EQ(manager->GetCast(), manager->GetDefaultCast());
    h.Step(); // draws the default cast, not the freed one
}

TEST_F(Casts, ACastOutlivingItsManagerForgetsIt) {
    // At shut-down a screen's cast may go after the manager it was made for.
    auto* manager = new AnimationManager(nullptr);
    // This local hides the fixture's cast. Holding it by pointer lets the test destroy it after
    // the manager, the reverse of the usual order.
    auto cast = std::make_unique<Cast>(manager);
    manager->SetCast(cast.get());
    EXPECT_EQ(cast->GetAnimationManager(), manager);
    delete manager;
    EXPECT_EQ(cast->GetAnimationManager(), nullptr);
    cast.reset(); // touches nothing of the deleted manager
    EXPECT_EQ(AnimationManager::Instance(), app.GetAnimationManager());
}

TEST_F(Casts, RemoveNeverDeletesAndTheDestructorDeletesOnlyCastOwnedMembers) {
    bool keptGone = false, ownedGone = false;
    auto* kept = new Tracked(&keptGone);
    auto* owned = new Tracked(&ownedGone);
    Removals rl;
    {
        Cast c;
        kept->SetCast(&c);
        kept->SetRemoveListener(&rl);
        // Remove detaches the member and tells its listener once, but leaves it alive. It can
        // therefore join the same cast again below and meet the destructor too.
        c.Remove(kept, true);
        EXPECT_FALSE(keptGone);
        EXPECT_EQ(rl.removed.size(), 1u);
        kept->SetCast(&c);
        owned->SetCast(&c);
        owned->SetCastOwned(true);
    }
    EXPECT_TRUE(ownedGone);
    EXPECT_FALSE(keptGone);
    // The dying cast clears the back pointer of a member it doesn't own, so deleting that member
    // later won't reach into a dead cast.
    EXPECT_EQ(kept->GetCast(), nullptr);
    delete kept;
}

TEST_F(Casts, MembersFromAnImageKeyShowAtOnceAndLowerPrioritiesDrawOnTop) {
    castapp::SolidImage(L"img_red", 50, 50, Color(255, 0, 0));
    castapp::SolidImage(L"img_blue", 50, 50, Color(0, 0, 255));
    // Red covers 100 to 149 on both axes and blue 120 to 169. Point 130 lies in both, so it shows
    // which is on top, while 105 lies in red alone. Moving red from 81 to 79 puts it below blue's
    // 80 and so in front.
    auto* red = new CastMemberImage(cast, L"img_red", 100, 100, 81);
    auto* blue = new CastMemberImage(cast, L"img_blue", 120, 120, 80);
    EXPECT_TRUE(red->IsVisible());
    h.Step();
    EXPECT_EQ(Pixel(130, 130), Color(0, 0, 255));
    EXPECT_EQ(Pixel(105, 105), Color(255, 0, 0));
    red->SetPriority(79);
    h.Step();
    EXPECT_EQ(Pixel(130, 130), Color(255, 0, 0));
    Cast::SafeDelete(red);
    Cast::SafeDelete(blue);
}

TEST_F(Casts, FadeDimsBelowTheFadePriorityAndCuesAtTheEnd) {
    castapp::SolidImage(L"img_white", 50, 50, Color(255, 255, 255));
    auto* low = new CastMemberImage(cast, L"img_white", 0, 0, 100);
    auto* top = new CastMemberImage(cast, L"img_white", 100, 0, 1);
    AnimationManager* m = app.GetAnimationManager();
    Cues cues;
    // With the limit at 3, the member at priority 100 is dimmed to black and the one at priority 1
    // keeps its white.
    m->SetFadePriority(3);
    m->FadeTo(0, 100, &cues);
    h.Step(5);
    EXPECT_EQ(Pixel(10, 10), Color(0, 0, 0));
    EXPECT_EQ(Pixel(110, 10), Color(255, 255, 255)) << "a lower number stays above the dimming";
    ASSERT_EQ(cues.got.size(), 1u);
    EXPECT_EQ(cues.got[0].m, nullptr);
    EXPECT_EQ(cues.got[0].code, 1);
    m->FadeIn(100, &cues);
    h.Step(5);
    EXPECT_EQ(Pixel(10, 10), Color(255, 255, 255));
    EXPECT_EQ(cues.got.size(), 2u);
    Cast::SafeDelete(low);
    Cast::SafeDelete(top);
}

TEST_F(Casts, ADeletedListenerGetsNothingLate) {
    // Cue listener of a member, a cast's input catcher, a fade's listener, a sound's notice.
    AnimationManager* m = app.GetAnimationManager();
    auto* member = new CastMemberImage();
    member->SetCast(cast);
    std::vector<const void*> hooked;
    // The hook captures the local vector by reference, so it has to be removed before the test
    // returns.
    int hook = fw::ListenerRegistry::AddHook([&](const void* l) { hooked.push_back(l); });

    auto* cues = new Cues;
    member->SetCueListener(cues);
    m->FadeTo(100, 50, cues);
    Sound::Define(L"AU_TEST_LATE", {L"sounds/none.wav"}, 500);
    int channel = Sound::Play(L"AU_TEST_LATE", cues, 7, 0);
    auto* catcher = new InputCatcher;
    cast->SetInputCatcher(catcher);

    // The address is taken while the object lives, as a cast through a deleted pointer is not
    // valid. It is converted to the base type because the registry reports the listener part.
    const void* cueAddress = static_cast<CueListener*>(cues);
    delete cues;
    delete catcher;
    EXPECT_EQ(member->GetCueListener(), nullptr);
    EXPECT_EQ(cast->GetInputCatcher(), nullptr);
    ASSERT_FALSE(hooked.empty());
    EXPECT_EQ(hooked.front(), cueAddress);
    if (channel >= 0)
        h.EndSound(channel);
    h.Step(5); // fade end and sound end: nobody is called
    fw::ListenerRegistry::RemoveHook(hook);
    Cast::SafeDelete(member);
}

TEST_F(Casts, AnUnchangedTextImageIsNotDrawnAgain) {
    // The text image is given a pointer to this font, so the image is deleted before the font goes
    // out of scope.
    Font font(L"fonts/arial.ttf", 18, 0);
    auto* t = new CastMemberTextImage(cast, L"Score", &font, Color(255, 255, 0), 10, 10, 5, 0);
    h.Step(10);
    EXPECT_EQ(t->Renders(), 1u);
    int w = t->GetW();
    t->SetText(L"Score: 5,200");
    EXPECT_GT(t->GetW(), w) << "the size is current right after SetText";
    h.Step(10);
    EXPECT_EQ(t->Renders(), 2u);
    t->SetTextNumber(5200, true);
    EXPECT_EQ(t->GetText(), L"5,200");
    // The minus sign takes no part in the grouping: 1234567 is split from the right into 1, 234
    // and 567, and the sign goes in front.
    t->SetTextNumber(-1234567, true);
    EXPECT_EQ(t->GetText(), L"-1,234,567");
    t->SetTextNumber(5200, false);
    EXPECT_EQ(t->GetText(), L"5200");
    Cast::SafeDelete(t);
}

TEST_F(Casts, MembersFromAFileJoinTheCurrentCastHidden) {
    Cast screen;
    app.GetAnimationManager()->SetCast(&screen);
    auto* m = new CastMemberImage(L"", nullptr, nullptr, nullptr);
    EXPECT_EQ(m->GetCast(), &screen);
    EXPECT_FALSE(m->IsVisible());
    EXPECT_EQ(m->GetImage(), nullptr);
    // The local cast is taken out of the manager before it goes out of scope. The member is
    // deleted while that cast still exists.
    app.GetAnimationManager()->SetCast(nullptr);
    Cast::SafeDelete(m);
}

} // namespace
