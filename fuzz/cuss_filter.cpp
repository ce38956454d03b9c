// Arbitrary chat lines through CussFilter::FilterMsg with the shipped lists: the result keeps
// the length, and each character is the original, its lower case, or a replacement symbol.
#include "comm/CussFilter.h"
#include "framework/core/Debug.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

bool Load() {
    Debug::SetLogFile("");
    return CussFilter::LoadLists(std::string(ZARN_RUN_DIR "/") + CussFilter::LISTS_FILE);
}

bool Allowed(unsigned char in, unsigned char out) {
    const unsigned char lower = (in >= 'A' && in <= 'Z') ? static_cast<unsigned char>(in + 32) : in;
    return out == in || out == lower || out == '!' || out == '@' || out == '#' || out == '$';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool loaded = Load();
    if (!loaded)
        __builtin_trap();
    if (size == 0)
        return 0;
    const bool wordFilter = data[0] & 1;
    const std::string message(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string out = CussFilter::FilterMsg(message, wordFilter);
    if (out.size() != message.size())
        __builtin_trap();
    for (size_t i = 0; i < out.size(); ++i) {
        if (!Allowed(static_cast<unsigned char>(message[i]), static_cast<unsigned char>(out[i])))
            __builtin_trap();
    }
    return 0;
}
