/*
 * Sends the text gathered by write() as one block and logs it only once the socket has taken it
 * whole; a missing socket, an oversized text and a short send all end in the same exception.
 */
#include "comm/DataOutputStream.h"

#include "comm/Log.h"
#include "comm/SecretMask.h"
#include "comm/TcpSocket.h"
#include "comm/WirloException.h"

#include <cerrno>
#include <cstring>
#include <limits>

void DataOutputStream::flush(bool withNul) {
    // The NUL goes into a copy, so it shows up neither in the log nor in a text kept after a
    // failure.
    std::string wire = _text;
    if (withNul)
        wire.push_back('\0');

    // A send takes its length as an int; a text beyond that cannot go out whole.
    const bool fits = wire.size() <= static_cast<std::size_t>(std::numeric_limits<int>::max());
    const int sent =
        (_socket && fits) ? _socket->Send(wire.data(), static_cast<int>(wire.size())) : -1;
    if (sent < 0 || static_cast<std::size_t>(sent) < wire.size()) {
        Log::info("SDLNet_TCP_Send failed: ", _socket ? std::strerror(errno) : "no socket");
        throw WirloException("SDLNet_TCP_Send failed: ", 1);
    }

    Log::info("MESSAGE OUT: ");
    // Whatever stands before the first '<' is left out of the log, and only the logged copy is
    // masked.
    const std::size_t start = _text.find('<');
    Log::info(MaskElementContents(start == std::string::npos ? _text : _text.substr(start), "password"));
    _text.clear();
}
