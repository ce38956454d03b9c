#include "screens/ServletReader.h"

#include "comm/XMLElement.h"

ServletReader TeamRoomReader;
ServletReader SoloRoomReader;
ServletReader PlayerListReader;
ServletReader PopulationReader;

ServletReader::ServletReader() : _mutex(SDL_CreateMutex()) {}

ServletReader::~ServletReader() { CleanUp(); }

void ServletReader::Clear() { _rawText.clear(); }

// built with the lobby data
void ServletReader::Refresh() { _refreshWanted = false; }

bool ServletReader::GotNewRawData() { return _newData; }
void ServletReader::ProcessedNewRawData() { _newData = false; }
XMLElement* ServletReader::GetXml() { return nullptr; }
void ServletReader::GetTextChildren(XMLElement* /*element*/, std::map<std::wstring, std::wstring>& /*out*/) {}

void ServletReader::CleanUp() {
    if (_mutex) {
        SDL_DestroyMutex(_mutex);
        _mutex = nullptr;
    }
    _xml.reset();
}
