#pragma once
// The library's one exception type: a fixed text of the library and a code
// (1 no connection or a failed send, 2 a read time-out, 4 a closed socket or failed receive).
// It derives from nothing on purpose: a handler for std::exception does not catch it.
class WirloException {
public:
    WirloException(const char* message, int code) : _message(message), _code(code) {}
    virtual ~WirloException() = default;
    WirloException(const WirloException&) = default;
    WirloException& operator=(const WirloException&) = default;

    const char* _message;
    int _code;
};
