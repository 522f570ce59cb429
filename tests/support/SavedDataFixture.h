#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/Application.h"
#include "engine/Clock.h"
#include "engine/MainThreadQueue.h"
#include "engine/PlayerPrefs.h"
#include "services/CloudBackend.h"
#include "services/Attribution.h"
#include "services/Haptics.h"
#include "services/JsonLinesLog.h"
#include "services/ObscuredPrefs.h"
#include "services/RemoteConfigService.h"
#include "services/SecondAnalytics.h"
#include "services/SocialService.h"
#include "support/EngineFixture.h"

// An empty world over a fresh, empty data folder: every saved store and device service starts
// clean, and the folder is gone afterwards.  `dir_` is the folder, for tests that read its files.
class SavedDataTest : public EngineTest {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/ballsort-saved-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        // The stores bind to the folder when they load, so point at it before resetting them.
        engine::Application::SetPersistentDataPath(dir_);
        // Tests read back what the stand-ins sent; the world's reset resets every stand-in and store.
        services::JsonLinesLog::KeepLinesForTests(true);
        EngineTest::SetUp();
    }
    void TearDown() override {
        // Objects going away may still write through the stores: clear the world first.
        EngineTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    std::string dir_;
};

// SavedDataTest with the main thread's queue of posted work emptied before and after, for tests
// of what the services post back to the main thread.
class SavedDataQueueTest : public SavedDataTest {
protected:
    void SetUp() override {
        SavedDataTest::SetUp();
        engine::MainThreadQueue::Clear();
    }
    void TearDown() override {
        SavedDataTest::TearDown();
        engine::MainThreadQueue::Clear();
    }
};
