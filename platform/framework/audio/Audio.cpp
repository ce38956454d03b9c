/*
 * Keeps the shared sound state and turns finished recordings into notices for their listeners.
 * Start claims a channel and fills its slot. Collect later matches the backend's finished channels
 * to those slots and queues notices, which DeliverEndNotices hands out. Open must have succeeded
 * before sounds can be heard. Without a backend, requests are still recorded and their listeners
 * still notified.
 */
#include "framework/audio/Audio.h"

#include "framework/audio/AudioSystem.h"
#include "framework/audio/Sound.h"
#include "framework/cast/Listeners.h"
#include "framework/core/Clock.h"
#include "framework/core/Debug.h"
#include "framework/core/StringUtils.h"

#include <cstdlib>
#include <cstring>

namespace fw::audio {

namespace {
constexpr int DEFAULT_CHANNELS = 8; // SDL_mixer's own default before Allocate
} // namespace

// Allocated once and not deleted, so a listener destroyed during exit can still reach it through
// the registry hook.
System &Sys() {
    static System *s = new System; // listeners may be destroyed during exit
    return *s;
}

// Turns each finished channel into at most one notice. A slot that is no longer active was stopped
// or ended by hand, so its report is dropped. The listener is cleared afterwards so the slot
// cannot notify it twice.
void System::Collect() {
    if (!backend)
        return;
    std::vector<int> ended;
    backend->TakeFinished(ended);
    for (int ch : ended) {
        if (!Valid(ch))
            continue;
        Slot &s = slots[static_cast<size_t>(ch)];
        if (!s.active)
            continue;
        s.active = false;
        if (s.listener)
            due.push_back(Notice{s.listener, s.state, s.delay, s.id});
        s.listener = nullptr;
    }
}

// Skips a channel if either the slot or the backend calls it busy, since a fading sound has an
// inactive slot but still plays. With free channels last used at 5, 2 and 9, the second is chosen.
// A tie goes to the lowest number. Needs a backend, which Start checks first.
int System::FreeChannel() {
    int best = -1;
    for (size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].active || backend->IsPlaying(static_cast<int>(i)))
            continue;
        if (best < 0 || slots[i].lastUse < slots[static_cast<size_t>(best)].lastUse)
            best = static_cast<int>(i);
    }
    return best;
}

void System::Queue(CueListener *listener, int state, int delay, const std::wstring &id) {
    if (listener)
        due.push_back(Notice{listener, state, delay, id});
}

// Blanks matching listeners instead of erasing entries, because this can run from inside a
// delivery, while DeliverEndNotices is walking the list. Blank entries are skipped there.
void System::Forget(const void *listener) {
    auto match = [&](CueListener *l) { return l && (!listener || static_cast<const void *>(l) == listener); };
    for (Notice &n : due)
        if (match(n.listener))
            n.listener = nullptr;
    for (Notice &n : delivering)
        if (match(n.listener))
            n.listener = nullptr;
    for (Slot &s : slots)
        if (match(s.listener))
            s.listener = nullptr;
}

// Silences a channel without a notice by clearing its slot before the backend is told. An invalid
// number does nothing, and a fade of 0 or less halts at once.
void System::Stop(int channel, int fadeMs) {
    if (!Valid(channel))
        return;
    // An end that was already reported stays reported; from here on the channel is silent.
    Collect();
    Slot &s = slots[static_cast<size_t>(channel)];
    s.active = false;
    s.listener = nullptr;
    if (!backend)
        return;
    if (fadeMs > 0)
        backend->FadeOut(channel, fadeMs);
    else
        backend->Halt(channel);
}

// Tries the reasons for failure in order, and the first one found is logged. Both outcomes are
// added to the played record, a failure with channel -1.
int Start(const std::wstring &id, const std::wstring &file, unsigned durationMs, int volume, int loops,
          CueListener *listener, int state, int delay) {
    System &sys = Sys();
    sys.Collect();
    SoundEvent ev;
    ev.id = id;
    ev.file = file;
    ev.loops = loops;
    ev.state = state;
    ev.delay = delay;
    ev.listener = listener;
    ev.start = fw::Ticks();

    const wchar_t *failure = nullptr;
    int channel = -1;
    if (!sys.backend)
        failure = L"the sound is off";
    else if (file.empty())
        failure = L"it is not in the sound table";
    else if ((channel = sys.FreeChannel()) < 0)
        failure = L"no channel is free";
    else if (!sys.backend->Start(channel, file, loops, volume * 128 / 100, durationMs)) {
        failure = L"its recording cannot be played";
        channel = -1;
    }
    if (failure) {
        Debug::DebugVar(-1, L"Sound %s not played: %s", id.c_str(), failure);
        // A listener waiting for the end of this sound would otherwise wait for ever.
        sys.Queue(listener, state, delay, id);
        sys.played.push_back(ev);
        return -1;
    }
    Slot &s = sys.slots[static_cast<size_t>(channel)];
    s.active = true;
    s.listener = listener;
    s.state = state;
    s.delay = delay;
    s.id = id;
    // Counts up with each started sound, which gives FreeChannel its order of use.
    s.lastUse = ++sys.useCounter;
    ev.channel = channel;
    sys.played.push_back(ev);
    return channel;
}

} // namespace fw::audio

using namespace fw::audio;

bool Audio::Open() {
    System &sys = Sys();
    // A failed attempt also counts as opened, so calling again does not retry until Close has run.
    if (sys.opened)
        return sys.backend != nullptr;
    sys.opened = true;
    // Registered once and kept across Close, so reopening does not add a second hook.
    if (!sys.hook)
        sys.hook = fw::ListenerRegistry::AddHook([](const void *listener) { Sys().Forget(listener); });

    const char *mode = std::getenv("FW_AUDIO");
    std::string choice = mode ? mode : "";
    if (choice.empty()) {
        const char *driver = std::getenv("SDL_AUDIODRIVER");
        choice = driver && std::strcmp(driver, "dummy") == 0 ? "virtual" : "mixer";
    }
    if (choice == "virtual")
        sys.backend = NewVirtualMixer();
    else if (choice == "mixer")
        sys.backend = NewMixerBackend();
    else if (choice != "off")
        Debug::DebugVar(-1, L"Audio: unknown FW_AUDIO \"%S\"; the sound stays off", choice.c_str());
    // Dropping a backend that cannot open leaves null as the single sign that the sound is off.
    if (sys.backend && !sys.backend->Open())
        sys.backend.reset();
    if (sys.backend) {
        sys.backend->AllocateChannels(DEFAULT_CHANNELS);
        sys.slots.assign(DEFAULT_CHANNELS, Slot());
        // Applies a volume chosen while the sound was still off.
        sys.backend->SetMusicVolume(sys.musicVolume);
    }
    Debug::DebugVar(0, L"Audio: %S", BackendName().c_str());
    if (!Sound::IsTableLoaded())
        Sound::LoadTable();
    return sys.backend != nullptr;
}

// Discards undelivered notices, so their listeners hear nothing. The record of played sounds, the
// music volume and the music switch survive.
void Audio::Close() {
    System &sys = Sys();
    if (sys.backend)
        sys.backend->Close();
    sys.backend.reset();
    sys.slots.clear();
    sys.due.clear();
    sys.delivering.clear();
    sys.opened = false;
}

bool Audio::IsOpen() {
    return Sys().backend != nullptr;
}

std::string Audio::BackendName() {
    return Sys().backend ? Sys().backend->Name() : "off";
}

void Audio::DeliverEndNotices() {
    System &sys = Sys();
    // A listener may call back into this function; the nested call must not swap the lists being
    // walked.
    if (sys.inDelivery)
        return;
    sys.Collect();
    if (sys.due.empty())
        return;
    sys.inDelivery = true;
    // Notices queued while these are delivered wait for the next frame.
    sys.delivering.swap(sys.due);
    for (size_t i = 0; i < sys.delivering.size(); ++i) {
        // A copy, since the listener's reaction may change or clear the list.
        Notice n = sys.delivering[i];
        if (!n.listener)
            continue;
        if (n.state == -1)
            n.listener->Cue(nullptr, 11, n.id);
        else
            n.listener->ChangeStateSound(n.state, n.delay);
    }
    sys.delivering.clear();
    sys.inDelivery = false;
}

// Collects first so that sounds which have just ended are counted too. Notices whose listener was
// forgotten are left out.
int Audio::PendingNotices() {
    Sys().Collect();
    int n = 0;
    for (const Notice &notice : Sys().due)
        n += notice.listener ? 1 : 0;
    return n;
}

const std::vector<SoundEvent> &Audio::PlayedSounds() {
    return Sys().played;
}

void Audio::ClearPlayedSounds() {
    Sys().played.clear();
}

void Audio::EndSound(int channel) {
    System &sys = Sys();
    if (!sys.backend || !sys.Valid(channel))
        return;
    if (sys.backend->EndNow(channel))
        return;
    // A backend that cannot end a recording early: end it here, as if it had.
    Slot &s = sys.slots[static_cast<size_t>(channel)];
    if (!s.active)
        return;
    // The sound may have ended by itself in the meantime. Its notice is then already queued, and
    // going on would queue a second one.
    sys.Collect();
    if (!s.active)
        return;
    if (s.listener)
        sys.due.push_back(Notice{s.listener, s.state, s.delay, s.id});
    s.active = false;
    s.listener = nullptr;
    sys.backend->Halt(channel);
}
