/*
 * Passes servlet replies from a loader thread to the main thread through four global readers. The
 * setters store the wanted host and path, and the refresh flag makes RefreshFlagged call Refresh,
 * which fetches and then publishes the text, its path and the new-data mark together. Parsing
 * happens on request and builds a new tree each time. The mutex guards the shared strings and the
 * new-data mark; the refresh flag is atomic and is read without it.
 */
#include "screens/ServletReader.h"
#include "framework/core/MutexLock.h"

#include "comm/XMLElement.h"
#include "screens/Screen.h"
#include "screens/ZVScreen.h"

#include <utility>
#include <vector>

ServletReader TeamRoomReader;
ServletReader SoloRoomReader;
ServletReader PlayerListReader;
ServletReader PopulationReader;

namespace {

using Locked = fw::MutexLock;

} // namespace

ServletReader::ServletReader() : _mutex(SDL_CreateMutex()) {
    SetName(L"ServletReader");
}

ServletReader::~ServletReader() {
    // CleanUp takes the lock, so it has to run before the mutex is destroyed.
    CleanUp();
    SDL_DestroyMutex(_mutex);
}

void ServletReader::SetHost(std::string host) {
    Locked lock(_mutex);
    _wantedHost = std::move(host);
}

void ServletReader::SetPath(std::string path) {
    Locked lock(_mutex);
    _wantedPath = std::move(path);
}

std::string ServletReader::GetHost() const {
    Locked lock(_mutex);
    return _wantedHost;
}

std::string ServletReader::GetPath() const {
    Locked lock(_mutex);
    return _wantedPath;
}

std::string ServletReader::GetReplyPath() const {
    Locked lock(_mutex);
    return _replyPath;
}

void ServletReader::Clear() {
    Locked lock(_mutex);
    _rawText.clear();
}

void ServletReader::Refresh() {
    std::string host, path;
    {
        // Only the copy is made under the lock; held through the request, it would make the main
        // thread's setters wait for the network.
        Locked lock(_mutex);
        host = _wantedHost;
        path = _wantedPath;
        _refreshWanted = false;
    }
    // The flag is already cleared here, so a request without a path is dropped, not retried.
    if (path.empty())
        return;
    HttpGet::SetHost(host);
    HttpGet::SetPath(path);
    const int status = Get(false);
    if (status < 200 || status > 299) {
        // The lists keep what they show; the next refresh asks again.
        DebugVar(0, L"ServletReader::Refresh() - %d from %s/%s", status, S2WS(host).c_str(), S2WS(path).c_str());
        return;
    }
    Locked lock(_mutex);
    _rawText = _bodyText;
    // The local copy is stored because _wantedPath may have changed during the fetch; GetXmlFor
    // relies on this to reject a reply for an earlier path.
    _replyPath = path;
    _newData = true;
}

bool ServletReader::GotNewRawData() {
    Locked lock(_mutex);
    return _newData;
}

void ServletReader::ProcessedNewRawData() {
    Locked lock(_mutex);
    _newData = false;
}

XMLElement* ServletReader::GetXmlFor(const std::string& path) {
    Locked lock(_mutex);
    if (_replyPath != path)
        return nullptr;
    return ParseLocked();
}

XMLElement* ServletReader::GetXml() {
    Locked lock(_mutex);
    return ParseLocked();
}

XMLElement* ServletReader::ParseLocked() {
    if (_rawText.empty())
        return nullptr;
    _xml = std::make_unique<XMLElement>();
    _xml->parseString(_rawText);
    return _xml.get();
}

void ServletReader::GetTextChildren(XMLElement* element, std::map<std::wstring, std::wstring>& out) {
    if (!element)
        return;
    std::vector<XMLElement*> children;
    element->enumerateChildren(children);
    for (XMLElement* child : children) {
        const std::string text = child->getContents();
        // When a name occurs twice, the later child's text wins.
        out[Debug::S2WS(child->getName())] = text.empty() ? std::wstring(L"1") : Debug::S2WS(text);
    }
    element->deleteChildren(children);
}

void ServletReader::CleanUp() {
    // The readers are global and outlive each application object, so the lock stays: a later
    // application's loader thread uses it. Only what this application asked for goes.
    Locked lock(_mutex);
    _xml.reset();
    _rawText.clear();
    _replyPath.clear();
    _wantedHost.clear();
    _wantedPath.clear();
    _newData = false;
    _refreshWanted = false;
}

bool ServletReader::RefreshFlagged(const std::atomic<bool>* running) {
    auto stopping = [running] { return running && !*running; };
    for (ServletReader* reader : {&SoloRoomReader, &TeamRoomReader, &PlayerListReader}) {
        if (stopping())
            return false;
        if (!reader->GetRefreshFlag())
            continue;
        reader->Refresh();
        // Refresh returns no result, so the screen is marked even after a failed request.
        if (ZVScreen* screen = CurrentScreen)
            screen->SetDataChanged(true);
    }
    // True means the population request was made, not that it succeeded.
    if (stopping() || !PopulationReader.GetRefreshFlag())
        return false;
    PopulationReader.Refresh();
    return true;
}
