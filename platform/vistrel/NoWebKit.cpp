// Built without WebKitGTK: FW_BROWSER=webkit falls back to no window.
#include "vistrel/Backend.h"

namespace vistrel {

bool HaveWebKit() { return false; }

std::unique_ptr<Backend> NewWebKitBackend(Session&, fw::NativeWindow) { return nullptr; }

} // namespace vistrel
