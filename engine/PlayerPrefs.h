#pragma once
// The plain key-value store: settings, counters and caches as int, float and string values under
// case-sensitive keys, held in memory and kept in one file in the data folder ("playerprefs.dat").
//
// Everything but the file's name and format marker is the shared key-value core (KeyValueStore):
// loads on first use (safe before the first frame); a save serialises on the main thread and the
// background writer replaces the file atomically, with a checksum and a last good copy beside it;
// a damaged file is reported and kept aside as "<file>.damaged-<n>", and the last good copy is
// used; a file that cannot be read is reported and left alone, and not saved over in the run.  It
// saves by itself when the application pauses or quits and, once changed, within a second (at
// the end of a frame).
//
// Example:
//     PlayerPrefs::SetInt("RateLevel", 12);
//     int level = PlayerPrefs::GetInt("RateLevel", 10);
//     PlayerPrefs::Save();  // now, instead of at the next end of frame
#include <string>
#include <string_view>

#include "engine/KeyValueStore.h"

namespace engine {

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
    // Hands the store's changes to the background writer when there are any.
    static void Save();
    // Waits until every save handed to the writer is on disk (or reported as failed).  True when
    // every value set so far is on disk (see KeyValueStore::Flush).
    static bool Flush();

    // Full path of the store's file (loads the store when not loaded yet).
    static std::string FilePath();
    // True when there are changes not yet on disk (waits for the writer first).
    static bool HasUnsavedChanges();

    // Waits for the writer, drops what is in memory (unsaved changes are lost) and reads the file.
    static void ReloadForTests();
    // Waits for the writer, drops what is in memory without saving and forgets the file, so the
    // next use loads from the data folder as it is then.
    static void ResetForTests();
};

}  // namespace engine
