#pragma once
// Parses the lines of a game server (root element c2g) into calls of one listener.

#include "comm/MessageParser.h"

#include <string>

class OrvoCommGameListener;
class OrvoCommSimpleGameListener;
class XMLElement;

class GameMessageParser : public virtual MessageParser {
public:
    explicit GameMessageParser(OrvoCommGameListener* listener);
    explicit GameMessageParser(OrvoCommSimpleGameListener* listener);
    virtual ~GameMessageParser();

    // Always true: a bad line is skipped, never stops the queue.
    bool parseMessage(const std::string& message) override;
    // One child of the root; false for a name this parser does not know.
    bool processElement(XMLElement& element, const std::string& name);
    // Detaches the typed listener: later messages reach nobody.
    void killWithExtremePrejudice();

protected:
    bool IAmGameThread();

private:
    OrvoCommGameListener* _listener = nullptr;
    OrvoCommSimpleGameListener* _simpleListener = nullptr;
    std::string _type = "GAME";
};
