#pragma once
// Frame stepping on a fake clock: boot an application, step frames, click and type,
// find members, read the sounds played and the log, take screenshots.

#include "framework/audio/Audio.h"
#include "framework/core/Clock.h"

#include <SDL.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class Application;
class Canvas;
class CastMember;
class Cast;
class CueListener;

namespace fw::test {

struct Options {
    std::string dataDir = "testdata";
    unsigned seed = 1;
    unsigned frameMs = 28;
    // "dummy" runs headless; "x11" opens a real window (under Xvfb in CI).
    std::string videoDriver = "dummy";
    // The log keeps this many of the newest lines, so a long run (a fuzzer) stays bounded.
    std::size_t logLines = 200000;
};

class Harness {
public:
    // Fake clock at 1000 ms, virtual mixer, dummy video, seeded fw::Rand.
    explicit Harness(Options options = Options());
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    // The first half of Execute: OnInit only.
    bool Boot(Application& app, int argc = 0, char** argv = nullptr);
    // Per frame: the clock to the last frame's start + frameMs (unless it is past that
    // already), then one pass of the loop (DoIt, OnIdle).
    void Step(int frames = 1);
    // Steps until done answers true (checked before each frame); false after maxFrames.
    bool RunUntil(std::function<bool()> done, int maxFrames);
    // The clock only, no frame.
    void Advance(unsigned ms);
    unsigned Now() const;
    // Pushed as SDL events, taken by the next frame: motion, press, release.
    void Click(int x, int y, int button = 1);
    void MouseMove(int x, int y);
    // The parts of a click and of a drag, each taken by the next frame.
    void Press(int x, int y, int button = 1);
    void Release(int x, int y, int button = 1);
    void Drag(int x, int y);
    void Key(SDLKey key, SDLMod mod = KMOD_NONE, wchar_t character = 0);
    void Type(const std::wstring& text);

    // In the current cast.
    CastMember* Member(const std::wstring& debugName);
    std::vector<CastMember*> Members();
    Cast* CurrentCast();

    using SoundEvent = ::SoundEvent;
    const std::vector<SoundEvent>& Sounds() const;
    // How often that id was asked for since the record was last cleared.
    int SoundCount(const std::wstring& id) const;
    // The recording on the channel ends now: its notice comes with the next frame.
    void EndSound(int channel);

    // The debug lines written since the harness was made (the newest Options::logLines).
    const std::vector<std::wstring>& Log() const;
    bool LogContains(const std::wstring& part) const;

    // Before and after every frame.
    void SetBeforeFrame(std::function<void()> hook) { _before = std::move(hook); }
    void SetAfterFrame(std::function<void()> hook) { _after = std::move(hook); }

    // From now on, every frame as it is drawn is compared with the same frame drawn in full
    // by the reference drawing (AnimationManager::DrawReference). scene names the frame's scene
    // in a report; each report names the frame, the scene and the rectangle around the pixels
    // that differ. Only the first few reports are kept; every mismatch is counted.
    void CheckDrawing(std::function<std::string()> scene);
    const std::vector<std::string>& DrawingMismatches() const { return _mismatches; }
    int DrawingMismatchCount() const { return _mismatchCount; }
    int FramesDrawChecked() const { return _framesChecked; }

    // The screen surface as a .bmp or .png file (by the path's extension).
    bool Screenshot(const std::string& path);
    // The second half of Execute: OnExit. Answers the exit code.
    int Shutdown();

    FakeClock& Clock() { return _clock; }
    int FramesRun() const { return _framesRun; }

private:
    Options _options;
    FakeClock _clock;
    Application* _app = nullptr;
    bool _booted = false;
    uint32_t _lastFrameStart;
    int _framesRun = 0;
    int _observer = 0;
    mutable std::mutex _logMutex;
    mutable std::deque<std::wstring> _log;
    mutable std::vector<std::wstring> _logCopy;
    std::function<void()> _before, _after;
    void CompareDrawing();
    std::function<std::string()> _scene;
    std::unique_ptr<Canvas> _reference;
    bool _checkDrawing = false;
    std::vector<std::string> _mismatches;
    int _mismatchCount = 0;
    int _framesChecked = 0;
};

// The rectangle around the pixels (colour bits only) where two surfaces of one size and
// format differ; w 0 when they are the same.
struct SurfaceDiff {
    int x = 0, y = 0, w = 0, h = 0;
    int firstX = -1, firstY = -1;
    unsigned long count = 0;
};
SurfaceDiff CompareSurfaces(SDL_Surface* a, SDL_Surface* b);

// A 32-bit or 24-bit surface as a PNG file (uncompressed deflate; tests only).
bool SavePNG(SDL_Surface* surface, const std::string& path);

} // namespace fw::test
