#pragma once
// Remote configuration whose activated values survive the launch, as the backend's client keeps
// them on the device: a layer over any remote-configuration client.
//
// After each activation that completes, the inner client's activated values (those it serves as
// Remote) are saved to "remote_config_active.json" in the data folder.  At the next launch, until
// the first activation of that run, those saved values are served as Remote ahead of the defaults;
// from that activation on, the inner client's values alone count (so a key the server dropped
// falls back to its default).  Everything else passes straight through.
#include <map>
#include <string>

#include "services/LocalStateFile.h"
#include "services/RemoteConfigService.h"

namespace services {

class PersistedRemoteConfig : public IRemoteConfigService {
public:
    static constexpr const char* kFileName = "remote_config_active.json";

    explicit PersistedRemoteConfig(IRemoteConfigService& inner);

    engine::Task<> SetDefaultsAsync(const RemoteConfigDefaults& defaults) override;
    engine::Task<> FetchAsync(engine::TimeSpan maxCacheAge) override;
    engine::Task<bool> ActivateAsync() override;
    FetchStatus LastFetchStatus() const override;
    RemoteConfigValue GetValue(const std::string& key) const override;
    std::vector<std::string> GetKeys() const override;

    // Reads the saved values again and forgets this run's activation (a new launch).
    void Reload();
    void SetInner(IRemoteConfigService& inner) { inner_ = &inner; }

private:
    void SaveActivated();

    IRemoteConfigService* inner_;
    LocalStateFile file_{kFileName};
    std::map<std::string, std::string> saved_;
    bool activatedThisRun_ = false;
};

}  // namespace services
