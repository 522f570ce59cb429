#include "engine/Application.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "support/TempFolder.h"

namespace {

TEST(DataFolder, IsCreatedPrivateAndProvedWritable) {
    TempFolder folder;
    const std::string nested = folder / "a/b/ballsort";
    engine::Application::SetPersistentDataPath(nested);
    std::string err;
    ASSERT_TRUE(engine::Application::PrepareDataFolder(&err)) << err;
    struct stat st {};
    ASSERT_EQ(::stat(nested.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(std::filesystem::is_empty(nested));  // the write check leaves nothing behind
}

TEST(DataFolder, UnusableFoldersAreReportedWithTheFolderAndWhy) {
    TempFolder folder;
    std::ofstream(folder / "file") << "a file";
    struct Case {
        std::string folder;
        const char* says;
    } cases[] = {
        {folder / "file", "is not a folder"},
        {folder / "file/below", "is not a folder"},
        {"/proc", "is not writable"},  // refuses new files even to root
    };
    for (const Case& c : cases) {
        engine::Application::SetPersistentDataPath(c.folder);
        std::string err;
        EXPECT_FALSE(engine::Application::PrepareDataFolder(&err)) << c.folder;
        EXPECT_NE(err.find("the data folder " + c.folder + " " + c.says), std::string::npos) << err;
    }
}

}  // namespace
