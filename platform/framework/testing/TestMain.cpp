// The main of every test executable: a private home folder, so the debug log and the
// player file never touch the user's, and the dummy drivers so nothing needs a display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    if (!std::getenv("ZARNIVAL_HOME")) {
        char dir[] = "/tmp/zarnival-test-XXXXXX";
        if (mkdtemp(dir))
            setenv("ZARNIVAL_HOME", dir, 1);
    }
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("FW_AUDIO", "virtual", 0);
    setenv("FW_BROWSER", "headless", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
