#include "framework/cast/CastSound.h"

#if __has_include("framework/audio/Sound.h")
#include "framework/audio/Sound.h"
#define FW_HAVE_SOUND 1
#endif

namespace fw {

void PlayDecorationSound(const std::wstring& id) {
#ifdef FW_HAVE_SOUND
    Sound::Play(id, nullptr, -1, 1);
#else
    (void)id;
#endif
}

} // namespace fw
