/*
 * Passes open and close requests to the play scene's panel, and, once the panel asks for it, polls
 * the fetch state every frame until it ends in success or failure. Either outcome clears the watch
 * flag, so a late configuration is applied at most once per request.
 */
#include "Scripts/LoadingManager.h"

#include "Scripts/Ad/AdMgr.h"
#include "Scripts/AppWindow.h"
#include "Scripts/DataManager.h"
#include "Scripts/FirebaseManager.h"
#include "engine/Debug.h"

void LoadingManager::OpenLoadingPanel() {
    if (LoadingManager* m = Instance()) m->Open();
    else engine::Debug::LogWarning("OpenLoadingPanel: the play scene has no loading manager");
}

void LoadingManager::CloseLoadingPanel() {
    if (LoadingManager* m = Instance()) m->Close();
}

bool LoadingManager::IsLoadingPanelShown() const { return loadingPanel.IsOpen(); }

void LoadingManager::Open() { loadingPanel.Open(); }

void LoadingManager::Close() { loadingPanel.Close(); }

void LoadingManager::WatchLateRemoteConfig() { watchLateRemoteConfig = true; }

void LoadingManager::Update() {
    if (!watchLateRemoteConfig || !FirebaseManager::isInstanceAlive()) return;
    FirebaseManager& fb = FirebaseManager::Instance();
    if (fb.IsRemoteConfigFetchedFinished()) {
        watchLateRemoteConfig = false;
        engine::Debug::Log("Remote configuration fetched after loading: applying it");
        // Has to run before the two reads of RemoteConfigData() below, so that the start
        // configuration and the cooldown are both built from the record as this call leaves it.
        fb.SetConfigData();
        DataManager& data = DataManager::Instance();
        data.SetGameStartConfigs(DataManager::GameStartConfig(data.RemoteConfigData()));
        // The fresh cooldown schedule takes over from the next cycle; the advertisement units stay
        // as they were built at launch.
        AdMgr::Instance().ReloadInterstitialCooldownConfig(data.RemoteConfigData());
        return;
    }
    if (!fb.IsRemoteConfigFetchedFailed()) return;
    watchLateRemoteConfig = false;
    engine::Debug::LogWarning("Remote configuration fetch failed after loading: the cached record stays until the next launch");
}
