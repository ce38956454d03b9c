#pragma once
// Receives every game-server message as one map of texts; the entry "type" names it.

#include <map>
#include <string>

class OrvoCommSimpleGameListener {
public:
    virtual ~OrvoCommSimpleGameListener() = default;
    virtual void receivedGameMessage(std::map<std::string, std::string> message) = 0;
};
