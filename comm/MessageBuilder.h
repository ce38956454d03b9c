#pragma once
// How a connection asks its protocol for the framing of messages and for the heartbeat.

#include <string>

class MessageBuilder {
public:
    virtual ~MessageBuilder();
    virtual std::string getMessagePrefix() = 0;
    virtual std::string getMessageSuffix() = 0;
    virtual std::string getHeartbeatMessage() = 0;
};
