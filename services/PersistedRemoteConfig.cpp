/*
 * Keeps the last activated remote values on disk and serves them until an activation succeeds in
 * the current run. Reload fills the saved table from the file, GetValue and GetKeys consult it
 * while the run has no activation, and SaveActivated rewrites both table and file.
 */
#include "services/PersistedRemoteConfig.h"

#include <algorithm>

namespace services {

PersistedRemoteConfig::PersistedRemoteConfig(IRemoteConfigService& inner) : inner_(&inner) { Reload(); }

void PersistedRemoteConfig::Reload() {
    saved_.clear();
    activatedThisRun_ = false;
    auto state = file_.Load();
    for (auto& [key, value] : state.items())
        if (value.is_string()) saved_[key] = value.get<std::string>();
}

engine::Task<> PersistedRemoteConfig::SetDefaultsAsync(const RemoteConfigDefaults& defaults) {
    return inner_->SetDefaultsAsync(defaults);
}
engine::Task<> PersistedRemoteConfig::FetchAsync(engine::TimeSpan maxCacheAge) { return inner_->FetchAsync(maxCacheAge); }
FetchStatus PersistedRemoteConfig::LastFetchStatus() const { return inner_->LastFetchStatus(); }

engine::Task<bool> PersistedRemoteConfig::ActivateAsync() {
    auto task = inner_->ActivateAsync();
    engine::TaskCompletionSource<bool> src;
    // A result of false counts as an activation too; a canceled or failed task leaves the saved
    // values in use. The file is written before the caller's task completes. The lambda holds
    // this, so the object must outlive the activation.
    task.ContinueWith([this, src](engine::Task<bool> t) mutable {
        if (t.IsCompletedSuccessfully()) {
            activatedThisRun_ = true;
            SaveActivated();
            src.TrySetResult(t.Result());
        } else if (t.IsCanceled()) {
            src.TrySetCanceled();
        } else {
            src.TrySetException(t.ErrorMessage(), t.ErrorText());
        }
    });
    return src.GetTask();
}

// Rebuilds the state from nothing, so a key no longer served as Remote also leaves the file.
void PersistedRemoteConfig::SaveActivated() {
    nlohmann::json state = nlohmann::json::object();
    saved_.clear();
    for (const auto& key : inner_->GetKeys()) {
        auto v = inner_->GetValue(key);
        if (v.source() != RemoteConfigValue::Source::Remote) continue;
        state[key] = v.StringValue();
        saved_[key] = v.StringValue();
    }
    file_.Save(state);
}

RemoteConfigValue PersistedRemoteConfig::GetValue(const std::string& key) const {
    if (!activatedThisRun_) {
        if (auto it = saved_.find(key); it != saved_.end()) return RemoteConfigValue(it->second, RemoteConfigValue::Source::Remote);
    }
    return inner_->GetValue(key);
}

std::vector<std::string> PersistedRemoteConfig::GetKeys() const {
    auto keys = inner_->GetKeys();
    // Saved keys follow the inner ones without repeats: inner a, b and saved b, c give a, b, c.
    if (!activatedThisRun_)
        for (const auto& [key, value] : saved_)
            if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    return keys;
}

}  // namespace services
