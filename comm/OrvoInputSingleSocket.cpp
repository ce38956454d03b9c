#include "comm/OrvoInputSingleSocket.h"

#include "comm/DataInputStream.h"
#include "comm/Log.h"
#include "comm/MessageParser.h"
#include "comm/OrvoComm.h"
#include "comm/SecretMask.h"
#include "comm/StringHelpers.h"
#include "comm/WirloException.h"
#include "framework/core/Clock.h"

OrvoInputSingleSocket::OrvoInputSingleSocket() {
    SetName(L"OrvoInputSingleSocket");
}

OrvoInputSingleSocket::~OrvoInputSingleSocket() {
    // The thread must be gone before this object's parts are.
    Stop();
}

void OrvoInputSingleSocket::Initialize(MatcherOrvoComm *owner, DataInputStream *input, OrvoComm *connection,
                                       MessageParser *parser, const std::string & /*typeName*/) {
    _owner = owner;
    _input.reset(input);
    _connection = connection;
    _parser = parser;
    SetName(L"OrvoInputSingleSocket");
}

void OrvoInputSingleSocket::Receive() {
    if (!_input)
        return;
    // A connection closed by its owner has closed the socket this stream still names.
    if (_connection && !_connection->isConnected())
        _input->release();

    std::string line;
    try {
        line = _input->readLine(0);
    } catch (const WirloException &) {
        // The stream let go of the socket without closing it; the connection closes it, once.
        if (_connection && !_input->holdsSocket())
            _connection->close();
        throw;
    }
    if (line.empty())
        return;

    line.pop_back(); // the terminator
    const std::string text = Trim(line);
    if (!text.empty() && _parser)
        _parser->queueMessage(text);

    std::string logged = MaskElementContents(text, "session-id");
    if (text.find("<lobbygame>q~") != std::string::npos)
        logged = logged.substr(0, 20);
    Log::info("IN: ", logged);
}

bool OrvoInputSingleSocket::isDone() {
    return !IsRunning();
}

void OrvoInputSingleSocket::sleepMillis(long milliseconds) {
    if (milliseconds > 0)
        fw::Delay(static_cast<uint32_t>(milliseconds));
}

int OrvoInputSingleSocket::OnExecute() {
    return 0;
}
