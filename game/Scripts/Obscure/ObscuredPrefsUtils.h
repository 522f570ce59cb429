#pragma once
// Record serialiser over the obscured store: the same keys and encodings as PlayerPrefsUtils,
// except that a bool is the store's own boolean and that loading reads every field whether or not
// its key exists (an absent key reads 0, false, "" or the minimum date-time, not the record's
// default).
#include "Scripts/RemoteConfig/PrefsRecordSerializer.h"
#include "services/ObscuredPrefs.h"

struct ObscuredPrefsPolicy {
    using Store = services::ObscuredPrefs;
    static constexpr const char* kStoreName = "ObscuredPrefsUtils";
    static constexpr bool kBoolAsInt = false;
    static constexpr bool kReadsAbsentScalars = true;
};

class ObscuredPrefsUtils : public PrefsRecordSerializer<ObscuredPrefsPolicy> {
public:
    ObscuredPrefsUtils() = delete;
};
