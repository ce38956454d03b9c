// A mixer without a device: a sound lasts the length of its recording (or the table's
// duration) on the framework's clock, so headless runs and tests end sounds exactly
// when the real mixer would.
#include "framework/audio/AudioBackend.h"

#include "framework/core/Clock.h"
#include "framework/core/Debug.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>

namespace fw::audio {

namespace {

// Builds the value byte by byte, so neither the host's byte order nor the alignment of p matters.
// The bytes 44 AC 00 00 (hex) give 44100.
uint32_t Le32(const unsigned char *p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Nothing runs in the background here: a sound that has run out is noticed when IsPlaying,
// TakeFinished or EndNow calls Settle.
class VirtualMixer : public AudioBackend {
public:
    const char *Name() const override { return "virtual"; }
    bool Open() override { return true; }
    void Close() override {
        _channels.clear();
        _musicPlaying = false;
    }

    void AllocateChannels(int count) override {
        _channels.assign(static_cast<size_t>(std::max(0, count)), Ch());
    }

    bool Preload(const std::wstring &file) override { return Length(file) != 0; }

    bool Start(int channel, const std::wstring &file, int loops, int /*volume*/,
               unsigned durationMs) override {
        if (!Valid(channel))
            return false;
        // The table's duration wins over the measured length. With neither, the start fails and
        // the channel keeps its old state.
        unsigned pass = durationMs ? durationMs : Length(file);
        if (pass == 0)
            return false;
        Ch &c = _channels[static_cast<size_t>(channel)];
        c = Ch();
        c.playing = true;
        c.start = fw::Ticks();
        c.forever = loops < 0;
        // loops counts the extra passes: 250 ms with loops = 2 ends 750 ms after the start. For an
        // endless sound this is the end of one pass and is ignored while forever is set.
        c.end = c.start + pass * static_cast<uint32_t>(loops < 0 ? 1 : loops + 1);
        c.order = ++_order;
        return true;
    }

    void Halt(int channel) override {
        // Resets the slot without touching _ended, so a halted sound is not reported as finished.
        if (Valid(channel))
            _channels[static_cast<size_t>(channel)] = Ch();
    }

    void FadeOut(int channel, int ms) override {
        if (!Valid(channel))
            return;
        Ch &c = _channels[static_cast<size_t>(channel)];
        if (!c.playing)
            return;
        if (ms <= 0) {
            c = Ch();
            return;
        }
        // Kept because the end of an endless sound is no real end and must give way to the fade's
        // end, whatever its value.
        bool wasForever = c.forever;
        c.silent = true;
        c.forever = false;
        uint32_t fadeEnd = fw::Ticks() + static_cast<uint32_t>(ms);
        // A fade can shorten a finite sound but not lengthen it: with 200 ms left, a 500 ms fade
        // keeps the earlier end.
        if (wasForever || static_cast<int32_t>(fadeEnd - c.end) < 0)
            c.end = fadeEnd;
    }

    bool IsPlaying(int channel) override {
        Settle();
        return Valid(channel) && _channels[static_cast<size_t>(channel)].playing;
    }

    void TakeFinished(std::vector<int> &out) override {
        Settle();
        // Settle collects by channel number. Sorting puts the batch in order of end time, and of
        // start where the times are equal.
        std::sort(_ended.begin(), _ended.end());
        for (auto &e : _ended)
            out.push_back(e.channel);
        _ended.clear();
    }

    bool EndNow(int channel) override {
        if (!Valid(channel) || !_channels[static_cast<size_t>(channel)].playing)
            return false;
        Ch &c = _channels[static_cast<size_t>(channel)];
        // Settle passes over endless sounds, so forever has to go first. The end is then reported
        // by the next TakeFinished, unless the sound was already fading out.
        c.forever = false;
        c.end = fw::Ticks();
        Settle();
        return true;
    }

    bool LoadMusic(const std::wstring & /*file*/) override { return true; }
    bool PlayMusic(const std::wstring & /*file*/, int /*loops*/, int /*fadeMs*/,
                   double /*position*/) override {
        // Music has no length here: it counts as playing until it is halted or a fade runs out.
        _musicPlaying = true;
        _musicFading = false;
        return true;
    }
    void FadeOutMusic(int ms) override {
        if (!_musicPlaying)
            return;
        if (ms <= 0) {
            _musicPlaying = false;
            return;
        }
        _musicFading = true;
        _musicEnd = fw::Ticks() + static_cast<uint32_t>(ms);
    }
    void HaltMusic() override { _musicPlaying = _musicFading = false; }
    bool IsMusicPlaying() override {
        // The fade's end is noticed on this query; no other method checks _musicEnd.
        if (_musicFading && static_cast<int32_t>(fw::Ticks() - _musicEnd) >= 0)
            _musicPlaying = _musicFading = false;
        return _musicPlaying;
    }
    void SetMusicVolume(int /*volume*/) override {}

private:
    struct Ch {
        bool playing = false;
        bool forever = false;
        bool silent = false; // fading: ends without a report
        uint32_t start = 0, end = 0;
        unsigned long order = 0;
    };
    struct Ended {
        uint32_t end;
        unsigned long order;
        int channel;
        bool operator<(const Ended &o) const {
            // The signed difference keeps the order when the 32-bit tick count wraps: 0xFFFFFFF0
            // sorts before 0x00000010, as the difference is -32. It holds for times less than 2^31
            // ms apart.
            return end != o.end ? static_cast<int32_t>(end - o.end) < 0 : order < o.order;
        }
    };

    bool Valid(int channel) const { return channel >= 0 && static_cast<size_t>(channel) < _channels.size(); }

    // Ends every sound whose time is up.
    void Settle() {
        uint32_t now = fw::Ticks();
        for (size_t i = 0; i < _channels.size(); ++i) {
            Ch &c = _channels[i];
            if (!c.playing || c.forever || static_cast<int32_t>(now - c.end) < 0)
                continue;
            if (!c.silent)
                _ended.push_back(Ended{c.end, c.order, static_cast<int>(i)});
            // Must follow the push_back above, which reads the end and order that this wipes.
            c = Ch();
        }
    }

    unsigned Length(const std::wstring &file) {
        auto it = _lengths.find(file);
        if (it != _lengths.end())
            return it->second;
        unsigned ms = RecordingLength(file);
        if (ms == 0) {
            FILE *f = std::fopen(Debug::WS2S(file).c_str(), "rb");
            if (f) {
                // A recording we cannot measure (not a WAVE file) still plays for a second.
                std::fclose(f);
                ms = 1000;
            }
        }
        // A length of 0 is cached too, so a file that could not be opened is not tried again by
        // this mixer.
        _lengths[file] = ms;
        return ms;
    }

    std::vector<Ch> _channels;
    std::vector<Ended> _ended;
    std::map<std::wstring, unsigned> _lengths;
    unsigned long _order = 0;
    bool _musicPlaying = false, _musicFading = false;
    uint32_t _musicEnd = 0;
};

} // namespace

// Walks the chunks of a WAVE file until "data" and divides its size by the byte rate from "fmt ".
// Returns 0 if the file cannot be opened, is not a WAVE file, or has no usable byte rate before
// its data.
unsigned RecordingLength(const std::wstring &file) {
    FILE *f = std::fopen(Debug::WS2S(file).c_str(), "rb");
    if (!f)
        return 0;
    unsigned char head[12];
    unsigned result = 0;
    if (std::fread(head, 1, 12, f) == 12 && std::memcmp(head, "RIFF", 4) == 0 &&
        std::memcmp(head + 8, "WAVE", 4) == 0) {
        uint32_t byteRate = 0;
        unsigned char chunk[8];
        while (std::fread(chunk, 1, 8, f) == 8) {
            uint32_t size = Le32(chunk + 4);
            if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
                unsigned char fmt[16];
                if (std::fread(fmt, 1, 16, f) != 16)
                    break;
                byteRate = Le32(fmt + 8);
                // Skips the rest of a longer format chunk, plus the pad byte that follows a chunk
                // of odd size. A size of 18 leaves 2 bytes to skip.
                if (std::fseek(f, static_cast<long>(size - 16 + (size & 1)), SEEK_CUR) != 0)
                    break;
            } else if (std::memcmp(chunk, "data", 4) == 0) {
                // Rounds up to whole milliseconds: 100000 bytes at 44100 bytes a second give 2268.
                // The product needs 64 bits, since size * 1000 passes 32 bits at about 4.3 MB.
                if (byteRate)
                    result =
                        static_cast<unsigned>((static_cast<uint64_t>(size) * 1000 + byteRate - 1) / byteRate);
                break;
            } else if (std::fseek(f, static_cast<long>(size + (size & 1)), SEEK_CUR) != 0) {
                break;
            }
        }
    }
    std::fclose(f);
    return result;
}

std::unique_ptr<AudioBackend> NewVirtualMixer() {
    return std::make_unique<VirtualMixer>();
}

} // namespace fw::audio
