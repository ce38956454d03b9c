#include "comm/DataOutputStream.h"

#include "comm/Log.h"
#include "comm/SecretMask.h"
#include "comm/WirloException.h"

#include <SDL_error.h>

#include <limits>

void DataOutputStream::flush(bool withNul) {
    std::string wire = _text;
    if (withNul)
        wire.push_back('\0');

    // SDL_net sends a length as an int; a text beyond that cannot go out whole.
    const bool fits = wire.size() <= static_cast<std::size_t>(std::numeric_limits<int>::max());
    const int sent =
        (_socket && fits) ? SDLNet_TCP_Send(_socket, wire.data(), static_cast<int>(wire.size())) : -1;
    if (sent < 0 || static_cast<std::size_t>(sent) < wire.size()) {
        Log::info("SDLNet_TCP_Send failed: ", SDL_GetError());
        throw WirloException("SDLNet_TCP_Send failed: ", 1);
    }

    Log::info("MESSAGE OUT: ");
    const std::size_t start = _text.find('<');
    Log::info(MaskElementContents(start == std::string::npos ? _text : _text.substr(start), "password"));
    _text.clear();
}
