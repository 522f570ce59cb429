/*
 * Checks that a data folder can be locked by one holder at a time, both within a process and
 * between processes. Each test works in a fresh temporary folder. Acquire returns an object that
 * owns the lock until it is reset or destroyed, or an empty one with the reason in the error
 * string.
 */
#include "engine/DataFolderLock.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using engine::DataFolderLock;

namespace {
class DataFolderLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X characters in place with the name it
        // chose.
        char tmpl[] = "/tmp/ballsort-lock-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs Acquire in a child process: true when the child got the lock.
    bool OtherProcessGetsTheLock() const {
        const pid_t pid = fork();
        if (pid == 0) {
            std::string error;
            // _exit ends the child at once, without running the rest of the test program or
            // flushing output buffers copied from the parent. The child's lock ends with its
            // process.
            _exit(DataFolderLock::Acquire(dir_, error) ? 0 : 3);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // A child killed by a signal counts as not having got the lock.
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    std::string dir_;
};
}  // namespace

TEST_F(DataFolderLockTest, OneHolderAtATimeAndTheRefusalNamesTheFolder) {
    EXPECT_FALSE(DataFolderLock::IsHeld(dir_));
    std::string error;
    auto first = DataFolderLock::Acquire(dir_, error);
    ASSERT_TRUE(first) << error;
    EXPECT_TRUE(DataFolderLock::IsHeld(dir_));
    EXPECT_TRUE(DataFolderLock::IsHeld(dir_ + "/."));  // the folder, however it is spelled

    EXPECT_FALSE(OtherProcessGetsTheLock());
    auto second = DataFolderLock::Acquire(dir_, error);  // another open file: refused as well
    EXPECT_FALSE(second);
    EXPECT_NE(error.find(dir_), std::string::npos) << error;
    EXPECT_NE(error.find("in use by another running instance"), std::string::npos) << error;

    struct stat st{};
    ASSERT_EQ(::stat((dir_ + "/" + DataFolderLock::kLockFileName).c_str(), &st), 0);
    // Only the owner may read or write the lock file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    first.reset();
    EXPECT_FALSE(DataFolderLock::IsHeld(dir_));
    EXPECT_TRUE(OtherProcessGetsTheLock());
    EXPECT_TRUE(fs::exists(dir_ + "/" + DataFolderLock::kLockFileName));  // never deleted
    // A lock file left behind does not block a new holder; what counts is the lock on it.
    EXPECT_TRUE(DataFolderLock::Acquire(dir_, error)) << error;
}

TEST_F(DataFolderLockTest, UnusableFolderIsReportedByName) {
    std::string error;
    EXPECT_FALSE(DataFolderLock::Acquire(dir_ + "/missing", error));
    EXPECT_NE(error.find(dir_ + "/missing"), std::string::npos) << error;
    const std::string file = dir_ + "/plain";
    { std::ofstream(file) << "x"; }
    // A regular file in place of the folder is refused too, and the message has to name that path.
    EXPECT_FALSE(DataFolderLock::Acquire(file, error));
    EXPECT_NE(error.find(file), std::string::npos) << error;
}
