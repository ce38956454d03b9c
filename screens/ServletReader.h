#pragma once
// A background-refreshed XML query of a web servlet: the main thread sets host and path and
// asks for a refresh, the loader thread fetches, the main thread parses the reply.
// Host and path are kept under the reader's lock and copied at the start of each fetch, so
// the main thread may change them while a fetch runs; HttpGet's own host and path belong to
// the fetch alone.

#include "comm/HttpGet.h"

#include <SDL.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>

class XMLElement;

class ServletReader : public HttpGet {
public:
    ServletReader();
    ~ServletReader() override;

    // These hide HttpGet's: callers on the main thread go through the lock.
    void SetHost(std::string host);
    void SetPath(std::string path);
    std::string GetHost() const;
    std::string GetPath() const;
    // The path the reply in hand was fetched for (empty before any).
    std::string GetReplyPath() const;

    void Clear();
    bool GetRefreshFlag() const { return _refreshWanted; }
    void SetRefreshFlag(bool on) { _refreshWanted = on; }
    // Loader thread only. The flag is cleared as the fetch starts, so a request made during
    // it is served by the next pass; a failed request delivers nothing.
    void Refresh();
    bool GotNewRawData();
    void ProcessedNewRawData();
    // Main thread; owned by the reader, valid until the next GetXml or CleanUp. Null when
    // there is no reply.
    XMLElement* GetXml();
    // The same, but only for a reply that was fetched for this path.
    XMLElement* GetXmlFor(const std::string& path);
    // Each child's text by its name ("1" for an empty text).
    static void GetTextChildren(XMLElement* element, std::map<std::wstring, std::wstring>& out);
    // Back to the state of a new reader: the reply, the wanted host and path and the refresh
    // flag go. The lock lives as long as the reader.
    void CleanUp();

    // The loader's pass over the four readers: the room and player lists mark the current
    // screen's data as changed; true when the population reader was refreshed. Stops before
    // the next request once running (when given) is false.
    static bool RefreshFlagged(const std::atomic<bool>* running = nullptr);

protected:
    // The caller holds the lock.
    XMLElement* ParseLocked();

    std::string _rawText;
    std::string _replyPath;
    std::string _wantedHost;
    std::string _wantedPath;
    SDL_mutex* const _mutex;
    std::atomic<bool> _refreshWanted{false};
    std::unique_ptr<XMLElement> _xml;
    bool _newData = false;
};

// The four readers, alive for the whole program.
extern ServletReader TeamRoomReader;
extern ServletReader SoloRoomReader;
extern ServletReader PlayerListReader;
extern ServletReader PopulationReader;
