#pragma once
// The sound system: opening the mixer (SDL_mixer, or the virtual mixer when there is no
// device to use), the delivery of sound-end notices, and a record of every sound asked
// for. Main thread only.
//
// Backend choice: FW_AUDIO=virtual|mixer|off; without it the virtual mixer when
// SDL_AUDIODRIVER is "dummy", else SDL_mixer. A mixer that cannot open leaves the sound
// off (Music::IsMusicOn false): sounds are then unplayable, and notify as such.
//
// End notices: a sound played with a cue listener tells it when the recording ends,
// ChangeStateSound (state, delay) for a state other than -1, else Cue (nullptr, 11, id).
// Notices are delivered only by DeliverEndNotices, which the frame loop calls once per
// frame, in the order the sounds ended. A stopped or faded sound tells nothing; a sound
// that cannot be played tells at the next delivery; a detached or destroyed listener
// is never called.

#include <string>
#include <vector>

class CueListener;

struct SoundEvent {
    std::wstring id;
    std::wstring file; // empty when the id is unknown
    int channel = -1;  // -1: it could not be played
    int loops = 0;
    int state = -1;
    int delay = 0;
    CueListener *listener = nullptr; // for comparison only: it may be gone
    unsigned start = 0;              // fw::Ticks when asked for
};

class Audio {
public:
    // Opens the chosen backend (idempotent) and reads the sound table "cfg/sounds.cfg"
    // when none was read. False when the sound stays off.
    static bool Open();
    static void Close();
    static bool IsOpen();
    // "virtual", "mixer" or "off".
    static std::string BackendName();

    // Delivers the notices that became due since the last call (R1 step 3 of a frame).
    static void DeliverEndNotices();
    // Notices waiting for the next delivery.
    static int PendingNotices();

    // Every sound asked for since the last clear, in order.
    static const std::vector<SoundEvent> &PlayedSounds();
    static void ClearPlayedSounds();
    // The recording on the channel ends now; its notice comes with the next delivery.
    static void EndSound(int channel);
};
