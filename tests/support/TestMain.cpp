#include <gtest/gtest.h>

#include "engine/Debug.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Tests read the log through capture; keep the console readable.
    engine::Debug::SetEchoToStderr(false);
    engine::Debug::SetCapture(true);
    return RUN_ALL_TESTS();
}
