#pragma once
// LoadingManager: shows and hides the loading panel of the play scene (its controller,
// LoadingPanelCtrl, runs only while it is shown) and reports the panel's window.
//
// When loading ended through the gate's wait limit with the remote configuration not fetched, it
// waits for the fetch still running: when that one succeeds it is applied to the record and the
// start configuration, as at the end of a normal loading.  It starts no fetch of its own: the 3 s
// retries of a failing fetch belong to the loading panel alone, and once loading is over a fetch
// that failed (a malformed configuration, no network) waits for the next launch.
#include "Scripts/PopupView.h"
#include "engine/Component.h"
#include "engine/Object.h"

class LoadingManager : public engine::Component {
public:
    static LoadingManager* Instance() { return instance_.Get(); }

    PopupView loadingPanel{AppWindow::Name::LoadingPanel, {.layer = PopupLayer::Screen}};

    // Acts on the play scene's instance (the driver calls it at its first frame); logs when none.
    static void OpenLoadingPanel();
    static void CloseLoadingPanel();
    bool IsLoadingPanelShown() const;

    // Called by the panel when loading ended without a fetched remote configuration.
    void WatchLateRemoteConfig();
    bool IsWatchingLateRemoteConfig() const { return watchLateRemoteConfig; }

protected:
    void Awake() override { instance_ = this; }
    void OnDestroy() override {
        if (instance_.Get() == this) instance_ = nullptr;
    }
    void Update() override;

private:
    void Open();
    void Close();
    static inline engine::Ref<LoadingManager> instance_;
    bool watchLateRemoteConfig = false;
};
