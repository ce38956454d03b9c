/*
 * Controls the single music stream through the shared backend. A Music object holds only a file
 * name, and the playing state, volume and on/off switch are shared by all of them. Without a
 * backend, the playback calls do nothing.
 */
#include "framework/audio/Music.h"

#include "framework/audio/AudioSystem.h"
#include "framework/audio/Sound.h"

using namespace fw::audio;

Music::Music(const std::wstring &file) {
    Load(file);
}

bool Music::Load(const std::wstring &file) {
    _file = file;
    return Sys().backend && Sys().backend->LoadMusic(file);
}

// The caller owns the new object.
Music *Music::FromTable(const std::wstring &key) {
    std::wstring file = Sound::MusicFile(key);
    return file.empty() ? nullptr : new Music(file);
}

bool Music::IsMusicOn() {
    return Sys().backend && Sys().musicEnabled;
}

void Music::SetEnabled(bool enabled) {
    Sys().musicEnabled = enabled;
    // Switching off stops the current music; switching on again does not resume it.
    if (!enabled)
        Halt();
}

bool Music::IsPlaying() {
    return Sys().backend && Sys().backend->IsMusicPlaying();
}

void Music::FadeIn(Music *music, int ms, int loops, double position) {
    if (!music || !IsMusicOn())
        return;
    Sys().backend->PlayMusic(music->_file, loops, ms, position);
}

void Music::Play(Music *music, int loops) {
    FadeIn(music, 0, loops, 0.0);
}

void Music::FadeOut(int ms) {
    if (Sys().backend)
        Sys().backend->FadeOutMusic(ms);
}

void Music::Halt() {
    if (Sys().backend)
        Sys().backend->HaltMusic();
}

void Music::SetVolume(int volume) {
    // Clamped, so 200 is stored as 128. It is kept even with the sound off, and Audio::Open
    // applies it later.
    Sys().musicVolume = volume < 0 ? 0 : volume > 128 ? 128 : volume;
    if (Sys().backend)
        Sys().backend->SetMusicVolume(Sys().musicVolume);
}

int Music::GetVolume() {
    return Sys().musicVolume;
}
