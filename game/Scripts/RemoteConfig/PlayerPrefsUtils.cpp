/*
 * Forwards key-value reads and writes to engine::PlayerPrefs, adding only an integer encoding for
 * bools; the setters do not call Save themselves.
 */
#include "Scripts/RemoteConfig/PlayerPrefsUtils.h"

#include "engine/PlayerPrefs.h"

using engine::PlayerPrefs;

int PlayerPrefsBackend::GetInt(std::string_view key, int d) { return PlayerPrefs::GetInt(key, d); }
void PlayerPrefsBackend::SetInt(std::string_view key, int v) { PlayerPrefs::SetInt(key, v); }
float PlayerPrefsBackend::GetFloat(std::string_view key, float d) { return PlayerPrefs::GetFloat(key, d); }
void PlayerPrefsBackend::SetFloat(std::string_view key, float v) { PlayerPrefs::SetFloat(key, v); }
std::string PlayerPrefsBackend::GetString(std::string_view key, std::string_view d) { return PlayerPrefs::GetString(key, d); }
void PlayerPrefsBackend::SetString(std::string_view key, std::string_view v) { PlayerPrefs::SetString(key, v); }
bool PlayerPrefsBackend::HasKey(std::string_view key) { return PlayerPrefs::HasKey(key); }
void PlayerPrefsBackend::Save() { PlayerPrefs::Save(); }
// An absent key reads as false, and so does a stored 0 or negative number. This matches the bool
// encoding of PlayerPrefsPolicy, so the two must change together to keep stored flags readable.
bool PlayerPrefsBackend::ReadBool(std::string_view key) { return PlayerPrefs::GetInt(key, 0) > 0; }
void PlayerPrefsBackend::WriteBool(std::string_view key, bool v) { PlayerPrefs::SetInt(key, v ? 1 : 0); }
