#pragma once
// The sound layer's shared state (internal to framework/audio).

#include "framework/audio/Audio.h"
#include "framework/audio/AudioBackend.h"
#include "framework/audio/Channel.h"

#include <memory>
#include <string>
#include <vector>

namespace fw::audio {

struct Slot {
    bool active = false; // a sound we started is on it and has not ended
    CueListener *listener = nullptr;
    int state = -1;
    int delay = 0;
    std::wstring id;
    unsigned long lastUse = 0;
};

struct Notice {
    CueListener *listener;
    int state;
    int delay;
    std::wstring id;
};

struct System {
    std::unique_ptr<AudioBackend> backend; // null: sound off
    bool opened = false;
    bool musicEnabled = true;
    int musicVolume = 128;
    std::vector<Slot> slots;
    unsigned long useCounter = 0;
    std::vector<Notice> due;
    std::vector<Notice> delivering;
    bool inDelivery = false;
    std::vector<SoundEvent> played;
    int hook = 0;

    // Moves the sounds that ended by themselves into the due notices.
    void Collect();
    // The least recently used free channel, or -1.
    int FreeChannel();
    void Queue(CueListener *listener, int state, int delay, const std::wstring &id);
    void Forget(const void *listener); // null: every listener
    void Stop(int channel, int fadeMs);
    bool Valid(int channel) const { return channel >= 0 && static_cast<size_t>(channel) < slots.size(); }
};

System &Sys();

// Plays one recording of a table entry on a free channel; records it; queues the
// notice of a sound that cannot be played. Answers the channel or -1.
int Start(const std::wstring &id, const std::wstring &file, unsigned durationMs, int volume, int loops,
          CueListener *listener, int state, int delay);

} // namespace fw::audio
