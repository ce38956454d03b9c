// Where the screenshot tests save their pictures and how they check one was written.
// Each test family has its own variables: one to draw in a real window (under Xvfb), one
// for the folder to keep the pictures in (else ZARNIVAL_HOME, else the working folder).
#pragma once

#include "framework/testing/Harness.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace shots {

inline fw::test::Options WindowOptions(const char* x11Var) {
    fw::test::Options o;
    if (std::getenv(x11Var))
        o.videoDriver = "x11";
    return o;
}

inline std::string Path(const char* dirVar, const char* x11Var, const std::string& name) {
    const char* dir = std::getenv(dirVar);
    if (!dir)
        dir = std::getenv("ZARNIVAL_HOME");
    const std::string suffix = std::getenv(x11Var) ? "-x11.png" : ".png";
    return std::string(dir ? dir : ".") + "/" + name + suffix;
}

// The picture must hold more than the background.
inline void ExpectSaved(const std::string& path) {
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0) << path;
    EXPECT_GT(st.st_size, 10000) << path;
}

} // namespace shots
