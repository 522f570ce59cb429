/*
 * Moves the configuration record between the local cache, the defaults given to the service and
 * the values the service returns. The field work goes through VisitFields, so one generic lambda
 * handles a field by its name and static type and no function here lists fields. A refresh changes
 * just the object in memory; keeping its result for the next run takes a separate Save.
 */
#include "Scripts/RemoteConfig/RemoteConfigData.h"

#include <cmath>
#include <limits>

#include "Scripts/RemoteConfig/PlayerPrefsUtils.h"
#include "engine/Debug.h"

RemoteConfigData RemoteConfigData::LoadFromLocal() {
    RemoteConfigData cached = PlayerPrefsUtils::LoadData<RemoteConfigData>();
    const RemoteConfigData defaults;
    // An equal or higher Version keeps the cached record whole. With 1 in the cache and 1 in the
    // code, a default edited in the code does not show; raising the code's Version to 2 makes the
    // defaults win.
    if (cached.Version >= defaults.Version) return cached;
    // A cache of an earlier layout: start again from the built-in defaults.
    defaults.Save();
    return defaults;
}

void RemoteConfigData::Save() const { PlayerPrefsUtils::SaveData(*this); }

services::RemoteConfigDefaults RemoteConfigData::GetDataDict() const {
    services::RemoteConfigDefaults dict;
    dict.reserve(kFieldCount);
    auto add = [&](const char* name, const auto& member) { dict.emplace_back(name, member); };
    VisitFields(add);
    return dict;
}

namespace {

void WarnUnreadable(const char* name, const char* type, const services::RemoteConfigValue& value) {
    engine::Debug::LogWarning(std::string("Remote config value of \"") + name + "\" is not " + type + ": \"" +
                              value.StringValue() + "\"; the field keeps its value.");
}

}  // namespace

void RemoteConfigData::RefreshDataFromRemoteConfig(const services::IRemoteConfigService* service) {
    if (!service) return;
    auto fill = [&](const char* name, auto& member) {
        using M = std::decay_t<decltype(member)>;
        services::RemoteConfigValue value = service->GetValue(name);
        // A key the service knows nothing of (not even a default) leaves the field alone.
        if (value.source() == services::RemoteConfigValue::Source::Static) return;
        if constexpr (std::is_same_v<M, bool>) {
            bool b = false;
            if (value.TryGetBoolean(b))
                member = b;
            else
                WarnUnreadable(name, "a boolean", value);
        } else if constexpr (std::is_same_v<M, int>) {
            int64_t l = 0;
            // A number wider than 32 bits wraps instead of being refused: 4294967301 is stored as
            // 5.
            if (value.TryGetLong(l))
                member = static_cast<int32_t>(static_cast<uint32_t>(l));  // the low 32 bits
            else
                WarnUnreadable(name, "an integer", value);
        } else if constexpr (std::is_same_v<M, float>) {
            double d = 0;
            // Narrowing a value beyond float's range (or not a number) has no meaning: refuse it.
            if (value.TryGetDouble(d) && std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max())
                member = static_cast<float>(d);
            else
                WarnUnreadable(name, "a finite number", value);
        } else if constexpr (std::is_same_v<M, std::string>) {
            // Text needs no parsing, so this branch has no warning path.
            member = value.StringValue();
        }
    };
    VisitFields(fill);
}
