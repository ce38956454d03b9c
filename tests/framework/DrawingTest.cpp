// The frame's drawing: only what changed is drawn and sent, and every frame equals the same
// frame drawn in full by the reference drawing (no kept drawings, no partial drawing); the
// per-surface alpha blend and the integer scaling against the arithmetic they replaced.
#include "CastTestApp.h"

#include "framework/cast/AnimationManager.h"
#include "framework/cast/Cast.h"
#include "framework/cast/CastMemberDialog.h"
#include "framework/cast/CastMemberImage.h"
#include "framework/cast/CastMemberTextImage.h"
#include "framework/cast/CastMemberTextInput.h"
#include "framework/config/ConfigFile.h"
#include "framework/gfx/Canvas.h"
#include "framework/gfx/DrawCache.h"
#include "framework/gfx/Font.h"
#include "framework/gfx/Image.h"
#include "framework/testing/Harness.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A picture whose every pixel differs from its neighbours; alpha varies (0 included) unless opaque.
Canvas* Pattern(int w, int h, bool opaque, int seed = 0) {
    auto* c = new Canvas(w, h);
    SDL_Surface* s = c->GetSurface();
    SDL_LockSurface(s);
    for (int y = 0; y < h; ++y) {
        // The pitch counts bytes and may exceed w * 4, so the row is found on a byte pointer
        // before the cast.
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) {
            // Red steps by 7 along x and green by 11 along y, so a picture drawn one pixel off
            // shows up. With seed 0, pixel (1, 0) gets red 7, green 0, blue 13 and, unless opaque,
            // alpha 45; pixel (0, 0) gets alpha 0.
            Uint32 r = (x * 7 + seed * 31) & 0xFF, g = (y * 11 + seed * 17) & 0xFF, b = ((x ^ y) * 13) & 0xFF;
            Uint32 a = opaque ? 255 : ((x + y) % 9 == 0 ? 0 : (x * 5 + y * 3 + 40) & 0xFF);
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    SDL_UnlockSurface(s);
    c->Touch();
    return c;
}

// Here w and h are the size of one frame; the sheet behind it is w * columns by h * rows. The
// position also seeds the pattern, so members placed apart mostly differ in colour. The cast owns
// the member, and the tests keep plain pointers to it.
CastMemberImage* PatternMember(Cast* cast, int w, int h, bool opaque, int x, int y, int priority, int columns = 1,
                               int rows = 1) {
    auto* m = new CastMemberImage();
    m->SetImage(new Image(Pattern(w * columns, h * rows, opaque, x + y), Rectangle(), columns, rows));
    m->Move(x, y);
    m->SetPriority(priority);
    m->SetCastOwned(true);
    m->SetCast(cast);
    return m;
}

// SetBackground takes an image id, not a canvas, so the pattern goes through a BMP file that is
// then defined under the id as a single frame.
std::wstring PatternBackground(const std::wstring& id, int seed) {
    const char* home = std::getenv("ZARNIVAL_HOME");
    std::string path = std::string(home ? home : "/tmp") + "/" + Debug::WS2S(id) + ".bmp";
    std::unique_ptr<Canvas> c(Pattern(800, 600, true, seed));
    c->SaveBMP(path);
    ImageResources::Define(id, Debug::S2WS(path), 1, 1);
    return id;
}

struct DrawingFixture : ::testing::Test {
    fw::test::Harness h;
    castapp::App app;
    Cast* cast = nullptr;
    AnimationManager* manager = nullptr;
    std::unique_ptr<Font> font;
    // The cast and the manager are taken from the running app after a first frame, and only then
    // can the background be set.
    void SetUp() override {
        ASSERT_TRUE(h.Boot(app));
        h.Step();
        cast = h.CurrentCast();
        manager = app.GetAnimationManager();
        font = std::make_unique<Font>(L"fonts/arial.ttf", 16, 0);
        cast->SetBackground(PatternBackground(L"img_drawing_bg", 1));
    }
    // The text members hold the plain pointer of the fixture's font, so they are removed here,
    // before the fixture destroys it.
    void TearDown() override {
        cast->RemoveAll();
        h.Shutdown();
    }
    std::wstring DialogFile() {
        std::string path = std::string(std::getenv("ZARNIVAL_HOME")) + "/drawing-dialogs.cfg";
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a ConfigFile opens it. The dialog stands at (200, 150) and its first button at (20, 100)
        // inside it, so that button covers x 220 to 340 and y 250 to 282 on the screen.
        std::ofstream(path) << "[ask]\npos = 200, 150\nsize = 300, 160\ntitle = Sure?\n"
                               "item1 = button, 20, 100, 120, 32, Yes, 7\n"
                               "item2 = button, 160, 100, 120, 32, No\n";
        return Debug::S2WS(path);
    }
};

using Drawing = DrawingFixture;

// Builds one scene that mixes opaque, translucent, scaled and text members with a dialog, then
// changes one thing at a time while the harness compares each frame with the reference drawing.
TEST_F(Drawing, EveryFrameEqualsTheReferenceThroughMovesFadesTextsOrderAndTheScreenFade) {
    // A higher priority is drawn earlier and so lies lower: the photo at 20 is under the sprite at
    // 15 and the glass at 10. The later change to priority 1 lifts it over them, and its area
    // overlaps the glass, so a wrong order is visible.
    CastMemberImage* photo = PatternMember(cast, 120, 90, true, 50, 50, 20);
    CastMemberImage* sprite = PatternMember(cast, 64, 64, false, 300, 80, 15, 2, 2);
    CastMemberImage* glass = PatternMember(cast, 200, 60, false, 90, 100, 10);
    glass->SetAlpha(128);
    CastMemberImage* small = PatternMember(cast, 40, 30, true, 500, 300, 12);
    small->SetScale(0.65f);
    CastMemberImage* smooth = PatternMember(cast, 33, 17, false, 560, 200, 11);
    smooth->UseSmoothing(true);
    smooth->SetScale(1.5f);
    auto* label = new CastMemberTextImage(cast, L"Score 100", font.get(), Color(255, 255, 0), 420, 40, 5, 0);
    label->SetCastOwned(true);
    auto* input = new CastMemberTextInput();
    input->Init(font.get(), 300, 20);
    input->Move(100, 400);
    input->SetCastOwned(true);
    input->SetCast(cast);
    input->Show();
    input->SetText(L"abc");
    input->SetFocus();
    ConfigFile cfg(DialogFile());
    auto* dialog = new CastMemberDialogResizable(&cfg, cast, 7, nullptr, nullptr);
    dialog->Init(&cfg, L"ask");
    dialog->SetCastOwned(true);

    std::string step = "set-up";
    // The lambda reads step by reference when it is called, so a report names the step that is
    // running and not the one set here. The string must outlive the checked frames.
    h.CheckDrawing([&] { return step; });
    struct Step {
        const char* name;
        std::function<void()> act;
        int frames;
    };
    // Steps build on the state the ones before them left: a hide comes before its show, and glass
    // is deleted after its fades, so no later step may use it. Even the short steps run two
    // frames, so the frame after a change, when the scene is still again, is compared too.
    const std::vector<Step> steps = {
        {"still", [] {}, 5},
        {"a move", [&] { photo->Move(70, 60); }, 2},
        {"a glide across others", [&] { sprite->MoveTo(60, 90, 300); }, 14},
        {"a frame change", [&] { sprite->SetFrame(1, 1); }, 2},
        {"a fade out", [&] { glass->FadeHide(300); }, 14},
        {"a fade in", [&] { glass->FadeShow(300); }, 14},
        {"an opaque member fading", [&] { photo->FadeHide(200); }, 4},
        {"and back", [&] { photo->SetAlpha(255); }, 2},
        {"a scale animation", [&] { small->ScaleTo(1.4f, 300); }, 14},
        {"a smooth scale change", [&] { smooth->SetScale(0.8f); }, 2},
        {"a text change", [&] { label->SetText(L"Score 12,000"); }, 2},
        {"a shorter text", [&] { label->SetText(L"1"); }, 2},
        {"typing", [&] { h.Type(L"xyz"); }, 3},
        {"the caret blinking", [] {}, 40},
        {"an order change", [&] { photo->SetPriority(1); }, 2},
        {"a hide", [&] { sprite->Hide(); }, 2},
        {"a show", [&] { sprite->Show(); }, 2},
        {"a member deleted", [&] { Cast::SafeDelete(glass); }, 2},
        {"a dialog fading in", [&] { dialog->Show(0, 0, -1, -1, false, 200); }, 10},
        {"the mouse over a dialog button", [&] { h.MouseMove(200 + 30, 150 + 110); }, 3},
        {"the dialog gone", [&] { dialog->Hide(); }, 2},
        {"the cast's alpha", [&] { cast->AdjustAlpha(100); }, 2},
        {"the cast's alpha back", [&] { cast->AdjustAlpha(255); }, 2},
        {"another background", [&] { cast->SetBackground(PatternBackground(L"img_drawing_bg2", 2)); }, 2},
        {"a screen fade out", [&] { manager->FadeTo(0, 300); }, 14},
        {"a screen fade in", [&] { manager->FadeTo(255, 300); }, 14},
        {"a repaint", [&] { manager->RepaintAll(false); }, 2},
    };
    int frames = 0;
    for (const Step& s : steps) {
        // The name is set before the act and its frames, or a mismatch would be blamed on the step
        // before.
        step = s.name;
        s.act();
        h.Step(s.frames);
        frames += s.frames;
    }
    // Without this count, a check that never ran would also report zero mismatches.
    EXPECT_EQ(h.FramesDrawChecked(), frames);
    EXPECT_EQ(h.DrawingMismatchCount(), 0);
    for (const std::string& m : h.DrawingMismatches())
        ADD_FAILURE() << m;
}

TEST_F(Drawing, OnlyWhatChangedIsDrawnAndSent) {
    CastMemberImage* a = PatternMember(cast, 20, 20, false, 10, 10, 5);
    PatternMember(cast, 30, 30, true, 400, 400, 6);
    // The new members themselves cause drawing, so a few frames pass before the scene counts as
    // still.
    h.Step(3);
    EXPECT_FALSE(manager->LastFrameFull());
    EXPECT_TRUE(manager->LastFrameRects().empty()) << "nothing changed, nothing drawn";

    // A move has to redraw two places: the 20 x 20 area at (10, 10) to uncover what lay below, and
    // the one at (100, 200) for the picture itself.
    a->Move(100, 200);
    h.Step();
    ASSERT_FALSE(manager->LastFrameFull());
    std::vector<std::pair<int, int>> rects;
    for (const Rectangle& r : manager->LastFrameRects()) {
        EXPECT_EQ(r.w, 20);
        EXPECT_EQ(r.h, 20);
        rects.emplace_back(r.x, r.y);
    }
    // The order in which the manager lists its rectangles is left open, so they are sorted before
    // the comparison.
    std::sort(rects.begin(), rects.end());
    EXPECT_EQ(rects, (std::vector<std::pair<int, int>>{{10, 10}, {100, 200}})) << "where it was and where it is";

    // The member stays in place, so its old and new areas are the same and one rectangle is
    // enough.
    a->SetAlpha(100);
    h.Step();
    ASSERT_EQ(manager->LastFrameRects().size(), 1u);
    EXPECT_EQ(manager->LastFrameRects()[0].x, 100);

    // The whole screen: asked for, after an expose, while the screen is faded and the frame after.
    manager->RepaintAll(false);
    h.Step();
    EXPECT_TRUE(manager->LastFrameFull());
    SDL_Event expose{};
    expose.type = SDL_VIDEOEXPOSE;
    SDL_PushEvent(&expose);
    h.Step();
    EXPECT_TRUE(manager->LastFrameFull()) << "after an expose";
    // An expose costs exactly one full frame; this one must already be partial again.
    h.Step();
    EXPECT_FALSE(manager->LastFrameFull());
    manager->FadeTo(200, 56);
    h.Step(3);
    EXPECT_TRUE(manager->LastFrameFull()) << "faded";
    // With time 0 the fade ends at once, yet the screen still holds dimmed pixels everywhere, so
    // one more full frame is needed before partial drawing is right again.
    manager->FadeTo(255, 0);
    h.Step();
    EXPECT_TRUE(manager->LastFrameFull()) << "the frame after the fade";
    h.Step();
    EXPECT_FALSE(manager->LastFrameFull());

    // Most of the screen changing: drawn in full.
    PatternMember(cast, 700, 500, true, 0, 0, 7);
    // The new member covers 700 x 500 of the 800 x 600 background, about 73 percent, which is past
    // the point where separate rectangles are used.
    h.Step();
    EXPECT_TRUE(manager->LastFrameFull());
}

TEST_F(Drawing, AMismatchNamesTheFrameTheSceneAndTheRectangle) {
    PatternMember(cast, 20, 20, false, 10, 10, 5);
    // This frame draws the new member, so that the next one has nothing of its own to draw near
    // the written pixels.
    h.Step();
    h.CheckDrawing([] { return std::string("the test scene"); });
    // A pixel written behind the manager's back stays, as no member there changed.
    SDL_Surface* screen = manager->GetScreenSurface();
    // The rectangle lies well away from the member at (10, 10), whose redrawing could otherwise
    // cover it.
    SDL_Rect dot{300, 200, 2, 1};
    // The background pattern with seed 1 has (83, 169, 148) at (300, 200), so (1, 2, 3) surely
    // differs from it.
    SDL_FillRect(screen, &dot, SDL_MapRGB(screen->format, 1, 2, 3));
    h.Step();
    // An assertion, since the next line reads the first report, which must exist.
    ASSERT_EQ(h.DrawingMismatchCount(), 1);
    const std::string& report = h.DrawingMismatches()[0];
    // FramesRun is read after the step, so it is the number of the very frame that was compared.
    for (const std::string& part : {std::string("frame ") + std::to_string(h.FramesRun()), std::string("(300, 200, 2 x 1)"),
                                    std::string("the test scene")})
        EXPECT_NE(report.find(part), std::string::npos) << report << " names " << part;
}

TEST_F(Drawing, AFadedFrameIsTheOldOneThatDrewEverythingUnderTheDimmingToo) {
    PatternMember(cast, 200, 150, false, 100, 100, 10);                   // under the dimming
    PatternMember(cast, 120, 90, true, 150, 150, manager->GetFadePriority() - 1); // above it
    // Level 0 is black, 254 is the weakest dimming, and 1 and 128 lie between; 255 would be no
    // fade at all.
    for (int level : {0, 1, 128, 254}) {
        SCOPED_TRACE(level);
        manager->FadeTo(level, 0);
        h.Step();
        SDL_Surface* screen = manager->GetScreenSurface();
        const SDL_PixelFormat* f = screen->format;
        // The surface has the masks of the screen, so both pictures round and store colours the
        // same way and can be compared for equality.
        Canvas old(SDL_CreateRGBSurface(SDL_SWSURFACE, screen->w, screen->h, 32, f->Rmask, f->Gmask, f->Bmask, f->Amask));
        cast->DrawBackground(&old);
        // First everything from the fade priority upwards, which lies under the dimming, then the
        // dimming, then the lower priorities above it. The two ranges meet at the fade priority,
        // so the upper bound has to be exclusive or a member exactly there would be drawn twice.
        cast->DrawMembers(&old, manager->GetFadePriority(), 0x7fffffff);
        // The black layer's alpha is the complement of the level: level 254 gives alpha 1, level 0
        // gives 255 and hides what is below it.
        old.FillRect(Rectangle(0, 0, old.GetW(), old.GetH()), Color(0, 0, 0, 255 - level));
        // The lowest int is written as a subtraction because 0x80000000 does not fit a signed int
        // as a literal.
        cast->DrawMembers(&old, -0x7fffffff - 1, manager->GetFadePriority());
        EXPECT_EQ(fw::test::CompareSurfaces(screen, old.GetSurface()).count, 0u);
    }
    manager->FadeTo(255, 0);
}

// The old blend of a faded opaque picture (or of any picture drawn opaque): its alpha channel
// set to the member's alpha, blended by SDL per pixel. The new one: its colours blended by SDL
// with a per-surface alpha (at 255, copied).
TEST(DrawingArithmetic, PerSurfaceAlphaBlendWithinOneOfThePerPixelBlend) {
    const Uint32 colours[] = {0x000000, 0xFFFFFF, 0x7F8081, 0x01FE10, 0xC03A99, 0x123456};
    // Besides both ends, the values around the middle are tried, as SDL has a shortcut of its own
    // for a surface alpha of 128.
    const int alphas[] = {1, 2, 63, 64, 127, 128, 129, 200, 254, 255};
    int worst = 0;
    for (bool drawnOpaque : {false, true})
        for (Uint32 src : colours)
            for (Uint32 dst : colours)
                for (int alpha : alphas) {
                    SCOPED_TRACE(testing::Message() << std::hex << src << " over " << dst << std::dec << " at "
                                                    << alpha << (drawnOpaque ? ", drawn opaque" : ""));
                    auto target = [&] {
                        // The alpha mask is 0: the target has no alpha channel, as with a screen,
                        // so only three channels are compared below.
                        SDL_Surface* t = SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 1, 32, 0xFF0000, 0xFF00, 0xFF, 0);
                        for (int x = 0; x < 8; ++x)
                            static_cast<Uint32*>(t->pixels)[x] = dst;
                        return t;
                    };
                    SDL_Surface* oldTarget = target();
                    SDL_Surface* newTarget = target();
                    // Old: the alpha channel is the member's alpha, blended per pixel.
                    SDL_Surface* perPixel = Canvas::NewSurface(8, 1);
                    for (int x = 0; x < 8; ++x)
                        static_cast<Uint32*>(perPixel->pixels)[x] = (static_cast<Uint32>(alpha) << 24) | src;
                    // Clearing the alpha flag makes SDL copy the pixels instead of blending them,
                    // which is what a fully opaque picture got.
                    if (alpha >= 255)
                        SDL_SetAlpha(perPixel, 0, 255);
                    SDL_BlitSurface(perPixel, nullptr, oldTarget, nullptr);
                    SDL_FreeSurface(perPixel);
                    // New: through the canvas; a picture drawn opaque may have any alpha of its own.
                    Canvas source(8, 1);
                    // When drawn opaque, the picture's own alpha of 90 must have no effect; if it
                    // were used, white over black at 255 would come out near 90 instead of 255.
                    source.Fill(Color((src >> 16) & 0xFF, (src >> 8) & 0xFF, src & 0xFF, drawnOpaque ? 90 : 255));
                    Canvas onto(newTarget);
                    onto.Blit(&source, Rectangle(0, 0, 8, 1), 0, 0, alpha, drawnOpaque);
                    for (int x = 0; x < 8; ++x) {
                        Uint32 o = static_cast<Uint32*>(oldTarget->pixels)[x];
                        Uint32 n = static_cast<Uint32*>(newTarget->pixels)[x];
                        for (int shift : {0, 8, 16}) {
                            int d = std::abs(static_cast<int>((o >> shift) & 0xFF) - static_cast<int>((n >> shift) & 0xFF));
                            worst = std::max(worst, d);
                            // A copy at 255 leaves nothing to round, so it must match exactly;
                            // below that the two formulas may round one step apart.
                            EXPECT_LE(d, alpha >= 255 ? 0 : 1) << "pixel " << x << " channel " << shift;
                        }
                    }
                    // The other target was handed to the canvas, so only this one is freed here.
                    SDL_FreeSurface(oldTarget);
                }
    // Goes into the test report, so a drift towards the limit can be seen while the test still
    // passes.
    RecordProperty("worst_channel_difference", worst);
}

// The old fade of a picture with its own alpha: a copy with each alpha scaled, blended by SDL
// per pixel. The new one: blended in one pass, scaling each alpha on the way.
TEST(DrawingArithmetic, OnePassFadeWithinOneOfTheCopyAndBlend) {
    const Uint32 colours[] = {0x000000, 0xFFFFFF, 0x7F8081, 0x01FE10, 0xC03A99};
    const int ownAlphas[] = {0, 1, 64, 128, 200, 254, 255};
    // 0 and 255 are left out, as neither is a partial fade.
    const int alphas[] = {1, 2, 64, 127, 128, 129, 200, 254};
    int worst = 0;
    for (Uint32 src : colours)
        for (Uint32 dst : colours)
            for (int alpha : alphas) {
                SCOPED_TRACE(testing::Message() << std::hex << src << " over " << dst << std::dec << " at " << alpha);
                // The row has one pixel for each own alpha, so a single blit covers them all.
                const int n = static_cast<int>(std::size(ownAlphas));
                Canvas source(n, 1);
                SDL_Surface* s = source.GetSurface();
                for (int x = 0; x < n; ++x)
                    static_cast<Uint32*>(s->pixels)[x] = (static_cast<Uint32>(ownAlphas[x]) << 24) | src;
                // The pixels were written straight into the surface, so the canvas is told that
                // its content changed before it is used as a source.
                source.Touch();
                auto target = [&] {
                    SDL_Surface* t = SDL_CreateRGBSurface(SDL_SWSURFACE, n, 1, 32, 0xFF0000, 0xFF00, 0xFF, 0);
                    for (int x = 0; x < n; ++x)
                        static_cast<Uint32*>(t->pixels)[x] = dst;
                    return t;
                };
                SDL_Surface* oldTarget = target();
                SDL_Surface* faded = Canvas::NewSurface(n, 1);
                // The division cuts off the fraction: an own alpha of 200 at 128 gives 25600 /
                // 255, stored as 100. Such a cut is one source of the allowed difference of 1.
                for (int x = 0; x < n; ++x)
                    static_cast<Uint32*>(faded->pixels)[x] =
                        (static_cast<Uint32>(ownAlphas[x] * alpha / 255) << 24) | src;
                SDL_BlitSurface(faded, nullptr, oldTarget, nullptr);
                SDL_FreeSurface(faded);
                Canvas onto(target());
                onto.Blit(&source, Rectangle(0, 0, n, 1), 0, 0, alpha);
                for (int x = 0; x < n; ++x) {
                    Uint32 o = static_cast<Uint32*>(oldTarget->pixels)[x];
                    Uint32 nw = static_cast<Uint32*>(onto.GetSurface()->pixels)[x];
                    for (int shift : {0, 8, 16}) {
                        int d = std::abs(static_cast<int>((o >> shift) & 0xFF) - static_cast<int>((nw >> shift) & 0xFF));
                        worst = std::max(worst, d);
                        // Own alpha 0 is held to the same limit, so a pixel that is fully
                        // transparent may not visibly change the target.
                        EXPECT_LE(d, 1) << "own alpha " << ownAlphas[x] << " channel " << shift;
                    }
                }
                SDL_FreeSurface(oldTarget);
            }
    RecordProperty("worst_channel_difference", worst);
}

// The scaling as it was: doubles, straight alpha, alpha-weighted bilinear.
std::vector<Uint32> OldScale(const std::vector<Uint32>& from, int sw, int sh, int dw, int dh, bool smooth) {
    std::vector<Uint32> out(static_cast<size_t>(dw * dh));
    // Source pixels per target pixel: 64 to 48 gives 1.333, 10 to 37 gives 0.27.
    const double sx = static_cast<double>(sw) / dw, sy = static_cast<double>(sh) / dh;
    auto at = [&](int x, int y) { return from[static_cast<size_t>(y * sw + x)]; };
    for (int y = 0; y < dh; ++y) {
        // Pixel centres are mapped onto each other, hence the halves. With 64 to 48, target row 0
        // falls at 0.5 * 1.333 - 0.5 = 0.167 in the source.
        double fy = (y + 0.5) * sy - 0.5;
        for (int x = 0; x < dw; ++x) {
            double fx = (x + 0.5) * sx - 0.5;
            Uint32& o = out[static_cast<size_t>(y * dw + x)];
            if (!smooth) {
                // Rounds to the nearest source pixel; the clamp keeps a position beyond the edge
                // inside the picture.
                int px = std::clamp(static_cast<int>(std::floor(fx + 0.5)), 0, sw - 1);
                int py = std::clamp(static_cast<int>(std::floor(fy + 0.5)), 0, sh - 1);
                o = at(px, py);
                continue;
            }
            // When enlarging, the first position is below 0: 10 to 37 starts at -0.365, whose
            // floor of -1 is clamped to 0. The fraction is then clamped to 0 as well, so the edge
            // pixel is taken unmixed.
            int x0 = std::clamp(static_cast<int>(std::floor(fx)), 0, sw - 1);
            int y0 = std::clamp(static_cast<int>(std::floor(fy)), 0, sh - 1);
            // At the last column or row, and in a 1 x 1 picture, the second neighbour is the same
            // pixel again, so nothing is read outside and the weights still add up to 1.
            int x1 = std::min(x0 + 1, sw - 1), y1 = std::min(y0 + 1, sh - 1);
            double tx = std::clamp(fx - x0, 0.0, 1.0), ty = std::clamp(fy - y0, 0.0, 1.0);
            Uint32 c[4] = {at(x0, y0), at(x1, y0), at(x0, y1), at(x1, y1)};
            double w[4] = {(1 - tx) * (1 - ty), tx * (1 - ty), (1 - tx) * ty, tx * ty};
            double acc[3] = {0, 0, 0}, aSum = 0;
            for (int i = 0; i < 4; ++i) {
                // Colours count by their alpha, or the unseen colour of transparent pixels would
                // bleed in. Halfway between opaque red and fully transparent green, aSum is 127.5
                // and red stays 255 * 127.5 / 127.5 = 255, with a stored alpha of 128.
                double a = ((c[i] >> 24) & 0xFF) * w[i];
                aSum += a;
                acc[0] += ((c[i] >> 16) & 0xFF) * a;
                acc[1] += ((c[i] >> 8) & 0xFF) * a;
                acc[2] += (c[i] & 0xFF) * a;
            }
            // With all neighbours transparent there is no weight to divide by.
            if (aSum <= 0) {
                o = 0;
                continue;
            }
            auto ch = [&](double v) { return static_cast<Uint32>(std::clamp(v / aSum + 0.5, 0.0, 255.0)); };
            Uint32 a = static_cast<Uint32>(std::clamp(aSum + 0.5, 0.0, 255.0));
            o = (a << 24) | (ch(acc[0]) << 16) | (ch(acc[1]) << 8) | ch(acc[2]);
        }
    }
    return out;
}

TEST(DrawingArithmetic, IntegerScalingWithinOneOfTheOldScaling) {
    struct Case {
        // The cases cover shrinking and enlarging, a 1 x 1 source and uneven ratios; 40 x 30 to 26
        // x 20 is the scale 0.65 and 33 x 17 to 50 x 26 the scale 1.5 that the scene test also
        // uses.
        int sw, sh, dw, dh;
    } cases[] = {{40, 30, 26, 20}, {64, 64, 48, 48}, {10, 10, 37, 37}, {7, 5, 3, 2},
                 {1, 1, 5, 5},     {33, 17, 50, 26}, {33, 17, 100, 51}, {200, 60, 260, 78}};
    int worst = 0;
    for (const Case& c : cases)
        for (bool smooth : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh
                                            << (smooth ? " smooth" : " nearest"));
            std::unique_ptr<Canvas> source(Pattern(c.sw, c.sh, false, c.sw));
            std::vector<Uint32> pixels;
            // Copies the picture without the padding a pitch may add, since OldScale finds a pixel
            // at y * sw + x.
            for (int y = 0; y < c.sh; ++y)
                for (int x = 0; x < c.sw; ++x)
                    pixels.push_back(static_cast<Uint32*>(source->GetSurface()->pixels)[y * source->GetSurface()->pitch / 4 + x]);
            std::vector<Uint32> old = OldScale(pixels, c.sw, c.sh, c.dw, c.dh, smooth);
            // Onto a transparent canvas the composition copies the scaled pixels as they are.
            Canvas target(c.dw, c.dh);
            target.BlitScaled(source.get(), Rectangle(0, 0, c.sw, c.sh), Rectangle(0, 0, c.dw, c.dh), 255, smooth);
            SDL_Surface* t = target.GetSurface();
            int bad = 0;
            for (int y = 0; y < c.dh; ++y)
                for (int x = 0; x < c.dw; ++x) {
                    Uint32 n = static_cast<Uint32*>(t->pixels)[y * t->pitch / 4 + x];
                    Uint32 o = old[static_cast<size_t>(y * c.dw + x)];
                    // A fully transparent pixel's colour is not seen.
                    if ((o >> 24) == 0 && (n >> 24) == 0)
                        continue;
                    // The alpha channel at shift 24 is compared too, as this target keeps one.
                    for (int shift : {0, 8, 16, 24}) {
                        int d = std::abs(static_cast<int>((o >> shift) & 0xFF) - static_cast<int>((n >> shift) & 0xFF));
                        worst = std::max(worst, d);
                        // Counts bad channels rather than reporting each, so a broken case gives
                        // one message and not thousands.
                        bad += d > (smooth ? 1 : 0);
                    }
                }
            EXPECT_EQ(bad, 0) << "nearest picks the same pixel; bilinear within 1 per channel";
        }
    RecordProperty("worst_channel_difference", worst);
}

} // namespace
