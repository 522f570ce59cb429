/*
 * Forwards typed preference reads and writes one for one to services::ObscuredPrefs, passing the
 * key, the value and the caller's default on unchanged. It holds no state of its own.
 */
#include "Scripts/Obscure/ObscuredPrefsUtils.h"

#include "services/ObscuredPrefs.h"

using services::ObscuredPrefs;

int ObscuredPrefsBackend::GetInt(std::string_view key, int d) { return ObscuredPrefs::GetInt(key, d); }
void ObscuredPrefsBackend::SetInt(std::string_view key, int v) { ObscuredPrefs::SetInt(key, v); }
float ObscuredPrefsBackend::GetFloat(std::string_view key, float d) { return ObscuredPrefs::GetFloat(key, d); }
void ObscuredPrefsBackend::SetFloat(std::string_view key, float v) { ObscuredPrefs::SetFloat(key, v); }
std::string ObscuredPrefsBackend::GetString(std::string_view key, std::string_view d) {
    return ObscuredPrefs::GetString(key, d);
}
void ObscuredPrefsBackend::SetString(std::string_view key, std::string_view v) { ObscuredPrefs::SetString(key, v); }
bool ObscuredPrefsBackend::HasKey(std::string_view key) { return ObscuredPrefs::HasKey(key); }
void ObscuredPrefsBackend::Save() { ObscuredPrefs::Save(); }
// The fallback is fixed at false instead of coming from the caller, so code that must tell a
// stored false from an absent key has to ask HasKey as well.
bool ObscuredPrefsBackend::ReadBool(std::string_view key) { return ObscuredPrefs::GetBool(key, false); }
void ObscuredPrefsBackend::WriteBool(std::string_view key, bool v) { ObscuredPrefs::SetBool(key, v); }
