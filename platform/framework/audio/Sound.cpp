/*
 * Keeps one process-wide table of sound entries and music files and turns a request by id into a
 * call of the audio system's Start. The first lookup reads the default table unless the table was
 * already loaded, defined from code or cleared. The public play functions differ only in how a
 * recording is picked, and PlayEntry does the work for them: it finds the entry, chooses an index,
 * notes it in the entry and starts the channel. Since the entry holds this play history, loading
 * the table again or redefining an id forgets it.
 */
#include "framework/audio/Sound.h"

#include "framework/audio/AudioSystem.h"
#include "framework/config/ConfigFile.h"
#include "framework/core/Clock.h"
#include "framework/core/Debug.h"
#include "framework/core/StringUtils.h"

#include <map>

using namespace fw::audio;

namespace {

struct Entry {
    std::wstring id; // as spelt in the table
    std::vector<std::wstring> files;
    unsigned duration = 0;
    int volume = 100;
    size_t nextInOrder = 0;
    // Stays -1 until the first play. PlayEntry sets it in all three pick modes, so avoidRepeat
    // also skips a recording last started by Play or PlayInOrder.
    int lastPlayed = -1;
};

struct Table {
    // Stops Find and MusicFile from reading the default file. It is also set by Define, by
    // ClearTable and by a load that failed, so it does not prove that a file was read.
    bool loaded = false;
    std::map<std::wstring, Entry> entries; // by lower-case id
    std::map<std::wstring, std::wstring> music;
};

Table &T() {
    // Never deleted, so the table can still be used while other static objects are being destroyed
    // at exit.
    static Table *t = new Table;
    return *t;
}

std::wstring Lower(std::wstring s) {
    StringUtils::ToLower(s);
    return s;
}

Entry *Find(const std::wstring &id) {
    if (!T().loaded)
        Sound::LoadTable();
    auto it = T().entries.find(Lower(id));
    // The pointer stays good while other ids are added to the map, but LoadTable and ClearTable
    // make it dangle.
    return it == T().entries.end() ? nullptr : &it->second;
}

enum class Pick { First, Random, InOrder };

// The meaning of option depends on the pick: avoid the last recording for Random, restart for
// InOrder, and ignored for First.
int PlayEntry(const std::wstring &id, Pick pick, bool option, int loops, CueListener *listener, int state,
              int delay) {
    Entry *e = Find(id);
    // An unknown id still goes to Start, with an empty file name, so the audio system gets the
    // listener, state and delay of the request.
    if (!e || e->files.empty())
        return Start(id, L"", 0, 100, loops, listener, state, delay);
    size_t index = 0;
    size_t n = e->files.size();
    if (pick == Pick::Random && n > 1) {
        if (option && e->lastPlayed >= 0) {
            // Draws among the n - 1 other recordings and then steps over the last one. With n = 4
            // and lastPlayed = 1, the draws 0, 1, 2 become 0, 2, 3.
            index = static_cast<size_t>(fw::Rand()) % (n - 1);
            if (index >= static_cast<size_t>(e->lastPlayed))
                ++index;
        } else {
            index = static_cast<size_t>(fw::Rand()) % n;
        }
    } else if (pick == Pick::InOrder) {
        if (option)
            e->nextInOrder = 0;
        index = e->nextInOrder % n;
        e->nextInOrder = (index + 1) % n;
    }
    e->lastPlayed = static_cast<int>(index);
    return Start(id, e->files[index], e->duration, e->volume, loops, listener, state, delay);
}

} // namespace

int Sound::Play(const std::wstring &id, CueListener *listener, int state, int delay) {
    return PlayEntry(id, Pick::First, false, 0, listener, state, delay);
}

int Sound::Play(const std::wstring &id, int loops, CueListener *listener, int state, int delay) {
    return PlayEntry(id, Pick::First, false, loops, listener, state, delay);
}

int Sound::PlayOneOf(const std::wstring &id, CueListener *listener, int state, int delay, bool avoidRepeat) {
    return PlayEntry(id, Pick::Random, avoidRepeat, 0, listener, state, delay);
}

int Sound::PlayOneOf(const std::wstring &id, int loops, CueListener *listener, int state, int delay,
                     bool avoidRepeat) {
    return PlayEntry(id, Pick::Random, avoidRepeat, loops, listener, state, delay);
}

int Sound::PlayInOrder(const std::wstring &id, int loops, CueListener *listener, int state, int delay,
                       bool restart, bool /*unused*/) {
    return PlayEntry(id, Pick::InOrder, restart, loops, listener, state, delay);
}

bool Sound::Init(const std::wstring &id) {
    Entry *e = Find(id);
    if (!e) {
        Debug::DebugVar(-1, L"Sound %s is not in the sound table", id.c_str());
        return false;
    }
    System &sys = Sys();
    if (!sys.backend)
        return false;
    bool any = false;
    // Preload stands left of the || so that it runs for every file, even after one has succeeded.
    for (const std::wstring &f : e->files)
        any = sys.backend->Preload(f) || any;
    return any || e->duration > 0;
}

bool Sound::LoadTable(const std::wstring &path) {
    Table &t = T();
    t.loaded = true;
    // The old contents go before the file is opened, so a failed load leaves an empty table.
    t.entries.clear();
    t.music.clear();
    ConfigFile table(path);
    if (!table.IsLoaded()) {
        Debug::DebugVar(-1, L"Sound: no sound table %s", path.c_str());
        return false;
    }
    for (const std::wstring &section : table.Sections()) {
        if (section.empty())
            continue;
        if (fw::WcsICmp(section, L"music") == 0) {
            for (auto &kv : table.Entries(section))
                t.music[Lower(kv.first)] = kv.second;
            continue;
        }
        std::vector<std::wstring> files;
        StringUtils::SplitString(table.Value(section, L"files", L""), L",", files, true);
        std::vector<std::wstring> kept;
        for (auto &f : files)
            if (!f.empty())
                kept.push_back(f);
        if (kept.empty()) {
            Debug::DebugVar(-1, L"Sound: %s in %s names no files, skipped", section.c_str(), path.c_str());
            continue;
        }
        double duration = table.Value(section, L"duration", 0);
        int volume = table.Value(section, L"volume", 100).AsInt();
        Define(section, kept, duration > 0 ? static_cast<unsigned>(duration) : 0u, volume);
    }
    return true;
}

bool Sound::IsTableLoaded() {
    return T().loaded;
}

void Sound::Define(const std::wstring &id, const std::vector<std::wstring> &files, unsigned durationMs,
                   int volume) {
    T().loaded = true;
    Entry &e = T().entries[Lower(id)];
    // A fresh Entry resets nextInOrder and lastPlayed, so a redefined id starts its sequence from
    // the first file.
    e = Entry();
    e.id = id;
    e.files = files;
    e.duration = durationMs;
    e.volume = volume < 0 ? 0 : volume > 100 ? 100 : volume;
}

bool Sound::Has(const std::wstring &id) {
    return Find(id) != nullptr;
}

std::vector<std::wstring> Sound::Files(const std::wstring &id) {
    Entry *e = Find(id);
    return e ? e->files : std::vector<std::wstring>();
}

// Leaves loaded set, so later lookups find nothing instead of bringing the default table back.
void Sound::ClearTable() {
    T().entries.clear();
    T().music.clear();
    T().loaded = true;
}

std::wstring Sound::MusicFile(const std::wstring &key) {
    if (!T().loaded)
        LoadTable();
    auto it = T().music.find(Lower(key));
    return it == T().music.end() ? std::wstring() : it->second;
}
