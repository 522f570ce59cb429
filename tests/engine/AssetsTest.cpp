/*
 * Checks how asset names are judged, turned into paths and read. The fixture points Assets at a
 * folder inside a fresh TempFolder and empties the captured log before each test, then goes back
 * to the default root, because both the root and the log are shared by the whole process. Refusals
 * are checked through the returned value, the error text and the log.
 */
#include "engine/Assets.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "engine/Debug.h"
#include "support/TempFolder.h"

using engine::Assets;
using engine::Debug;
using engine::LogType;

namespace {

// Parent folders are made first because ofstream does not create them. Binary mode and the
// string's own length write the bytes unchanged, zero bytes included.
void WriteFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The root sits one level below the temporary folder, so a test can place a file that is outside
// the root and still cleaned up with the rest.
class AssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Assets::SetRoot((folder_.path() / "assets").string());
        Debug::ClearCaptured();
    }
    void TearDown() override { Assets::SetRoot(""); }
    std::string Root() const { return (folder_.path() / "assets").string(); }
    TempFolder folder_;
};

TEST(AssetNames, OnlyRelativeNamesInsideTheFolderAreSafe) {
    // The name is a std::string because of the last case: as a C string, "a\0b" would shrink to
    // "a", which is allowed. Two dots count only as a whole part, so "..hidden" and "a..b/c" pass,
    // while "Maps/.." is refused although it leads no further than the root. Empty parts, as in
    // "Maps//x" and "Maps/", are refused as well.
    struct Case {
        std::string name;
        bool safe;
    } cases[] = {
        {"Maps/ClassicModeMap.json", true}, {"a", true},           {"Fonts/DejaVuSans.ttf", true}, {"a/./b", true},
        {"..hidden", true},                 {"a..b/c", true},      {"", false},                    {"/etc/passwd", false},
        {"..", false},                      {"../x", false},       {"Maps/../../x", false},        {"Maps/..", false},
        {"Maps//x", false},                 {"Maps/", false},      {std::string("a\0b", 3), false},
    };
    for (const Case& c : cases) EXPECT_EQ(Assets::IsSafeName(c.name), c.safe) << '"' << c.name << '"';
}

TEST_F(AssetsTest, ReadsAFileBelowTheRootWhole) {
    // The length 17 is 12 characters of JSON, one zero byte and "tail". Without it the string
    // would end at the zero byte and the test would not show that reading goes past it.
    const std::string text("{\"datas\":[]}\0tail", 17);
    WriteFile(Root() + "/Maps/Guide.json", text);
    std::string out, err;
    ASSERT_TRUE(Assets::ReadText("Maps/Guide.json", out, &err)) << err;
    EXPECT_EQ(out, text);
    EXPECT_EQ(Assets::Path("Maps/Guide.json"), Root() + "/Maps/Guide.json");
}

TEST_F(AssetsTest, NamesThatLeaveTheFolderAreRefusedAndLoggedWithoutOpeningAnything) {
    // The file really exists where both names lead, so a failure cannot be mistaken for a missing
    // file.
    WriteFile(folder_ / "secret.txt", "not an asset");
    for (const char* name : {"../secret.txt", "Maps/../../secret.txt"}) {
        Debug::ClearCaptured();
        std::string out = "untouched", err;
        EXPECT_FALSE(Assets::ReadText(name, out, &err)) << name;
        EXPECT_EQ(out, "untouched");
        EXPECT_NE(err.find("refused"), std::string::npos) << err;
        EXPECT_TRUE(Debug::CapturedContains(LogType::Error, std::string("refused the name \"") + name + "\"")) << name;
    }
    const std::string absolute = folder_ / "secret.txt";
    // Path has no error argument here, so the empty result and the log are what tell the caller.
    // The loop's log entries are still captured, but they quote other names and cannot satisfy the
    // next check.
    EXPECT_EQ(Assets::Path(absolute), "");
    EXPECT_TRUE(Debug::CapturedContains(LogType::Error, "refused the name \"" + absolute + "\""));
}

TEST_F(AssetsTest, FilesThatCannotBeReadGiveTheReasonAndLeaveTheOutputAlone) {
    std::filesystem::create_directories(Root() + "/Maps/Folder.json");
    ASSERT_EQ(::mkfifo((Root() + "/Maps/Pipe.json").c_str(), 0600), 0);  // opened without waiting for a writer
    struct Case {
        const char* name;
        const char* says;
    } cases[] = {
        {"Maps/Missing.json", "is missing"},
        {"Maps/Folder.json", "is not a regular file"},
        {"Maps/Pipe.json", "is not a regular file"},
    };
    for (const Case& c : cases) {
        // Filled beforehand, so a read that cleared or partly filled the output before failing
        // would show.
        std::string out = "untouched", err;
        EXPECT_FALSE(Assets::ReadText(c.name, out, &err)) << c.name;
        EXPECT_EQ(out, "untouched") << c.name;
        EXPECT_NE(err.find(c.says), std::string::npos) << c.name << ": " << err;
        EXPECT_NE(err.find(c.name), std::string::npos) << "the reason names the asset: " << err;
    }
}

// The asset folder is asked first, so a shipped font wins. In the fallback the "Fonts/" part is
// dropped: "Fonts/DejaVuSans.ttf" becomes DejaVuSans.ttf directly below kSystemFontFolder.
TEST_F(AssetsTest, FontsComeFromTheAssetFolderWhenThereElseFromTheSystemFolder) {
    WriteFile(Root() + "/Fonts/Shipped.ttf", "face");
    EXPECT_EQ(Assets::Path("Fonts/Shipped.ttf"), Root() + "/Fonts/Shipped.ttf");
    EXPECT_EQ(Assets::Path("Fonts/DejaVuSans.ttf"), std::string(Assets::kSystemFontFolder) + "/DejaVuSans.ttf");
    // Only fonts fall back: other assets stay in the asset folder.
    EXPECT_EQ(Assets::Path("Maps/DejaVuSans.ttf"), Root() + "/Maps/DejaVuSans.ttf");
}

TEST(AssetsBuiltIn, TheBuildsOwnFolderHoldsTheShippedMaps) {
    // An empty root means the built-in one, so this test reads a real shipped map and not a file
    // it wrote itself.
    Assets::SetRoot("");
    EXPECT_EQ(Assets::Root(), Assets::BuiltInRoot());
    std::string text, err;
    EXPECT_TRUE(Assets::ReadText("Maps/GuideModeMap.json", text, &err)) << err;
    EXPECT_FALSE(text.empty());
}

}  // namespace
