/*
 * Paces a loop by sleeping away the unused part of a frame.
 */
#include "framework/app/FrameCap.h"

#include "framework/core/Clock.h"

namespace fw {

void FrameCap::Wait() {
    if (_last) {
        unsigned elapsed = fw::Ticks() - _last;
        // With a 28 ms frame and 10 ms used, it sleeps 18; a slower frame does not sleep.
        if (elapsed < _ms)
            fw::Delay(_ms - elapsed);
    }
    _last = fw::Ticks();
}

} // namespace fw
