#pragma once
// Collects one outgoing text and writes it to a socket in a single send.

#include <string>

class TcpSocket;

// Made on the stack for one message. The socket is not owned.
class DataOutputStream {
public:
    explicit DataOutputStream(TcpSocket *socket) : _socket(socket) {}
    virtual ~DataOutputStream() = default;
    DataOutputStream(const DataOutputStream &) = delete;
    DataOutputStream &operator=(const DataOutputStream &) = delete;

    void write(const std::string &text) { _text += text; }
    // Sends the collected text (and one NUL when asked) in one send, logs it and empties the
    // collection. A send that does not take every byte, the NUL included, throws code 1 and
    // keeps the text.
    void flush(bool withNul);

    const std::string &text() const { return _text; }

private:
    TcpSocket *_socket;
    std::string _text;
};
