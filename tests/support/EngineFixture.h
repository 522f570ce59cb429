#pragma once
#include <gtest/gtest.h>

#include "engine/Debug.h"
#include "engine/Runtime.h"

// Starts every test from an empty world with time at zero, and leaves it empty.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Runtime::ResetForTests();
        engine::Debug::ClearCaptured();
    }
    void TearDown() override { engine::Runtime::ResetForTests(); }
    static void Step(int frames = 1, double seconds = 0.02) { engine::Runtime::Frames(frames, seconds); }
};
