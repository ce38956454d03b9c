#pragma once
// One music stream (menu and lobby music), on the same backend as the sounds.

#include <string>

class Music {
public:
    Music() = default;
    explicit Music(const std::wstring &file);
    // Reads the recording ahead (false when it cannot be read; playing it then fails too).
    bool Load(const std::wstring &file);
    const std::wstring &GetFile() const { return _file; }
    // A new Music for a key of the sound table's [music] section; null when it has none.
    static Music *FromTable(const std::wstring &key);

    // Sound opened and music enabled.
    static bool IsMusicOn();
    static void SetEnabled(bool enabled);
    static bool IsPlaying();
    // loops -1 for ever; position in seconds.
    static void FadeIn(Music *music, int ms, int loops, double position);
    static void Play(Music *music, int loops);
    static void FadeOut(int ms);
    static void Halt();
    // 0..128.
    static void SetVolume(int volume);
    static int GetVolume();

private:
    std::wstring _file;
};
