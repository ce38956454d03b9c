#pragma once
// What the sound layer needs of a mixer: numbered channels that play a recording a
// number of times, and the list of channels whose sound ended by itself. Stopping or
// fading a channel never reports it as ended. Main thread only, except where noted.

#include <memory>
#include <string>
#include <vector>

namespace fw::audio {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char *Name() const = 0;
    virtual bool Open() = 0;
    virtual void Close() = 0;

    virtual void AllocateChannels(int count) = 0;
    // Reads the recording now (false when it cannot be read).
    virtual bool Preload(const std::wstring &file) = 0;
    // loops: 0 once, n: n more times, -1 for ever; volume 0..128. durationMs, when not 0,
    // is the length of one pass where the backend cannot measure the recording (the
    // virtual mixer always uses it). False when the recording cannot be played.
    virtual bool Start(int channel, const std::wstring &file, int loops, int volume, unsigned durationMs) = 0;
    virtual void Halt(int channel) = 0;
    virtual void FadeOut(int channel, int ms) = 0;
    // True while the channel is busy (also a sound whose end has not been taken yet).
    virtual bool IsPlaying(int channel) = 0;
    // Appends the channels that ended by themselves since the last call, in the order they ended.
    virtual void TakeFinished(std::vector<int> &channels) = 0;
    // The recording on the channel ends now (the test harness); false when the backend cannot.
    virtual bool EndNow(int channel) = 0;

    // One music stream.
    virtual bool LoadMusic(const std::wstring &file) = 0;
    virtual bool PlayMusic(const std::wstring &file, int loops, int fadeMs, double position) = 0;
    virtual void FadeOutMusic(int ms) = 0;
    virtual void HaltMusic() = 0;
    virtual bool IsMusicPlaying() = 0;
    virtual void SetMusicVolume(int volume) = 0; // 0..128
};

std::unique_ptr<AudioBackend> NewMixerBackend();
std::unique_ptr<AudioBackend> NewVirtualMixer();

// The length of one pass of a recording in ms from its file (RIFF WAVE only); 0 unknown.
unsigned RecordingLength(const std::wstring &file);

} // namespace fw::audio
