#pragma once
// The key-value core behind both stores (the plain PlayerPrefs and the obscured store): typed values
// under case-sensitive keys, held in memory and kept in one guarded file in the data folder.
//
//  * Typed get with a default, set, has, delete one, delete all.  A get of another type than the
//    stored one reads the default; a set of another type replaces value and type.  A set that
//    changes nothing (floats compared bit for bit) leaves the store clean.
//  * Loads on first use, from the data folder of that moment (safe before the first frame).
//  * Save serialises on the calling (main) thread; the background StoreWriter writes, syncs and
//    renames.  Outcomes are reported on the main thread: a failure once per run of failures (the
//    store stays dirty and retries), a landed save with a warning when the folder could not be
//    synced.  A store whose main file could not be read at load refuses to save, and says why once.
//  * Saves by itself at the end of a frame while dirty, at most once per kMinSaveInterval of real
//    time (so a change reaches the disk within a second), and when the application pauses or quits
//    (both wait for the writer).
//  * What a store adds is its codec: how the table becomes the sealed payload and back, the tag
//    over it, and what a tag failure on every copy means (a keyed store: the key is wrong).
//
// Example:
//     KeyValueStore store("Settings", "settings.dat", "SETTINGS 1", [](const std::string&) {
//         return KeyValueStore::PlainCodec();
//     });
//     store.SetInt("volume", 7);
//     store.Save();   // returns once serialised
//     if (!store.Flush()) ...  // not on disk (reported): keep what depends on it undone
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "engine/AtomicFile.h"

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

class KeyValueStore {
public:
    static constexpr double kMinSaveInterval = 1.0;

    struct Codec {
        // The payload sealed in the file; false when it cannot be made.
        std::function<bool(const PrefsTable& table, std::string& payload)> encode;
        // Back to a table; false (reason in `why`, table empty) when the payload is not usable.
        std::function<bool(std::string_view payload, PrefsTable& table, std::string& why)> decode;
        AtomicFile::TagFunction tag = AtomicFile::Sha256Tag;
        // For keyed tags: the words for "every copy is intact but fails its tag" (empty: damage).
        std::string wrongKeyMessage;
        // Not empty: the file cannot be used in this run, for this reason.  The store then neither
        // reads nor touches its file, keeps its values in memory and refuses to save.
        std::string unusable;
    };
    // The table's text as it is (the plain store's codec).
    static Codec PlainCodec();

    // `bind` makes the codec when the store first loads from a data folder (a keyed store reads
    // its key there).  It runs again after Reset.
    using Bind = std::function<Codec(const std::string& folder)>;
    KeyValueStore(std::string what, std::string fileName, std::string magic, Bind bind);
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    int GetInt(std::string_view key, int defaultValue);
    void SetInt(std::string_view key, int value);
    float GetFloat(std::string_view key, float defaultValue);
    void SetFloat(std::string_view key, float value);
    bool GetBool(std::string_view key, bool defaultValue);
    void SetBool(std::string_view key, bool value);
    std::string GetString(std::string_view key, std::string_view defaultValue);
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Hands the changes to the writer when there are any (see the rules above).
    void Save();
    // Waits for the writer and reports what it did.  True when every value set so far is on disk;
    // false while some change is only in memory (not saved yet, its write failed, or the store
    // refuses to save in this run).  Nothing may be told to an outside party as done before this
    // says true.
    bool Flush();
    // True when some change is not on disk yet (waits for the writer first).
    bool HasUnsavedChanges();
    // Full path of the store's file (loads the store when not loaded yet).
    std::string FilePath();

    // Waits for the writer, drops what is in memory (unsaved changes are lost) and reads the file.
    void Reload();
    // Waits for the writer, drops memory and the binding: the next use loads from the data folder
    // as it is then (its codec made again).
    void Reset();

private:
    struct State;
    State& Loaded();
    void Collect();
    void OnEndOfFrame();
    void Attach();
    void Detach();
    template <class T>
    T Get(std::string_view key, T defaultValue);
    template <class T>
    void Set(std::string_view key, T value);

    std::unique_ptr<State> s_;
};

}  // namespace engine
