/*
 * Starts a sound without a listener, so its end notifies nobody.
 */
#include "framework/cast/CastSound.h"

#include "framework/audio/Sound.h"

namespace fw {

void PlayDecorationSound(const std::wstring& id) { Sound::Play(id, nullptr, -1, 1); }

} // namespace fw
