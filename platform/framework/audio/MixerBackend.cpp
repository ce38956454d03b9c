// SDL_mixer at 44.1 kHz. Its channel-finished callback runs on the audio thread, so it
// only records the channel; the main thread takes the records in the frame loop.
#include "framework/audio/AudioBackend.h"

#include "framework/core/Debug.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <map>
#include <mutex>

namespace fw::audio {

namespace {

// A fixed size lets the audio thread index g_armed without the array ever being reallocated.
constexpr int MAX_CHANNELS = 256;

// Shared with the audio thread.
std::atomic<bool> g_armed[MAX_CHANNELS];
// Guards g_finished, which the callback appends to and the main thread empties.
std::mutex g_finishedMutex;
std::vector<int> g_finished;

// Records a channel for the main thread to collect. The exchange reads and clears the flag in one
// step, so one armed sound is reported at most once.
void ChannelFinished(int channel) {
    if (channel < 0 || channel >= MAX_CHANNELS)
        return;
    // Only a sound still armed ended by itself; Halt and FadeOut disarm first.
    if (!g_armed[channel].exchange(false))
        return;
    std::lock_guard<std::mutex> lock(g_finishedMutex);
    g_finished.push_back(channel);
}

// Plays through SDL_mixer and caches recordings by file name. A channel is armed while an end
// should be reported, and each deliberate stop disarms it before touching the mixer.
class MixerBackend : public AudioBackend {
public:
    // Close returns at once when nothing is open, so destroying the backend after an explicit
    // Close is fine.
    ~MixerBackend() override { Close(); }
    const char *Name() const override { return "mixer"; }

    bool Open() override {
        if (_open)
            return true;
        if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Debug::DebugVar(-1, L"Audio: no sound device: %S", SDL_GetError());
            return false;
        }
        if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
            Debug::DebugVar(-1, L"Audio: the mixer could not open: %S", Mix_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        for (auto &a : g_armed)
            a = false;
        Mix_ChannelFinished(ChannelFinished);
        _open = true;
        return true;
    }

    void Close() override {
        if (!_open)
            return;
        // Disarmed before halting, because halting also triggers the finished callback and would
        // report these sounds as having ended by themselves.
        for (auto &a : g_armed)
            a = false;
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        Mix_ChannelFinished(nullptr);
        // Freed only after playback has halted and before the mixer closes, since the mixer reads
        // from these buffers while playing.
        for (auto &c : _chunks)
            if (c.second)
                Mix_FreeChunk(c.second);
        _chunks.clear();
        for (auto &m : _music)
            if (m.second)
                Mix_FreeMusic(m.second);
        _music.clear();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        _open = false;
        std::lock_guard<std::mutex> lock(g_finishedMutex);
        // Old records would otherwise be matched to new sounds after reopening.
        g_finished.clear();
    }

    void AllocateChannels(int count) override {
        if (count > MAX_CHANNELS)
            count = MAX_CHANNELS;
        // Cutting sounds off here must not report them as ended.
        for (auto &a : g_armed)
            a = false;
        Mix_HaltChannel(-1);
        Mix_AllocateChannels(count < 0 ? 0 : count);
        _count = count;
    }

    // A successful read stays in the cache, so a later Start of the same file does not touch the
    // disk.
    bool Preload(const std::wstring &file) override { return Chunk(file) != nullptr; }

    bool Start(int channel, const std::wstring &file, int loops, int volume,
               unsigned /*durationMs*/) override {
        if (channel < 0 || channel >= _count)
            return false;
        Mix_Chunk *chunk = Chunk(file);
        if (!chunk)
            return false;
        // Halting a previous sound must not count as a natural end, so the channel is disarmed
        // around it.
        g_armed[channel] = false;
        Mix_HaltChannel(channel);
        Mix_Volume(channel, volume);
        // Armed before playing, because a very short sound could finish on the audio thread before
        // Mix_PlayChannel returns, and its end would be lost.
        g_armed[channel] = true;
        if (Mix_PlayChannel(channel, chunk, loops) < 0) {
            // Nothing is playing, and a channel left armed would look busy for ever in IsPlaying.
            g_armed[channel] = false;
            Debug::DebugVar(-1, L"Audio: cannot play %s: %S", file.c_str(), Mix_GetError());
            return false;
        }
        return true;
    }

    void Halt(int channel) override {
        if (channel < 0 || channel >= _count)
            return;
        g_armed[channel] = false;
        Mix_HaltChannel(channel);
    }

    void FadeOut(int channel, int ms) override {
        if (channel < 0 || channel >= _count)
            return;
        // Disarmed when the fade begins, so the callback at the end of the fade reports nothing.
        g_armed[channel] = false;
        Mix_FadeOutChannel(channel, ms);
    }

    bool IsPlaying(int channel) override {
        if (channel < 0 || channel >= _count)
            return false;
        // A sound that ended but whose callback has not run yet still holds its channel.
        return Mix_Playing(channel) != 0 || g_armed[channel].load();
    }

    // Copies and clears under one lock, so an end recorded by the audio thread cannot slip in
    // between and be lost.
    void TakeFinished(std::vector<int> &channels) override {
        std::lock_guard<std::mutex> lock(g_finishedMutex);
        channels.insert(channels.end(), g_finished.begin(), g_finished.end());
        g_finished.clear();
    }

    // Answering false makes Audio::EndSound queue the notice and halt the channel itself.
    bool EndNow(int /*channel*/) override { return false; }

    bool LoadMusic(const std::wstring &file) override { return Music(file) != nullptr; }

    // The position is used only with a fade; with fadeMs 0 the music starts at the beginning.
    bool PlayMusic(const std::wstring &file, int loops, int fadeMs, double position) override {
        Mix_Music *m = Music(file);
        if (!m)
            return false;
        int rc = fadeMs > 0 ? Mix_FadeInMusicPos(m, loops, fadeMs, position) : Mix_PlayMusic(m, loops);
        if (rc != 0)
            Debug::DebugVar(-1, L"Audio: cannot play the music %s: %S", file.c_str(), Mix_GetError());
        return rc == 0;
    }
    void FadeOutMusic(int ms) override { Mix_FadeOutMusic(ms); }
    void HaltMusic() override { Mix_HaltMusic(); }
    // Music that is fading out already counts as not playing.
    bool IsMusicPlaying() override { return Mix_PlayingMusic() != 0 && Mix_FadingMusic() != MIX_FADING_OUT; }
    void SetMusicVolume(int volume) override { Mix_VolumeMusic(volume); }

private:
    // Loads on first use. A failed load is cached as null too, so a bad file is read and logged
    // once and then fails quietly until Close clears the cache.
    Mix_Chunk *Chunk(const std::wstring &file) {
        auto it = _chunks.find(file);
        if (it != _chunks.end())
            return it->second;
        Mix_Chunk *c = Mix_LoadWAV(Debug::WS2S(file).c_str());
        if (!c)
            Debug::DebugVar(-1, L"Audio: cannot read %s: %S", file.c_str(), Mix_GetError());
        _chunks[file] = c;
        return c;
    }
    Mix_Music *Music(const std::wstring &file) {
        auto it = _music.find(file);
        if (it != _music.end())
            return it->second;
        Mix_Music *m = Mix_LoadMUS(Debug::WS2S(file).c_str());
        if (!m)
            Debug::DebugVar(-1, L"Audio: cannot read the music %s: %S", file.c_str(), Mix_GetError());
        _music[file] = m;
        return m;
    }

    bool _open = false;
    // Holds the mixer's default count until AllocateChannels sets another; channel numbers are
    // checked against it.
    int _count = MIX_CHANNELS;
    // The cache owns these chunks, and Close frees them, so callers must not.
    std::map<std::wstring, Mix_Chunk *> _chunks;
    std::map<std::wstring, Mix_Music *> _music;
};

} // namespace

// The backend is returned unopened; Audio::Open opens it and discards it on failure.
std::unique_ptr<AudioBackend> NewMixerBackend() {
    return std::make_unique<MixerBackend>();
}

} // namespace fw::audio
