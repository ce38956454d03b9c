#pragma once
// The sounds animation states play as decoration (no listener, no notice).
#include <string>

namespace fw {
void PlayDecorationSound(const std::wstring& id);
}
