#pragma once
// The mixer's channels. Free channels are handed out least recently used first, so a
// saved channel number that went stale does not stop or wait on an unrelated new sound.
// Stopping or fading gives no end notice.

class CueListener;

class Channel {
public:
    // Stops every sound (without notices) and makes count channels.
    static void Allocate(int count);
    static int GetCount();
    // Never null: a negative or unknown number gives a channel that is not playing.
    static Channel *GetChannel(int channel);
    static void StopAll();
    // A negative number does nothing (the mixer's -1 would stop every channel).
    static void StopChannel(int channel);
    static void FadeOutChannel(int channel, int ms);
    static void FadeAll(int ms);
    // Drops every pending and future notice for the listener; null: for every listener.
    static void DetachCueListener(CueListener *listener);

    int GetNumber() const { return _number; }
    bool IsPlaying() const;
    void FadeOut(int ms);
    void Stop();

    explicit Channel(int number) : _number(number) {}

private:
    int _number;
};
