#include "screens/ServletReader.h"
#include "framework/core/MutexLock.h"

#include "comm/XMLElement.h"
#include "screens/Screen.h"
#include "screens/ZVScreen.h"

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
    CleanUp();
}

void ServletReader::Clear() {
    Locked lock(_mutex);
    _rawText.clear();
}

void ServletReader::Refresh() {
    if (!_path.empty()) {
        // The status does not matter: after a failure the client still holds the last good body.
        Get(false);
        Locked lock(_mutex);
        _rawText = _bodyText;
        _newData = true;
    }
    _refreshWanted = false;
}

bool ServletReader::GotNewRawData() {
    Locked lock(_mutex);
    return _newData;
}

void ServletReader::ProcessedNewRawData() {
    Locked lock(_mutex);
    _newData = false;
}

XMLElement* ServletReader::GetXml() {
    Locked lock(_mutex);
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
        out[Debug::S2WS(child->getName())] = text.empty() ? std::wstring(L"1") : Debug::S2WS(text);
    }
    element->deleteChildren(children);
}

void ServletReader::CleanUp() {
    if (_mutex) {
        SDL_DestroyMutex(_mutex);
        _mutex = nullptr;
    }
    _xml.reset();
}

bool ServletReader::RefreshFlagged() {
    for (ServletReader* reader : {&SoloRoomReader, &TeamRoomReader, &PlayerListReader}) {
        if (!reader->GetRefreshFlag())
            continue;
        reader->Refresh();
        if (ZVScreen* screen = CurrentScreen)
            screen->SetDataChanged(true);
    }
    if (!PopulationReader.GetRefreshFlag())
        return false;
    PopulationReader.Refresh();
    return true;
}
