#pragma once
// LoadingPanelCtrl: the loading panel's bar, its "loading..." text, the start-up gate, the retry of
// a failed remote-configuration fetch, and the completion that routes into the game.
//
// Every frame while the panel is shown, in this order:
//   LoadTimeOutCheck   the bar: loadingTime grows by the frame time while the gate is shut, held
//                      0.01 s short of loadingOutSecond; by 6 x the frame time once it is open.
//                      Reaching loadingOutSecond runs the completion (once).
//   UpdateLoadingText  "loading" and 0..3 full stops, one more each second.
//   RetryRemoteConfigFetch  a failed fetch is started again every 3 s.
//
// The gate opens when a fetch has finished, a server-time synchronisation has ended (in success or
// failure), the attribution ids reached analytics and sign-in is over.  It never holds the player
// for good: once the bar has waited GATE_WAIT_LIMIT seconds at its end it opens with what is known
// (the cached remote configuration, the uncorrected clock), and logs which conditions were missing.
//
// The bar's length is read once, at the panel's first frame, from
// RemoteConfigData.LoadingMaxDuration; a value that is not finite or not above 0.01 reads as 5.
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

// The four start-up conditions, each read from its owner.
struct LoadingGate {
    bool remoteConfigFetched = false;  // FirebaseManager.IsRemoteConfigFetchedFinished
    bool timeSyncEnded = false;        // TimerManager.IsSynced and not IsInSync
    bool attributionSynced = false;    // FirebaseManager.IsSyncWithAdjust
    bool authFinished = false;         // FirebaseManager.IsAuthFinished
    bool remoteConfigFetchFailed = false;  // FirebaseManager.IsRemoteConfigFetchedFailed (retry only)

    bool IsOpen() const { return remoteConfigFetched && timeSyncEnded && attributionSynced && authFinished; }
    // The names of the conditions not met, comma-separated.
    std::string Missing() const;
    // Reads the owners now.
    static LoadingGate Read();
};

class LoadingPanelCtrl : public engine::Component {
public:
    static constexpr float fetchedSpeedUpK = 6.f;
    static constexpr float GATE_MARGIN = 0.01f;
    static constexpr float DEFAULT_LOADING_SECONDS = 5.f;
    static constexpr float REMOTE_FETCH_RETRY_SECONDS = 3.f;
    static constexpr float GATE_WAIT_LIMIT = 15.f;

    engine::Ref<engine::Slider> loadingSlider;
    engine::Ref<engine::Text> loadingText;

    float loadingTime = 0;
    float loadingOutSecond = DEFAULT_LOADING_SECONDS;
    float loadingTextTime = 0;
    float remoteFetchRetryDelay = 0;
    // Seconds the bar has stood at its end with the gate shut.
    float gateWaitTime = 0;
    bool isCompleted = false;
    // True when the completion ran through the wait limit rather than an open gate.
    bool openedByWaitLimit = false;

    // Where the gate is read and a fetch is started; empty: the real owners.  Tests script these.
    std::function<LoadingGate()> gateSource;
    std::function<void()> startFetch;

    // A usable bar length: the configured one, or 5 for one that is not finite or not above 0.01.
    static float SanitizedLoadingDuration(float configured);

    void LoadTimeOutCheck();
    void UpdateLoadingText();
    void RetryRemoteConfigFetch();
    // The start routing: the guide's first level until the guide is finished, else the home panel.
    void JumpToPlayScene();

protected:
    void Start() override;
    void Update() override;

private:
    LoadingGate ReadGate() const { return gateSource ? gateSource() : LoadingGate::Read(); }
    void LoadingComplete();
    void SetBar(float v);
};
