// One frame of a cast of 300 members (images and text images, half of them moving) under
// the dummy video driver, against a bare SDL loop blitting the same surfaces; the ratio
// is printed at the end. Also shows that unchanged text images are not drawn again.
#include "framework/cast/AnimationManager.h"
#include "framework/cast/Cast.h"
#include "framework/cast/CastMemberImage.h"
#include "framework/cast/CastMemberTextImage.h"
#include "framework/core/Clock.h"
#include "framework/gfx/Canvas.h"
#include "framework/gfx/Font.h"
#include "framework/gfx/Image.h"
#include "framework/gfx/ImageResources.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds one scene of images and texts, then times the framework's whole frame against a plain SDL
// loop that blits equivalent surfaces at the members' positions. Scene owns the fake clock, the
// manager and the font, and both benchmarks reach it through g_scene, which main sets before
// running them. Capture picks the two times out of the reports so that main can print their ratio.
// At the end main runs a hundred more frames and prints how many texts were drawn in them.
constexpr int MEMBERS = 300;

struct Scene {
    // Time moves only when Frame advances this clock, so the glides don't depend on the machine's
    // speed.
    fw::FakeClock clock{1000};
    SDL_Surface* screen = nullptr;
    std::unique_ptr<AnimationManager> manager;
    std::unique_ptr<Font> font;
    // Plain pointers: the members are marked as owned by the cast, and Scene never deletes them
    // itself.
    std::vector<CastMember*> members;
    std::vector<CastMemberTextImage*> texts;
    // What the bare loop blits: one surface and position per member.
    struct Blit {
        SDL_Surface* surface;
        SDL_Rect src;
        // Kept for its current position, which BareFrame reads anew for every blit.
        CastMember* member;
    };
    std::vector<Blit> blits;

    Scene() {
        // Has to be set before SDL_Init, which chooses the video driver.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        fw::SetClock(&clock);
        SDL_Init(SDL_INIT_VIDEO);
        screen = SDL_SetVideoMode(800, 600, 32, SDL_SWSURFACE);
        manager = std::make_unique<AnimationManager>(screen);
        font = std::make_unique<Font>(L"fonts/arial.ttf", 16, 0);
        // The first path is relative to the working directory; the system font stands in when it
        // can't be loaded.
        if (!font->IsValid())
            font = std::make_unique<Font>(L"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", 16, 0);

        Canvas pic(48, 48);
        pic.Fill(Color(200, 60, 60, 255));
        pic.FillRect(Rectangle(8, 8, 32, 32), Color(60, 200, 60, 128));
        std::string path = "/tmp/bench_frame_cast.bmp";
        pic.SaveBMP(path);
        ImageResources::Define(L"img_bench", Debug::S2WS(path), 1, 1);

        Cast* cast = manager->GetCast();
        for (int i = 0; i < MEMBERS; ++i) {
            // Spreads the members over the 800x600 screen, with x below 760 and y below 560.
            // Member 21 gets x = 777 % 760 = 17 and y = 1113 % 560 = 553.
            int x = (i * 37) % 760, y = (i * 53) % 560;
            CastMember* m;
            // Even members are images and odd ones texts. Frame moves only the even ones, so the
            // 150 texts stay in place with their text unchanged.
            if (i % 2 == 0) {
                m = new CastMemberImage(cast, L"img_bench", x, y, i % 50);
            } else {
                auto* t = new CastMemberTextImage(cast, L"Player " + std::to_wstring(i), font.get(),
                                                  Color(255, 255, 0), x, y, i % 50, 0);
                texts.push_back(t);
                m = t;
            }
            m->SetCastOwned(true);
            members.push_back(m);
        }
        // Draw once so every text has its drawing, then collect the bare loop's surfaces.
        Frame();
        for (CastMember* m : members) {
            // Text members are left out here, since the next loop adds them with surfaces of their
            // own; otherwise one could be blitted twice.
            if (auto* img = dynamic_cast<CastMemberImage*>(m); img && img->GetImage() &&
                                                              !dynamic_cast<CastMemberTextImage*>(m)) {
                Rectangle r = img->GetImage()->GetFrameRect();
                blits.push_back({img->GetImage()->GetCanvas()->GetSurface(),
                                 SDL_Rect{static_cast<Sint16>(r.x), static_cast<Sint16>(r.y),
                                          static_cast<Uint16>(r.w), static_cast<Uint16>(r.h)},
                                 m});
            }
        }
        for (CastMemberTextImage* t : texts) {
            // Renders each text again with the same font and colour. The blits only borrow these
            // surfaces, so textCanvases has to live as long as they are used.
            textCanvases.emplace_back(font->RenderText(t->GetText(), Color(255, 255, 0)));
            SDL_Surface* s = textCanvases.back()->GetSurface();
            blits.push_back({s, SDL_Rect{0, 0, static_cast<Uint16>(s->w), static_cast<Uint16>(s->h)}, t});
        }
    }
    ~Scene() {
        // The manager goes first, because its text members were given the font's pointer. Canvases
        // and font are released by hand, as plain member destruction would come only after
        // SDL_Quit. The clock is unhooked because it dies with this object.
        manager.reset();
        textCanvases.clear();
        font.reset();
        ImageResources::UnloadAll();
        SDL_Quit();
        fw::SetClock(nullptr);
    }

    void Frame() {
        // Advance, sample, then read, so the whole frame works with one time. At 28 a frame, a
        // glide of 1000 is replaced after 36 frames (36 * 28 = 1008).
        clock.Advance(28);
        GameTime::Sample();
        unsigned now = GameTime::Time();
        // Half the members glide; a finished glide starts another.
        for (size_t i = 0; i < members.size(); i += 2) {
            CastMember* m = members[i];
            // A member not yet in the map reads as 0, so the first frame starts a glide for every
            // moving member. They all end together too, and so restart in the same frame.
            if (glideEnd[m] <= now) {
                // With now = 2000 and i = 2 the target is x = 285 + 26 = 311, y = 181 + 58 = 239.
                int x = static_cast<int>((now / 7 + i * 13) % 760), y = static_cast<int>((now / 11 + i * 29) % 560);
                m->MoveTo(x, y, 1000);
                glideEnd[m] = now + 1000;
            }
        }
        manager->UpdateAnimations(now);
        manager->UpdateFade(now);
        manager->Draw();
    }

    // The same work done by hand: moved positions, a clear, the blits.
    void BareFrame() {
        SDL_FillRect(screen, nullptr, 0);
        for (auto& b : blits) {
            // Made anew for each blit, because SDL writes the clipped rectangle back into it.
            // Nothing moves the members here; they stay where the last Frame left them.
            SDL_Rect dst{static_cast<Sint16>(b.member->GetX()), static_cast<Sint16>(b.member->GetY()), 0, 0};
            SDL_Rect src = b.src;
            SDL_BlitSurface(b.surface, &src, screen, &dst);
        }
    }

    std::vector<std::unique_ptr<Canvas>> textCanvases;
    std::map<CastMember*, unsigned> glideEnd;
};

Scene* g_scene = nullptr;
double g_castNs = 0, g_bareNs = 0;

void BM_CastFrame(benchmark::State& state) {
    // The count is a total over all iterations, not per frame.
    unsigned long before = Font::RenderCount();
    for (auto _ : state)
        g_scene->Frame();
    unsigned long renders = Font::RenderCount() - before;
    state.counters["text_renders"] = static_cast<double>(renders);
    state.counters["members"] = MEMBERS;
}
BENCHMARK(BM_CastFrame)->Unit(benchmark::kMicrosecond);

void BM_BareSdlFrame(benchmark::State& state) {
    for (auto _ : state)
        g_scene->BareFrame();
    state.counters["blits"] = static_cast<double>(g_scene->blits.size());
}
BENCHMARK(BM_BareSdlFrame)->Unit(benchmark::kMicrosecond);

class Capture : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            // The adjusted time is in the benchmark's own unit. Both are registered in
            // microseconds, so 250 becomes 250000 ns; a unit other than microseconds is taken as
            // nanoseconds.
            double ns = r.GetAdjustedRealTime() * (r.time_unit == benchmark::kMicrosecond ? 1000.0 : 1.0);
            // Compares only the start of the name, so suffixes don't matter; with several matching
            // runs the last one stays.
            if (r.benchmark_name().find("BM_CastFrame") == 0)
                g_castNs = ns;
            else if (r.benchmark_name().find("BM_BareSdlFrame") == 0)
                g_bareNs = ns;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Scene scene;
    g_scene = &scene;
    Capture reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Either time is still 0 when a filter left its benchmark out, and then no ratio is printed.
    if (g_castNs > 0 && g_bareNs > 0)
        std::printf("cast frame / bare SDL frame: %.2f (target within 1.50)\n", g_castNs / g_bareNs);
    // Unchanged texts: another hundred frames draw no text at all.
    unsigned long before = Font::RenderCount();
    // These frames cover 2800 on the clock, so glides still restart while the texts stay
    // unchanged.
    for (int i = 0; i < 100; ++i)
        scene.Frame();
    std::printf("text renders over 100 frames with unchanged texts: %lu\n", Font::RenderCount() - before);
    g_scene = nullptr;
    return 0;
}
