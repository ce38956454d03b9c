/*
 * Runs an Application inside a test, frame by frame, on a fake clock and with dummy SDL drivers.
 * Construct the harness, call Boot, queue input through the SDL event queue, and call Step to let
 * frames run; queued input has no effect before that. Log lines are collected through a Debug
 * observer, and cast members are looked up in the current cast. With CheckDrawing on, each drawn
 * screen is compared with a reference drawing, and mismatches are kept as text. The rest compares
 * surfaces and writes PNG files without an image library.
 */
#include "framework/testing/Harness.h"

#include "framework/app/Application.h"
#include "framework/app/Framework.h"
#include "framework/cast/AnimationManager.h"
#include "framework/cast/Cast.h"
#include "framework/cast/CastMember.h"
#include "framework/core/Debug.h"
#include "framework/gfx/Canvas.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fw::test {

Harness::Harness(Options options) : _options(std::move(options)), _clock(1000) {
    // The environment has to be set before Boot, because SDL picks its drivers when it is
    // initialised. The last argument 1 replaces values already set outside.
    setenv("SDL_VIDEODRIVER", _options.videoDriver.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("FW_AUDIO", "virtual", 1);
    setenv("FW_BROWSER", "headless", 1);
    setenv("FW_CLOCK", "fake", 1);
    fw::SetClock(&_clock);
    fw::SeedRand(_options.seed);
    GameTime::Unfreeze();
    // Puts the last frame one period back, so the first Step finds its target equal to the current
    // time and leaves the clock at 1000.
    _lastFrameStart = _clock.Ticks() - _options.frameMs;
    // The lock lets lines arrive from another thread while a test reads the log. Only the newest
    // logLines lines are kept.
    _observer = Debug::AddObserver([this](int, const std::wstring& line) {
        std::lock_guard<std::mutex> lock(_logMutex);
        _log.push_back(line);
        while (_log.size() > _options.logLines)
            _log.pop_front();
    });
}

Harness::~Harness() {
    // The application may be gone already (declared after the harness): a Framework ends
    // itself in its destructor, so nothing here touches it.
    Debug::RemoveObserver(_observer);
    // The installed clock is a member of this object, so it must be taken out before the member is
    // destroyed.
    fw::SetClock(nullptr);
    GameTime::Unfreeze();
}

bool Harness::Boot(Application& app, int argc, char** argv) {
    _app = &app;
    // Static and writable, because argv is char** and the application may keep the pointers beyond
    // this call. The list ends with a null, as in main.
    static char name[] = "harness";
    static char* defaultArgv[] = {name, nullptr};
    if (!argv) {
        argc = 1;
        argv = defaultArgv;
    }
    _booted = app.Start(argc, argv) == 0;
    return _booted;
}

void Harness::Step(int frames) {
    for (int i = 0; i < frames && _app; ++i) {
        uint32_t target = _lastFrameStart + _options.frameMs;
        // The signed difference also works when the tick counter wraps: target 5 and now
        // 0xFFFFFFF0 give 21, still ahead. The clock is never set back: with 40 ms frames and a
        // last frame at 1000, Advance(100) leaves the time at 1100, not 1040.
        if (static_cast<int32_t>(target - _clock.Ticks()) > 0)
            _clock.Set(target);
        _lastFrameStart = _clock.Ticks();
        if (_before)
            _before();
        // The frame is compared when drawn: what runs after the draw belongs to the next one.
        AnimationManager* manager = _checkDrawing ? AnimationManager::Instance() : nullptr;
        if (manager)
            manager->SetDrawObserver([this] { CompareDrawing(); });
        _app->RunOnce();
        // The frame may have ended the manager, so the pointer is checked before use. The observer
        // is removed after each frame because it captures this harness.
        if (manager && AnimationManager::Exists(manager))
            manager->SetDrawObserver(nullptr);
        ++_framesRun;
        if (_after)
            _after();
    }
}

// The condition is tested before each frame and once after the last, so one that already holds
// runs no frame, and maxFrames 0 just tests it.
bool Harness::RunUntil(std::function<bool()> done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done())
            return true;
        Step();
    }
    return done();
}

void Harness::Advance(unsigned ms) { _clock.Advance(ms); }
unsigned Harness::Now() const { return const_cast<FakeClock&>(_clock).Ticks(); }

// The button state stays 0, which makes this a move with nothing held; Drag reports the left
// button as down.
void Harness::MouseMove(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.type = SDL_MOUSEMOTION;
    e.motion.x = static_cast<Uint16>(x);
    e.motion.y = static_cast<Uint16>(y);
    SDL_PushEvent(&e);
}

namespace {
void PushButton(Uint8 type, int x, int y, int button) {
    SDL_Event e{};
    e.type = type;
    e.button.type = type;
    e.button.button = static_cast<Uint8>(button);
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = static_cast<Uint16>(x);
    e.button.y = static_cast<Uint16>(y);
    SDL_PushEvent(&e);
}
} // namespace

void Harness::Press(int x, int y, int button) { PushButton(SDL_MOUSEBUTTONDOWN, x, y, button); }
void Harness::Release(int x, int y, int button) { PushButton(SDL_MOUSEBUTTONUP, x, y, button); }

void Harness::Drag(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.type = SDL_MOUSEMOTION;
    e.motion.state = SDL_BUTTON(1);
    e.motion.x = static_cast<Uint16>(x);
    e.motion.y = static_cast<Uint16>(y);
    SDL_PushEvent(&e);
}

// All three events are queued at once with no frame between press and release. To hold a button
// over several frames, call Press, Step and Release.
void Harness::Click(int x, int y, int button) {
    MouseMove(x, y);
    Press(x, y, button);
    Release(x, y, button);
}

// Queues a full key stroke, down and then up. Only the key-down carries the character, as in SDL
// 1.2.
void Harness::Key(SDLKey key, SDLMod mod, wchar_t character) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    e.key.keysym.unicode = static_cast<Uint16>(character);
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    e.key.keysym.unicode = 0;
    SDL_PushEvent(&e);
}

void Harness::Type(const std::wstring& text) {
    for (wchar_t c : text) {
        SDLKey key = SDLK_UNKNOWN;
        SDLMod mod = KMOD_NONE;
        if (c >= L'A' && c <= L'Z') {
            // SDL names letter keys by their lower-case code, so L'A' becomes the key for 'a' with
            // left shift, while the character itself stays 'A'.
            key = static_cast<SDLKey>(c - L'A' + L'a');
            mod = KMOD_LSHIFT;
        } else if (c < 128) {
            // Other ASCII characters use their own code as the key, without a modifier. Beyond
            // ASCII the key stays unknown and only the character tells what was typed.
            key = c == L'\n' ? SDLK_RETURN : static_cast<SDLKey>(c);
        }
        // The Return key delivers a carriage return as its character, so a newline is sent as one.
        Key(key, mod, c == L'\n' ? L'\r' : c);
    }
}

Cast* Harness::CurrentCast() {
    AnimationManager* m = AnimationManager::Instance();
    return m ? m->GetCast() : nullptr;
}

CastMember* Harness::Member(const std::wstring& debugName) {
    Cast* c = CurrentCast();
    return c ? c->FindMember(debugName) : nullptr;
}

std::vector<CastMember*> Harness::Members() {
    Cast* c = CurrentCast();
    return c ? c->Members() : std::vector<CastMember*>();
}

const std::vector<Harness::SoundEvent>& Harness::Sounds() const { return Audio::PlayedSounds(); }

// Counts exact matches, so the id must be spelt as it was recorded, case included.
int Harness::SoundCount(const std::wstring& id) const {
    int n = 0;
    for (const SoundEvent& e : Sounds())
        n += e.id == id;
    return n;
}

void Harness::EndSound(int channel) { Audio::EndSound(channel); }

const std::vector<std::wstring>& Harness::Log() const {
    std::lock_guard<std::mutex> lock(_logMutex);
    // The copy lets the caller read the lines after the lock is released. The next call to Log
    // overwrites it, so a reference kept from earlier then shows the newer lines.
    _logCopy.assign(_log.begin(), _log.end());
    return _logCopy;
}

// Searches only the lines still kept; older ones may have been dropped by the limit.
bool Harness::LogContains(const std::wstring& part) const {
    std::lock_guard<std::mutex> lock(_logMutex);
    for (const auto& l : _log)
        if (l.find(part) != std::wstring::npos)
            return true;
    return false;
}

bool Harness::Screenshot(const std::string& path) {
    AnimationManager* m = AnimationManager::Instance();
    SDL_Surface* s = m ? m->GetScreenSurface() : nullptr;
    if (!s)
        return false;
    // The ending decides the format and must be lower case; any other name is written as BMP.
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0)
        return SavePNG(s, path);
    return SDL_SaveBMP(s, path.c_str()) == 0;
}

// The scene callback runs only when a mismatch is written down, to describe what was on screen.
// Without one the report says "?".
void Harness::CheckDrawing(std::function<std::string()> scene) {
    _scene = std::move(scene);
    _checkDrawing = true;
}

// Called by the draw observer in the middle of RunOnce, when the screen is finished but later work
// of the frame has not yet changed the cast.
void Harness::CompareDrawing() {
    AnimationManager* m = AnimationManager::Instance();
    SDL_Surface* screen = m ? m->GetScreenSurface() : nullptr;
    if (!screen || !m->GetCast())
        return;
    const SDL_PixelFormat* f = screen->format;
    SDL_Surface* r = _reference ? _reference->GetSurface() : nullptr;
    // The reference is made anew only when the size or pixel layout changes; otherwise it must
    // keep its pixels from the last check.
    if (!r || r->w != screen->w || r->h != screen->h || r->format->Rmask != f->Rmask ||
        r->format->Amask != f->Amask || r->format->BitsPerPixel != f->BitsPerPixel)
        _reference = std::make_unique<Canvas>(SDL_CreateRGBSurface(SDL_SWSURFACE, screen->w, screen->h,
                                                                   f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask,
                                                                   f->Amask));
    if (!_reference->GetSurface())
        return;
    // Drawn on what the last check left, as the screen is: a frame that leaves pixels undrawn
    // differs only where the last frames differed.
    m->DrawReference(_reference.get());
    ++_framesChecked;
    SurfaceDiff d = CompareSurfaces(screen, _reference->GetSurface());
    if (d.count == 0)
        return;
    // The first ten mismatches are described; later ones only raise the counter, so one lasting
    // fault does not flood the report.
    if (++_mismatchCount > 10)
        return;
    // ZARN_DRAWING_DUMP names a folder for both pictures of each reported frame.
    if (const char* dir = std::getenv("ZARN_DRAWING_DUMP")) {
        const std::string base = std::string(dir) + "/frame" + std::to_string(_framesRun + 1);
        SavePNG(screen, base + "-screen.png");
        SavePNG(_reference->GetSurface(), base + "-reference.png");
    }
    char text[256];
    // The frame counter goes up after RunOnce, so the frame being drawn is one more than its
    // value.
    std::snprintf(text, sizeof text,
                  "frame %d: %lu pixels differ in (%d, %d, %d x %d), the first at (%d, %d); the frame drew %s",
                  _framesRun + 1, d.count, d.x, d.y, d.w, d.h, d.firstX, d.firstY,
                  m->LastFrameFull() ? "the whole screen" : "some rectangles");
    _mismatches.push_back(std::string(text) + "; scene: " + (_scene ? _scene() : std::string("?")));
}

SurfaceDiff CompareSurfaces(SDL_Surface* a, SDL_Surface* b) {
    SurfaceDiff d;
    // Surfaces that cannot be compared pixel by pixel are reported as different over the whole of
    // a, so a wrong size or depth does not pass as equal.
    if (!a || !b || a->w != b->w || a->h != b->h || a->format->BytesPerPixel != 4 || b->format->BytesPerPixel != 4)
        return SurfaceDiff{0, 0, a ? a->w : 0, a ? a->h : 0, 0, 0, 1};
    // Bits outside the colour and alpha channels, such as the spare byte of a surface without
    // alpha, do not count as a difference.
    const Uint32 mask = a->format->Rmask | a->format->Gmask | a->format->Bmask | a->format->Amask;
    // Starts as an inside-out box, so the first differing pixel sets all four sides.
    int x0 = a->w, y0 = a->h, x1 = -1, y1 = -1;
    SDL_LockSurface(a);
    SDL_LockSurface(b);
    for (int y = 0; y < a->h; ++y) {
        const Uint32* pa = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(a->pixels) + y * a->pitch);
        const Uint32* pb = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(b->pixels) + y * b->pitch);
        // A quick way past equal rows. A row that differs here may still hold no real difference,
        // as the spare bits are masked only below.
        if (std::memcmp(pa, pb, static_cast<size_t>(a->w) * 4) == 0)
            continue;
        for (int x = 0; x < a->w; ++x) {
            if (((pa[x] ^ pb[x]) & mask) == 0)
                continue;
            if (d.count++ == 0) {
                d.firstX = x;
                d.firstY = y;
            }
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
    }
    SDL_UnlockSurface(b);
    SDL_UnlockSurface(a);
    if (d.count) {
        d.x = x0;
        d.y = y0;
        // Both edges belong to the box: differences at (3, 5) and (7, 6) give x 3, y 5, w 5, h 2.
        d.w = x1 - x0 + 1;
        d.h = y1 - y0 + 1;
    }
    return d;
}

int Harness::Shutdown() {
    if (!_app || !_booted)
        return 0;
    // Cleared before Finish, so a second call returns 0 instead of ending the application twice.
    _booted = false;
    return _app->Finish();
}

namespace {

// The CRC-32 used by PNG, worked byte by byte from a table built at the first call. The result is
// not yet inverted; Chunk does the final XOR.
uint32_t Crc(const unsigned char* data, size_t len, uint32_t crc = 0xffffffffu) {
    static uint32_t table[256];
    static bool made = false;
    if (!made) {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        made = true;
    }
    for (size_t i = 0; i < len; ++i)
        crc = table[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
    return crc;
}

// High byte first, as PNG wants its numbers: 640 becomes 00 00 02 80.
void Put32(std::vector<unsigned char>& out, uint32_t v) {
    out.push_back(static_cast<unsigned char>(v >> 24));
    out.push_back(static_cast<unsigned char>(v >> 16));
    out.push_back(static_cast<unsigned char>(v >> 8));
    out.push_back(static_cast<unsigned char>(v));
}

// The length counts only the data, while the checksum covers the four type letters and the data.
void Chunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data) {
    Put32(out, static_cast<uint32_t>(data.size()));
    std::vector<unsigned char> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    Put32(out, Crc(body.data(), body.size()) ^ 0xffffffffu);
}

} // namespace

bool SavePNG(SDL_Surface* surface, const std::string& path) {
    if (!surface)
        return false;
    // Works on a converted copy, freed below, so the caller's surface keeps its format. The loop
    // reads each pixel as 32 bits and relies on this conversion.
    SDL_Surface* s = Canvas::ConvertSurface(surface);
    if (!s)
        return false;
    const int w = s->w, h = s->h;
    std::vector<unsigned char> raw;
    raw.reserve(static_cast<size_t>(h) * (static_cast<size_t>(w) * 3 + 1));
    SDL_LockSurface(s);
    for (int y = 0; y < h; ++y) {
        // Each PNG row starts with its filter type; 0 means the bytes are stored unchanged.
        raw.push_back(0);
        const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) {
            Uint8 r, g, b;
            SDL_GetRGB(row[x], s->format, &r, &g, &b);
            raw.push_back(r);
            raw.push_back(g);
            raw.push_back(b);
        }
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);

    // zlib stream of stored blocks.
    std::vector<unsigned char> z = {0x78, 0x01};
    size_t pos = 0;
    do {
        // A stored block holds its length in 16 bits, so 65535 bytes is the limit. A 640 x 480
        // picture has 480 * 1921 = 922080 bytes and needs 15 blocks, the last with 4590.
        size_t n = std::min<size_t>(65535, raw.size() - pos);
        bool last = pos + n == raw.size();
        // Block header: the last-block flag, then the length and its complement, low byte first.
        // For 4590 (0x11EE) that is EE 11 11 EE. The do loop writes a final block even when there
        // are no pixels.
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<unsigned char>(n & 0xff));
        z.push_back(static_cast<unsigned char>(n >> 8));
        z.push_back(static_cast<unsigned char>(~n & 0xff));
        z.push_back(static_cast<unsigned char>((~n >> 8) & 0xff));
        z.insert(z.end(), raw.begin() + static_cast<long>(pos), raw.begin() + static_cast<long>(pos + n));
        pos += n;
    } while (pos < raw.size());
    // Adler-32 over the raw bytes, not over the blocks; zlib expects it at the end with the high
    // byte first.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521u;
        b = (b + a) % 65521u;
    }
    Put32(z, (b << 16) | a);

    std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<unsigned char> ihdr;
    Put32(ihdr, static_cast<uint32_t>(w));
    Put32(ihdr, static_cast<uint32_t>(h));
    // 8 bits per channel, RGB without alpha, the standard compression and filter methods, no
    // interlacing. This has to agree with the three bytes per pixel written above.
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    Chunk(out, "IHDR", ihdr);
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", {});
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // Closing comes first in the expression, so the file is closed even after a short write. An
    // error while flushing also counts as failure.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

} // namespace fw::test
