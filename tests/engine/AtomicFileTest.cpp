/*
 * Checks that saves land whole or not at all, that reads tell a missing file from a failed one,
 * and that sealed contents open only when unchanged. The file tests work in a fresh folder and
 * look at both the reported reason and what is left on disk, including stray temporaries.
 * SetFaultsForTests installs hooks that stay in force until replaced, so they must be cleared
 * before unrelated calls. The sealing tests at the end work purely on strings in memory.
 */
#include "engine/AtomicFile.h"

#include "engine/Crypto.h"

#include <cstring>
#include <functional>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;
using engine::AtomicFile;

namespace {
class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/ballsort-atomic-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        // Hooks may hold references to a test's local variables, so none may stay installed once
        // the test has ended.
        AtomicFile::SetFaultsForTests({});
        fs::remove_all(dir_);
    }
    // Looks for ".tmp" anywhere in the file name, whatever file it belongs to, so a temporary with
    // an unexpected ending is still caught.
    std::vector<std::string> Temporaries() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir_))
            if (entry.path().filename().string().find(".tmp") != std::string::npos) found.push_back(entry.path());
        return found;
    }
    // Drops the status: a file that cannot be read comes back as an empty string, which fails a
    // comparison with any expected content.
    static std::string ReadRaw(const std::string& path) {
        std::string raw;
        AtomicFile::Read(path, raw);
        return raw;
    }
    std::string dir_;
};
}  // namespace

TEST_F(AtomicFileTest, WriteReplacesAndLeavesNoTemporary) {
    const std::string path = dir_ + "/f";
    ASSERT_TRUE(AtomicFile::Write(path, "one"));
    // The length 9 counts the zero byte: 3 + 1 + 5. It shows that content is written by size and
    // not up to the first zero.
    ASSERT_TRUE(AtomicFile::Write(path, std::string("two\0bytes", 9)));
    std::string out;
    ASSERT_EQ(AtomicFile::Read(path, out), AtomicFile::ReadStatus::Ok);
    EXPECT_EQ(out, std::string("two\0bytes", 9));
    EXPECT_EQ(Temporaries(), std::vector<std::string>{});
    EXPECT_EQ(AtomicFile::Read(dir_ + "/none", out), AtomicFile::ReadStatus::Missing);
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // private to the player
}

TEST_F(AtomicFileTest, FailedWriteKeepsTheOldFileAndSaysWhy) {
    // A folder where the file should be: it is never replaced.
    const std::string path = dir_ + "/d";
    fs::create_directory(path);
    std::string error;
    EXPECT_FALSE(AtomicFile::Write(path, "x", &error));
    EXPECT_NE(error.find("is a folder"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(Temporaries(), std::vector<std::string>{});
    // Write does not create the parent folder; a missing one is a failure.
    EXPECT_FALSE(AtomicFile::Write(dir_ + "/missing/f", "x", &error));
}

TEST_F(AtomicFileTest, WhatLiesAtATemporaryNameNeverBlocksOrIsWrittenThrough) {
    const std::string path = dir_ + "/f";
    // The target of the planted link. If a write went through the link, this content would change.
    const std::string outside = dir_ + "/outside";
    ASSERT_TRUE(AtomicFile::Write(outside, "not to be touched"));
    struct Case {
        const char* name;
        std::function<void(const std::string& at)> make;
    };
    const Case cases[] = {
        {"folder", [](const std::string& at) { fs::create_directory(at); }},
        {"link to another file", [&](const std::string& at) { fs::create_symlink(outside, at); }},
        {"stale file", [](const std::string& at) { ASSERT_TRUE(AtomicFile::Write(at, "stale")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the obstacle of the round before. remove_all deletes a link itself and not what
        // it points to, so "outside" survives.
        fs::remove_all(path + ".tmp");
        c.make(path + ".tmp");  // the name every write used to share
        std::string error;
        EXPECT_TRUE(AtomicFile::Write(path, c.name, &error)) << error;
        EXPECT_EQ(ReadRaw(path), c.name);
        EXPECT_EQ(ReadRaw(outside), "not to be touched");
    }
}

TEST_F(AtomicFileTest, TwoProcessesWritingOneFileNeverMixTheirSaves) {
    // Each writer saves its own letter over and over; every read must find one whole save.
    const std::string path = dir_ + "/f";
    // 65536 bytes per save, so a read has a real chance of falling in the middle of a write if
    // writes were made in place.
    constexpr size_t kSize = 1 << 16;
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = fork();
        ASSERT_GE(writers[w], 0);
        // The child must leave through _exit. Returning would run the rest of the test and
        // TearDown in the child too, deleting the folder while the parent still uses it.
        if (writers[w] == 0) {
            const std::string data(kSize, w == 0 ? 'a' : 'b');
            for (int i = 0; i < 150; ++i)
                if (!AtomicFile::Write(path, data)) _exit(1);
            _exit(0);
        }
    }
    int reads = 0, mixed = 0;
    for (int i = 0; i < 300; ++i) {
        std::string out;
        // Until the first save lands the file is missing, so such rounds are skipped and not
        // counted as mixed.
        if (AtomicFile::Read(path, out) != AtomicFile::ReadStatus::Ok) continue;
        ++reads;
        // Whole means the full size and one letter throughout. If 40000 bytes of 'a' were followed
        // by 'b', find_first_not_of would return 40000 and the read would count as mixed.
        const bool whole = out.size() == kSize && out.find_first_not_of(out[0]) == std::string::npos;
        mixed += !whole;
    }
    // Both writers must have ended before the checks below, or a temporary still in use would look
    // like one left behind.
    for (pid_t pid : writers) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer's save failed";
    }
    EXPECT_EQ(mixed, 0) << "of " << reads << " reads";
    std::string out;
    ASSERT_EQ(AtomicFile::Read(path, out), AtomicFile::ReadStatus::Ok);
    EXPECT_EQ(out.size(), kSize);
    EXPECT_EQ(Temporaries(), std::vector<std::string>{});
}

TEST_F(AtomicFileTest, FailingFolderSyncStillLandsWithAWarning) {
    const std::string path = dir_ + "/f";
    // The hooks are given by position; the second stands for the folder sync and returns the errno
    // to pretend. An empty hook injects nothing.
    AtomicFile::SetFaultsForTests({{}, [](const std::string&) { return EIO; }, {}});
    std::string error, warning;
    // Still true, because the new content is already in place when the folder sync fails.
    // Reporting failure would tell the caller that the old file was kept.
    EXPECT_TRUE(AtomicFile::Write(path, "new", &error, &warning));
    EXPECT_NE(warning.find("Input/output error"), std::string::npos) << warning;
    EXPECT_EQ(ReadRaw(path), "new");
    AtomicFile::SetFaultsForTests({});
    // The warning still holds the text of the first write, so the check below also shows that a
    // clean write empties it.
    EXPECT_TRUE(AtomicFile::Write(path, "newer", &error, &warning));
    EXPECT_EQ(warning, "");
}

TEST_F(AtomicFileTest, ReadFailuresAreNotAbsence) {
    const std::string path = dir_ + "/f";
    ASSERT_TRUE(AtomicFile::Write(path, "content"));
    // No permission, a device error, and the process or the system out of file descriptors.
    // Calling any of these Missing would tell the caller there is nothing to lose while the
    // content still lies on disk.
    for (int injected : {EACCES, EIO, EMFILE, ENFILE}) {
        SCOPED_TRACE(injected);
        // The hook returns 0, meaning no fault, for other paths. It refers to the loop variable,
        // so it is valid only during this round.
        AtomicFile::SetFaultsForTests({[&](const std::string& p) { return p == path ? injected : 0; }, {}, {}});
        std::string out = "old", error;
        EXPECT_EQ(AtomicFile::Read(path, out, &error), AtomicFile::ReadStatus::Failed);
        EXPECT_NE(error.find(std::strerror(injected)), std::string::npos) << error;
        EXPECT_TRUE(out.empty());
    }
    AtomicFile::SetFaultsForTests({});
    // A folder in the file's place is not read.
    fs::create_directory(dir_ + "/d");
    std::string out, error;
    EXPECT_EQ(AtomicFile::Read(dir_ + "/d", out, &error), AtomicFile::ReadStatus::Failed);
    EXPECT_NE(error.find("is a folder"), std::string::npos) << error;
}

// Whatever stands in a file's place that is not a regular file is refused by every way in (read,
// open for writing, replace), named in the reason, and left exactly as it was.
TEST_F(AtomicFileTest, LinksAndSpecialFilesAreNeverReadWrittenOrReplaced) {
    const std::string path = dir_ + "/store.dat";
    const std::string elsewhere = dir_ + "/elsewhere.txt";
    // make plants the obstacle, unchanged checks afterwards that it is still the same thing, and
    // says is the reason all three calls must give.
    struct Case {
        const char* name;
        std::function<void()> make;
        std::function<bool()> unchanged;
        const char* says;
    };
    // Compares the link's own target text without following it. The error_code forms give false,
    // not an exception, when the path is gone or is no longer a link.
    auto isLinkTo = [&](const std::string& target) {
        std::error_code ec;
        return fs::is_symlink(path, ec) && fs::read_symlink(path, ec) == target;
    };
    // Each kind would do harm if simply opened: a FIFO can block until another process opens it,
    // /dev/zero never ends, and O_CREAT through a dangling link would create its target. That is
    // why the dangling case also checks that "nothing" has not appeared.
    const Case cases[] = {
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
         [&] { return fs::is_fifo(fs::symlink_status(path)); }, "is a FIFO"},
        {"link to /dev/zero", [&] { fs::create_symlink("/dev/zero", path); }, [&] { return isLinkTo("/dev/zero"); },
         "is a symbolic link"},
        {"link elsewhere",
         [&] {
             std::ofstream(elsewhere) << "keep me";
             fs::create_symlink(elsewhere, path);
         },
         [&] { return isLinkTo(elsewhere) && ReadRaw(elsewhere) == "keep me"; }, "is a symbolic link"},
        {"dangling link", [&] { fs::create_symlink(dir_ + "/nothing", path); },
         [&] { return isLinkTo(dir_ + "/nothing") && !fs::exists(dir_ + "/nothing"); }, "is a symbolic link"},
        {"folder", [&] { fs::create_directory(path); }, [&] { return fs::is_directory(fs::symlink_status(path)); },
         "is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(path);
        fs::remove_all(elsewhere);
        c.make();
        std::string out = "old", error;
        EXPECT_EQ(AtomicFile::Read(path, out, &error), AtomicFile::ReadStatus::Failed);
        EXPECT_TRUE(out.empty());
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // Cleared between calls so that the reason from one cannot satisfy the check on the next.
        error.clear();
        EXPECT_EQ(AtomicFile::OpenRegular(path, O_WRONLY | O_APPEND | O_CREAT, &error), -1);
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        error.clear();
        EXPECT_FALSE(AtomicFile::Write(path, "new", &error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_TRUE(c.unchanged());
        EXPECT_EQ(Temporaries(), std::vector<std::string>{});
    }
}

TEST_F(AtomicFileTest, ReadStopsAtItsCap) {
    const std::string path = dir_ + "/f";
    ASSERT_TRUE(AtomicFile::Write(path, std::string(100, 'x')));
    std::string out, error;
    // The cap is inclusive: 100 bytes pass a cap of 100 and fail one of 99. The failing read also
    // empties the output that this one filled.
    EXPECT_EQ(AtomicFile::Read(path, out, &error, 100), AtomicFile::ReadStatus::Ok);
    EXPECT_EQ(out.size(), 100u);
    EXPECT_EQ(AtomicFile::Read(path, out, &error, 99), AtomicFile::ReadStatus::Failed);
    EXPECT_TRUE(out.empty());
    EXPECT_NE(error.find("larger than 99 bytes"), std::string::npos) << error;
    // A file the size call cannot measure (the kernel's own files say 0) is still stopped.
    EXPECT_EQ(AtomicFile::Read("/proc/self/status", out, &error, 10), AtomicFile::ReadStatus::Failed);
    EXPECT_NE(error.find("larger than 10 bytes"), std::string::npos) << error;
    // 16 shifted left by 20 is 16777216 bytes, the limit of 16 MiB.
    EXPECT_EQ(AtomicFile::kReadLimit, size_t{16} << 20);
}

TEST_F(AtomicFileTest, RemoveTemporariesTakesOnlyRegularTemporariesOfThatFile) {
    const std::string path = dir_ + "/f";
    // Only "f.tmp" itself or "f.tmp-" with an ending belongs to "f". "f.tmpx" lacks the dash,
    // "g.tmp-0a1b2c" belongs to another file, and "f" is the save itself.
    for (const char* name : {"f.tmp", "f.tmp-0a1b2c", "f.tmpx", "g.tmp-0a1b2c", "f"})
        ASSERT_TRUE(AtomicFile::Write(dir_ + "/" + name, "x"));
    fs::create_directory(dir_ + "/f.tmp-folder");
    AtomicFile::RemoveTemporaries(path);
    for (const char* gone : {"f.tmp", "f.tmp-0a1b2c"}) EXPECT_FALSE(fs::exists(dir_ + "/" + gone)) << gone;
    for (const char* kept : {"f.tmpx", "g.tmp-0a1b2c", "f", "f.tmp-folder"}) EXPECT_TRUE(fs::exists(dir_ + "/" + kept)) << kept;
}

TEST_F(AtomicFileTest, SetAsideCountsUp) {
    const std::string path = dir_ + "/f";
    // SetAside moves the file away, so each round writes it anew and gets the next free number.
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(AtomicFile::Write(path, std::to_string(i)));
        EXPECT_EQ(AtomicFile::SetAside(path), path + ".damaged-" + std::to_string(i));
    }
    std::string out;
    ASSERT_EQ(AtomicFile::Read(path + ".damaged-2", out), AtomicFile::ReadStatus::Ok);
    // Number 2 still holds the second content, so later calls neither renumber nor overwrite
    // earlier copies.
    EXPECT_EQ(out, "2");
    EXPECT_FALSE(fs::exists(path));
    // A name taken in the meantime is never replaced.
    ASSERT_TRUE(AtomicFile::Write(path, "4"));
    ASSERT_TRUE(AtomicFile::Write(path + ".wrongkey-1", "earlier"));
    // Each label counts on its own: "damaged" has reached 3, but "wrongkey" continues from its own
    // taken 1 to 2.
    EXPECT_EQ(AtomicFile::SetAside(path, "wrongkey"), path + ".wrongkey-2");
    EXPECT_EQ(ReadRaw(path + ".wrongkey-1"), "earlier");
}

TEST(SealedFile, OpensOnlyTheExactSealedBytes) {
    // The 24 bytes include line breaks and a zero byte, so the payload's end cannot be found by
    // looking for either.
    const std::string payload("count 1\ns 1 k 3 a\nb\n\0end", 24);
    const std::string sealed = AtomicFile::Seal("MAGIC 1", payload);
    std::string out, why;
    ASSERT_TRUE(AtomicFile::Open("MAGIC 1", sealed, out, why)) << why;
    EXPECT_EQ(out, payload);

    // Every truncation fails, whatever the cut.
    for (size_t n = 0; n < sealed.size(); ++n)
        EXPECT_FALSE(AtomicFile::Open("MAGIC 1", sealed.substr(0, n), out, why)) << "cut at " << n;
    // Every single flipped byte fails.
    for (size_t i = 0; i < sealed.size(); ++i) {
        std::string edited = sealed;
        // Flips the lowest bit, so 'M' becomes 'L'. The loop covers every position, the magic and
        // the checksum as well as the payload.
        edited[i] = static_cast<char>(edited[i] ^ 0x01);
        EXPECT_FALSE(AtomicFile::Open("MAGIC 1", edited, out, why)) << "flip at " << i;
    }
    EXPECT_FALSE(AtomicFile::Open("MAGIC 1", sealed + "x", out, why));
    EXPECT_FALSE(AtomicFile::Open("MAGIC 2", sealed, out, why));
    // The first Open filled this with the payload, so its being empty shows that a failed Open
    // does not leave old content behind.
    EXPECT_TRUE(out.empty());
}

TEST(SealedFile, KeyedTagNeedsTheKey) {
    // Seal and Open take the tag function as an argument and must be given the same one. Here the
    // two differ only in their key.
    auto tagA = [](std::string_view p) { return engine::crypto::HmacSha256("key A", p); };
    auto tagB = [](std::string_view p) { return engine::crypto::HmacSha256("key B", p); };
    const std::string sealed = AtomicFile::Seal("M", "payload", tagA);
    std::string out, why;
    EXPECT_TRUE(AtomicFile::Open("M", sealed, out, why, tagA));
    EXPECT_FALSE(AtomicFile::Open("M", sealed, out, why, tagB));
    // A wrong key gives the same reason as damaged content, so the text alone does not tell a
    // caller which of the two happened.
    EXPECT_EQ(why, "checksum mismatch");
}
