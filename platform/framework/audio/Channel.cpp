/*
 * Gives callers a channel interface over the shared slots. The objects hold only a number, and
 * every question or command goes through the shared state, so a pointer kept across a reallocation
 * stays usable. Stopping and fading both end in System::Stop.
 */
#include "framework/audio/Channel.h"

#include "framework/audio/AudioSystem.h"

#include <deque>

using namespace fw::audio;

namespace {

// Stable objects: callers keep the pointers GetChannel answers.
Channel *Object(int number) {
    // A deque does not move its elements when it grows at the end, so pointers already handed out
    // stay valid.
    static std::deque<Channel> *objects = new std::deque<Channel>;
    static Channel *none = new Channel(-1);
    if (number < 0 || !Sys().Valid(number))
        return none;
    // Fills every number up to the one asked for: asking for 3 first creates 0 to 3.
    while (static_cast<int>(objects->size()) <= number)
        objects->emplace_back(static_cast<int>(objects->size()));
    return &(*objects)[static_cast<size_t>(number)];
}

} // namespace

void Channel::Allocate(int count) {
    System &sys = Sys();
    if (count < 0)
        count = 0;
    for (size_t i = 0; i < sys.slots.size(); ++i)
        sys.Stop(static_cast<int>(i), 0);
    if (sys.backend)
        sys.backend->AllocateChannels(count);
    // With the sound off there are no slots, so every channel number counts as invalid.
    sys.slots.assign(static_cast<size_t>(sys.backend ? count : 0), Slot());
}

int Channel::GetCount() {
    return static_cast<int>(Sys().slots.size());
}

Channel *Channel::GetChannel(int channel) {
    return Object(channel);
}

void Channel::StopAll() {
    System &sys = Sys();
    for (size_t i = 0; i < sys.slots.size(); ++i)
        sys.Stop(static_cast<int>(i), 0);
}

void Channel::StopChannel(int channel) {
    if (channel < 0)
        return;
    Sys().Stop(channel, 0);
}

void Channel::FadeOutChannel(int channel, int ms) {
    if (channel < 0)
        return;
    Sys().Stop(channel, ms);
}

void Channel::FadeAll(int ms) {
    System &sys = Sys();
    // Slots already stopped or fading are inactive, so a fade in progress is not restarted.
    for (size_t i = 0; i < sys.slots.size(); ++i)
        if (sys.slots[i].active)
            sys.Stop(static_cast<int>(i), ms);
}

void Channel::DetachCueListener(CueListener *listener) {
    Sys().Forget(listener);
}

// Asks the backend and not the slot, so a channel still fading out counts as playing.
bool Channel::IsPlaying() const {
    System &sys = Sys();
    return sys.backend && sys.Valid(_number) && sys.backend->IsPlaying(_number);
}

void Channel::FadeOut(int ms) {
    FadeOutChannel(_number, ms);
}

void Channel::Stop() {
    StopChannel(_number);
}
