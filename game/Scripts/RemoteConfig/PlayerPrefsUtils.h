#pragma once
// Record serialiser over the plain store.  A bool is stored as the integer 1 or 0 and read as true
// when the stored integer is greater than 0.  Loading keeps the built-in default of every number,
// string, bool or date field whose key is absent; lists and dictionaries are always read (an
// absent one reads empty).
#include <string>
#include <string_view>

#include "Scripts/RemoteConfig/PrefsRecordSerializer.h"

struct PlayerPrefsBackend {
    static constexpr const char* kStoreName = "PlayerPrefsUtils";
    static constexpr bool kReadsAbsentScalars = false;

    static int GetInt(std::string_view key, int defaultValue);
    static void SetInt(std::string_view key, int value);
    static float GetFloat(std::string_view key, float defaultValue);
    static void SetFloat(std::string_view key, float value);
    static std::string GetString(std::string_view key, std::string_view defaultValue);
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void Save();
    static bool ReadBool(std::string_view key);
    static void WriteBool(std::string_view key, bool value);
};

class PlayerPrefsUtils : public PrefsRecordSerializer<PlayerPrefsBackend> {
public:
    PlayerPrefsUtils() = delete;
};
