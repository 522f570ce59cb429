#include "engine/PlayerPrefs.h"

#include "engine/Runtime.h"

namespace engine {
namespace {

KeyValueStore& Store() {
    // Never destroyed: it stays subscribed to the application's notifications until the end, and
    // the writer finishes its last save at exit.
    static KeyValueStore* store = new KeyValueStore(
        "PlayerPrefs", PlayerPrefs::kFileName, "BALLSORT-PLAYERPREFS 1",
        [](const std::string&) { return KeyValueStore::PlainCodec(); });
    return *store;
}

}  // namespace

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) { return Store().GetInt(key, defaultValue); }
void PlayerPrefs::SetInt(std::string_view key, int value) { Store().SetInt(key, value); }
float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) { return Store().GetFloat(key, defaultValue); }
void PlayerPrefs::SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    return Store().GetString(key, defaultValue);
}
void PlayerPrefs::SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
bool PlayerPrefs::HasKey(std::string_view key) { return Store().HasKey(key); }
void PlayerPrefs::DeleteKey(std::string_view key) { Store().DeleteKey(key); }
void PlayerPrefs::DeleteAll() { Store().DeleteAll(); }
void PlayerPrefs::Save() { Store().Save(); }
bool PlayerPrefs::Flush() { return Store().Flush(); }
std::string PlayerPrefs::FilePath() { return Store().FilePath(); }
bool PlayerPrefs::HasUnsavedChanges() { return Store().HasUnsavedChanges(); }
void PlayerPrefs::ReloadForTests() { Store().Reload(); }
void PlayerPrefs::ResetForTests() { Store().Reset(); }

namespace {
// A reset world reads the data folder again on the next use.
const ResetHook kReset("player prefs", [] { PlayerPrefs::ResetForTests(); });
}  // namespace

}  // namespace engine
