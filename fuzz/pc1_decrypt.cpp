// Arbitrary text forms through PC1::Decrypt and PC1::DecryptInto, and the bytes themselves through a round trip.
#include "comm/PC1.h"
#include "framework/core/Debug.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool keyed = [] {
        Debug::SetLogFile("");
        return PC1::SetKey("0123456789abcdef");
    }();
    if (!keyed)
        __builtin_trap();
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string plain = PC1::Decrypt(input);
    if (plain.size() > input.size())
        __builtin_trap();
    // The reusable buffer gives the same text, whatever it held before.
    static std::string reused;
    if (!PC1::DecryptInto(input, reused) || reused != plain)
        __builtin_trap();
    if (PC1::Decrypt(PC1::Encrypt(input)) != input)
        __builtin_trap();
    return 0;
}
