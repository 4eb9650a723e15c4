// The main of every test program: tests run offscreen and find the source and build folders
// even when the runner passes no environment.
#include <cstdlib>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("MV_SOURCE_DIR", MV_TEST_SOURCE_DIR, 0);
    setenv("MV_BINARY_DIR", MV_TEST_BINARY_DIR, 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
