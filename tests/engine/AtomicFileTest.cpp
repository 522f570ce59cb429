#include "engine/AtomicFile.h"

#include "engine/Crypto.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using engine::AtomicFile;

namespace {
class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/ballsort-atomic-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string dir_;
};
}  // namespace

TEST_F(AtomicFileTest, WriteReplacesAndLeavesNoTemporary) {
    const std::string path = dir_ + "/f";
    ASSERT_TRUE(AtomicFile::Write(path, "one"));
    ASSERT_TRUE(AtomicFile::Write(path, std::string("two\0bytes", 9)));
    std::string out;
    ASSERT_EQ(AtomicFile::Read(path, out), AtomicFile::ReadStatus::Ok);
    EXPECT_EQ(out, std::string("two\0bytes", 9));
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    EXPECT_EQ(AtomicFile::Read(dir_ + "/none", out), AtomicFile::ReadStatus::Missing);
}

TEST_F(AtomicFileTest, FailedWriteKeepsTheOldFileAndSaysWhy) {
    // A folder where the file should be: the rename cannot replace it.
    const std::string path = dir_ + "/d";
    fs::create_directory(path);
    std::string error;
    EXPECT_FALSE(AtomicFile::Write(path, "x", &error));
    EXPECT_NE(error.find("rename"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    EXPECT_FALSE(AtomicFile::Write(dir_ + "/missing/f", "x", &error));
}

TEST_F(AtomicFileTest, SetAsideCountsUp) {
    const std::string path = dir_ + "/f";
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(AtomicFile::Write(path, std::to_string(i)));
        EXPECT_EQ(AtomicFile::SetAside(path), path + ".damaged-" + std::to_string(i));
    }
    std::string out;
    ASSERT_EQ(AtomicFile::Read(path + ".damaged-2", out), AtomicFile::ReadStatus::Ok);
    EXPECT_EQ(out, "2");
    EXPECT_FALSE(fs::exists(path));
}

TEST(SealedFile, OpensOnlyTheExactSealedBytes) {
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
        edited[i] = static_cast<char>(edited[i] ^ 0x01);
        EXPECT_FALSE(AtomicFile::Open("MAGIC 1", edited, out, why)) << "flip at " << i;
    }
    EXPECT_FALSE(AtomicFile::Open("MAGIC 1", sealed + "x", out, why));
    EXPECT_FALSE(AtomicFile::Open("MAGIC 2", sealed, out, why));
    EXPECT_TRUE(out.empty());
}

TEST(SealedFile, KeyedTagNeedsTheKey) {
    auto tagA = [](std::string_view p) { return engine::crypto::HmacSha256("key A", p); };
    auto tagB = [](std::string_view p) { return engine::crypto::HmacSha256("key B", p); };
    const std::string sealed = AtomicFile::Seal("M", "payload", tagA);
    std::string out, why;
    EXPECT_TRUE(AtomicFile::Open("M", sealed, out, why, tagA));
    EXPECT_FALSE(AtomicFile::Open("M", sealed, out, why, tagB));
    EXPECT_EQ(why, "checksum mismatch");
}
