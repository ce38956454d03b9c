#pragma once
// Sound effects and voice-overs by id, from the sound table (cfg/sounds.cfg): one
// section per id with "files" (one or more recordings, comma-separated), optional
// "duration" (ms of one pass, used where the recording cannot be measured, and always by
// the virtual mixer) and "volume" (0..100). Ids compare without regard to case.
//
// loops: 0 once, n: n more times, -1 for ever. The answer is the channel, or -1 when the
// sound could not be played (see Audio.h for its notice).

#include <string>
#include <vector>

class CueListener;

class Sound {
public:
    // The first recording of the id.
    static int Play(const std::wstring &id, CueListener *listener = nullptr, int state = -1, int delay = 1);
    static int Play(const std::wstring &id, int loops, CueListener *listener, int state, int delay);
    // One recording at random; avoidRepeat skips the one played last (when there are several).
    static int PlayOneOf(const std::wstring &id, CueListener *listener = nullptr, int state = -1,
                         int delay = 1, bool avoidRepeat = false);
    static int PlayOneOf(const std::wstring &id, int loops, CueListener *listener, int state, int delay,
                         bool avoidRepeat = false);
    // The recordings in turn; restart goes back to the first.
    static int PlayInOrder(const std::wstring &id, int loops, CueListener *listener, int state, int delay,
                           bool restart, bool unused = false);
    // Reads the id's recordings now. False when the id is unknown or nothing could be read.
    static bool Init(const std::wstring &id);

    // The table: read from a file (replacing the ids), or defined by code and tests.
    static bool LoadTable(const std::wstring &path = L"cfg/sounds.cfg");
    static bool IsTableLoaded();
    static void Define(const std::wstring &id, const std::vector<std::wstring> &files,
                       unsigned durationMs = 0, int volume = 100);
    static bool Has(const std::wstring &id);
    static std::vector<std::wstring> Files(const std::wstring &id);
    static void ClearTable();
    // [music] key of the table ("" when absent).
    static std::wstring MusicFile(const std::wstring &key);
};
