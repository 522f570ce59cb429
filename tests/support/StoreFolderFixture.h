#pragma once
// A saved store's test over a fresh data folder of its own: before each test the folder is made
// and named the data folder, the world reset (so the stores load from it) and the log's capture
// cleared; after it the file faults are lifted, the world reset and the folder removed.  `dir_`
// is the folder.  The store's tests read the log through Count, and run the store's crash test
// through ExpectKilledSavesLeaveTheOldOrTheNewContent.
//
//   class PlayerPrefsTest : public testsupport::StoreFolderTest {
//   protected:
//       PlayerPrefsTest() : StoreFolderTest("prefs") {}
//   };
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Application.h"
#include "engine/AtomicFile.h"
#include "engine/DataFolderLock.h"
#include "engine/Debug.h"
#include "engine/Runtime.h"
#include "support/KillWhileSaving.h"

namespace testsupport {

class StoreFolderTest : public ::testing::Test {
protected:
    // `name` tells the folder apart under /tmp: /tmp/ballsort-<name>-XXXXXX.
    explicit StoreFolderTest(std::string name) : name_(std::move(name)) {}

    void SetUp() override {
        std::string pattern = "/tmp/ballsort-" + name_ + "-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        engine::Application::SetPersistentDataPath(dir_);
        engine::Runtime::ResetForTests();
        engine::Debug::ClearCaptured();
    }
    void TearDown() override {
        engine::AtomicFile::SetFaultsForTests({});
        engine::Runtime::ResetForTests();
        std::filesystem::remove_all(dir_);
    }

    // Lines of the log of this type, holding `text` when given.
    static size_t Count(engine::LogType type, std::string_view text = {}) {
        size_t n = 0;
        for (const auto& e : engine::Debug::Captured()) n += e.type == type && e.message.find(text) != std::string::npos;
        return n;
    }
    static size_t ErrorCount() { return Count(engine::LogType::Error); }
    // The files of `dir` whose name holds ".tmp": writes cut short.
    static std::vector<std::string> Temporaries(const std::string& dir) {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.path().filename().string().find(".tmp") != std::string::npos) found.push_back(entry.path());
        return found;
    }

    // The crash test of a store with the saved stores' static face (Save, Flush, ReloadForTests,
    // GetInt).  `writeGeneration(g)` sets every key to generation g and "generation" to g, unsaved;
    // `expectGeneration(g, kill)` checks that every key holds generation g.  Children save
    // generation after generation under the folder lock and are killed; after each kill the reload
    // logs no error and finds one whole generation, never older than the one before; at the end
    // no file of the folder is damaged or left cut short.
    template <class Store>
    void ExpectKilledSavesLeaveTheOldOrTheNewContent(void (*writeGeneration)(int generation),
                                                    void (*expectGeneration)(int generation, int kill)) {
        std::string error;
        auto lock = engine::DataFolderLock::Acquire(dir_, error);
        ASSERT_TRUE(lock) << error;
        writeGeneration(0);
        Store::Save();
        Store::Flush();  // on disk before the children start

        int last = 0;
        KillWhileSaving(
            30, [writeGeneration] {
                // Saves coalesce in the writer between the waits; the first one waits, so that each
                // child lands at least one.
                static int saves = 0;
                writeGeneration(Store::GetInt("generation") + 1);
                Store::Save();
                if (saves++ % 4 == 0) Store::Flush();
            },
            [&](int kill) {
                engine::Debug::ClearCaptured();
                Store::ReloadForTests();
                ASSERT_EQ(ErrorCount(), 0u) << "kill " << kill;
                const int generation = Store::GetInt("generation", -1);
                ASSERT_GE(generation, last) << "kill " << kill;
                expectGeneration(generation, kill);
                if (::testing::Test::HasFatalFailure()) return;
                last = generation;
            });
        EXPECT_GT(last, 0);  // the children did get saves through
        // Nothing was damaged, and the load (under the folder lock) cleared what the last cut-short
        // write left behind.
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            EXPECT_EQ(entry.path().string().find(".damaged"), std::string::npos) << entry.path();
        EXPECT_EQ(Temporaries(dir_), std::vector<std::string>{});
    }

    std::string dir_;

private:
    std::string name_;
};

}  // namespace testsupport
