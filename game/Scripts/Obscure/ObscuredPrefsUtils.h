#pragma once
// Record serialiser over the obscured store: the same keys and encodings as PlayerPrefsUtils,
// except that a bool is the store's own boolean and that loading reads every field whether or not
// its key exists (an absent key reads 0, false, "" or the minimum date-time, not the record's
// default).
#include <string>
#include <string_view>

#include "Scripts/RemoteConfig/PrefsRecordSerializer.h"

struct ObscuredPrefsBackend {
    static constexpr const char* kStoreName = "ObscuredPrefsUtils";
    static constexpr bool kReadsAbsentScalars = true;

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

class ObscuredPrefsUtils : public PrefsRecordSerializer<ObscuredPrefsBackend> {
public:
    ObscuredPrefsUtils() = delete;
};
