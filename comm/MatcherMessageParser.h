#pragma once
// The lobby's message parser: turns each element of a server line into one call of the
// lobby listener.

#include "comm/MessageParser.h"

#include <string>

class OrvoCommMatcherListener;

class MatcherMessageParser : public MessageParser {
public:
    MatcherMessageParser();
    ~MatcherMessageParser() override;

    // The listener is not owned and must outlive the parser; set it before the first parseAll.
    void Initialize(OrvoCommMatcherListener* listener);

    // False after a disconnect or a refused sign-in, so that parseAll leaves the rest queued.
    bool parseMessage(const std::string& message) override;

private:
    OrvoCommMatcherListener* _listener = nullptr;
    // Set by the first disconnect; every later message is consumed without a call.
    bool _stopped = false;
};
