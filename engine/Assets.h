#pragma once
// What the game ships (level maps, fonts, pictures), read through one call.
//
// Assets are named by a relative path below the asset folder, with '/' between parts:
// "Maps/ClassicModeMap.json", "Fonts/DejaVuSans.ttf".  A name that would leave the folder (an
// absolute path, a ".." part, an empty part, a NUL byte) is refused with a log line, and nothing
// is opened.  The folder is the build's own assets/ folder unless the app sets another at start-up
// (the executable honours BALLSORT_ASSET_DIR).
//
// Fonts: "Fonts/<file>" is taken from the asset folder's Fonts/ when the file is there, else from
// the system's DejaVu folder (/usr/share/fonts/truetype/dejavu, package fonts-dejavu-core).
//
// Example:
//     std::string text, err;
//     if (!engine::Assets::ReadText("Maps/ClassicModeMap.json", text, &err)) engine::Debug::LogError(err);
//     std::string face = engine::Assets::Path("Fonts/DejaVuSans.ttf");  // for libraries that open files
#include <string>
#include <string_view>

namespace engine {

class Assets {
public:
    static constexpr const char* kEnvironmentVariable = "BALLSORT_ASSET_DIR";
    static constexpr const char* kSystemFontFolder = "/usr/share/fonts/truetype/dejavu";
    // Files above this size are refused (the largest map is well under a megabyte).
    static constexpr size_t kMaxFileBytes = 64u << 20;

    // The asset folder; SetRoot("") goes back to the build's own.
    static const std::string& Root();
    static void SetRoot(const std::string& folder);
    static std::string BuiltInRoot();

    // True for a name that stays inside the asset folder (see above).
    static bool IsSafeName(std::string_view name);

    // Reads a whole asset, byte for byte (text or binary).  False, with the reason in `error` (the name and why), when the name is
    // refused, the file is missing, is not a regular file, is too large or cannot be read; `out`
    // is then left as it was.
    static bool ReadText(std::string_view name, std::string& out, std::string* error = nullptr);

    // Where an asset lives, for libraries that open files themselves; empty when the name is
    // refused.  The file need not exist (a tool may be about to write it).
    static std::string Path(std::string_view name);
};

}  // namespace engine
