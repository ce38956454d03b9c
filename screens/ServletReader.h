#pragma once
// A background-refreshed XML query of a web servlet: the main thread sets host and path and
// asks for a refresh, the loader thread fetches, the main thread parses the reply.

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

    void Clear();
    bool GetRefreshFlag() const { return _refreshWanted; }
    void SetRefreshFlag(bool on) { _refreshWanted = on; }
    // Loader thread only. A failed request hands the previous reply over again.
    void Refresh();
    bool GotNewRawData();
    void ProcessedNewRawData();
    // Main thread; owned by the reader, valid until the next GetXml or CleanUp. Null when
    // there is no reply.
    XMLElement* GetXml();
    // Each child's text by its name ("1" for an empty text).
    static void GetTextChildren(XMLElement* element, std::map<std::wstring, std::wstring>& out);
    // The mutex and the parsed reply go; a second call does nothing.
    void CleanUp();

    // The loader's pass over the four readers: the room and player lists mark the current
    // screen's data as changed; true when the population reader was refreshed.
    static bool RefreshFlagged();

protected:
    std::string _rawText;
    SDL_mutex* _mutex = nullptr;
    std::atomic<bool> _refreshWanted{false};
    std::unique_ptr<XMLElement> _xml;
    bool _newData = false;
};

// The four readers, alive for the whole program.
extern ServletReader TeamRoomReader;
extern ServletReader SoloRoomReader;
extern ServletReader PlayerListReader;
extern ServletReader PopulationReader;
