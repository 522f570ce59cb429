#pragma once
// The plain key-value store: typed values (int, float, string) under case-sensitive keys, held in
// memory and kept in one file in the data folder ("playerprefs.dat").
//
// Durability: the file is replaced atomically and carries a checksum; a last good copy sits beside
// it.  A damaged file is reported, kept aside as "<file>.damaged-<n>" and the last good copy is
// used.  The store loads on first use (safe before the first frame) and saves by itself when the
// application pauses or quits and, once changed, within a second (at the end of a frame).
//
// The value table, its file encoding and the self-saving hook are shared with the obscured store.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

using PrefsValue = std::variant<int, float, std::string, bool>;
using PrefsTable = std::map<std::string, PrefsValue, std::less<>>;

// Text encoding of a table: "count <n>\n" and one entry per line,
//   i <key length> <key> <decimal>\n      f <key length> <key> <8 hex digits of the bits>\n
//   b <key length> <key> <0|1>\n          s <key length> <key> <value length> <value>\n
// Lengths make any byte in keys and strings safe; float bits make floats exact.
namespace prefs_format {
std::string Encode(const PrefsTable& table);
// Strict: any malformed entry, a wrong count or trailing bytes fail (table left empty).
bool Decode(std::string_view text, PrefsTable& table, std::string& why);
}  // namespace prefs_format

// Saves a store at pause, quit and, while it is dirty, at the end of a frame once its last save is
// at least kMinSaveInterval seconds of real time old (so a change reaches the disk within a
// second, and a busy store writes at most once a second).
class StoreAutoSave {
public:
    static constexpr double kMinSaveInterval = 1.0;

    StoreAutoSave(std::function<bool()> isDirty, std::function<void()> save);
    StoreAutoSave(const StoreAutoSave&) = delete;
    StoreAutoSave& operator=(const StoreAutoSave&) = delete;

    // Subscribes to the application's notifications unless already subscribed; Detach undoes it
    // (an owner that may die before the program ends must detach first).
    void Attach();
    void Detach();
    // Remembers the real time of a save (or of a failed attempt, so retries are spaced too).
    void NoteSaved();
    // Forgets the last save time (the next end of frame may save at once).
    void Forget();

private:
    void OnEndOfFrame();

    std::function<bool()> isDirty_;
    std::function<void()> save_;
    bool hasSaved_ = false;
    double lastSave_ = 0;
};

class PlayerPrefs {
public:
    static constexpr const char* kFileName = "playerprefs.dat";

    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(std::string_view key, int value);
    static float GetFloat(std::string_view key, float defaultValue = 0.f);
    static void SetFloat(std::string_view key, float value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Writes the store to disk now when it has unsaved changes.
    static void Save();

    // Full path of the store's file (loads the store when not loaded yet).
    static std::string FilePath();
    // True when there are changes not yet on disk.
    static bool HasUnsavedChanges();

    // Drops what is in memory (unsaved changes are lost) and reads the file again.
    static void ReloadForTests();
    // Drops what is in memory without saving and forgets the file, so the next use loads from the
    // data folder as it is then.
    static void ResetForTests();
};

}  // namespace engine
