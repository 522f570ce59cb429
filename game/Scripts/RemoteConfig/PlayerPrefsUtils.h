#pragma once
// Record serialiser over the plain store.  A bool is stored as the integer 1 or 0 and read as true
// when the stored integer is greater than 0.  Loading keeps the built-in default of every number,
// string, bool or date field whose key is absent; lists and dictionaries are always read (an
// absent one reads empty).
#include "Scripts/RemoteConfig/PrefsRecordSerializer.h"
#include "engine/PlayerPrefs.h"

struct PlayerPrefsPolicy {
    using Store = engine::PlayerPrefs;
    static constexpr const char* kStoreName = "PlayerPrefsUtils";
    static constexpr bool kBoolAsInt = true;
    static constexpr bool kReadsAbsentScalars = false;
};

class PlayerPrefsUtils : public PrefsRecordSerializer<PlayerPrefsPolicy> {
public:
    PlayerPrefsUtils() = delete;
};
