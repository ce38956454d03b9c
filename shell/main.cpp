#include "framework/core/Debug.h"

int main() {
    Debug::SetStderrLevel(0);
    Debug::DebugOut(L"ZarnivalMP: nothing to run yet");
    return 0;
}
