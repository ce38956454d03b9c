/*
 * Starts SDL_net and, only when that succeeds, registers its shutdown for normal program exit.
 */
#include "comm/OrvoComm.h"

#include <SDL_net.h>

#include <cstdlib>

bool OrvoComm::InitWirlo() {
    if (SDLNet_Init() != 0)
        return false;
    std::atexit(SDLNet_Quit);
    return true;
}
