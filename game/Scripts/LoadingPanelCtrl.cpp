/*
 * Drives the loading bar to its end, then runs the start-up steps once and sends the player to the
 * guide or the home panel. Each frame reads the start-up conditions afresh; they decide how fast
 * loadingTime grows and whether a failed fetch is started again. When loadingTime reaches
 * loadingOutSecond, LoadingComplete() sets isCompleted, which ends the per-frame work, and
 * prepares configuration, offers, advertisement cooldown and store before the jump.
 */
#include "Scripts/LoadingPanelCtrl.h"

#include <cmath>

#include "Scripts/Ad/AdMgr.h"
#include "Scripts/DataManager.h"
#include "Scripts/ExternalOffers/ExternalOffersManager.h"
#include "Scripts/FirebaseManager.h"
#include "Scripts/HomeManager.h"
#include "Scripts/IAPStoreManager.h"
#include "Scripts/InAppUpdateManager.h"
#include "Scripts/LoadingManager.h"
#include "Scripts/LocalizationManager.h"
#include "Scripts/MistplayManager.h"
#include "Scripts/Obscure/Obscured.h"
#include "Scripts/ScenePlayManager.h"
#include "Scripts/TimerManager.h"
#include "engine/Debug.h"
#include "engine/Math.h"
#include "engine/Time.h"
#include "services/ObscuredPrefs.h"

std::string LoadingGate::Missing() const {
    std::string out;
    // The separator goes in front of every name but the first: with attribution and sign-in unmet
    // the result is "attribution ids, sign-in".
    auto add = [&out](bool met, const char* name) {
        if (met) return;
        if (!out.empty()) out += ", ";
        out += name;
    };
    add(remoteConfigFetched, "remote configuration fetch");
    add(timeSyncEnded, "server-time synchronisation");
    add(attributionSynced, "attribution ids");
    add(authFinished, "sign-in");
    return out;
}

LoadingGate LoadingGate::Read() {
    LoadingGate g;
    // An owner that is not alive leaves its flags at false, so its conditions count as unmet and
    // the gate stays shut until the owner exists or the wait limit passes.
    if (FirebaseManager::isInstanceAlive()) {
        FirebaseManager& fb = FirebaseManager::Instance();
        g.remoteConfigFetched = fb.IsRemoteConfigFetchedFinished();
        g.remoteConfigFetchFailed = fb.IsRemoteConfigFetchedFailed();
        g.attributionSynced = fb.IsSyncWithAdjust();
        g.authFinished = fb.IsAuthFinished();
    }
    if (TimerManager::isInstanceAlive()) {
        TimerManager& timer = TimerManager::Instance();
        // Both tests are needed: a synchronisation still under way keeps the condition unmet even
        // if IsSynced() already holds.
        g.timeSyncEnded = timer.IsSynced() && !timer.IsInSync();
    }
    return g;
}

float LoadingPanelCtrl::SanitizedLoadingDuration(float configured) {
    // LoadTimeOutCheck() holds the bar at the length minus GATE_MARGIN and divides by the length,
    // so a length at or below the margin would leave no room to run: 0.01 becomes 5, while 0.02 is
    // kept.
    if (!std::isfinite(configured) || !(configured > GATE_MARGIN)) {
        engine::Debug::LogWarning("LoadingMaxDuration " + std::to_string(configured) + " is unusable; the loading bar runs " +
                                  std::to_string(DEFAULT_LOADING_SECONDS) + " s");
        return DEFAULT_LOADING_SECONDS;
    }
    return configured;
}

void LoadingPanelCtrl::Start() {
    loadingTime = 0;
    loadingTextTime = 0;
    remoteFetchRetryDelay = 0;
    gateWaitTime = 0;
    loadingOutSecond = SanitizedLoadingDuration(DataManager::Instance().RemoteConfigData().LoadingMaxDuration);
    SetBar(0);
    if (engine::Text* t = loadingText.Get()) t->SetText("loading");
}

void LoadingPanelCtrl::Update() {
    if (isCompleted) return;
    LoadTimeOutCheck();
    // The check above may just have completed the loading and closed the panel; text and fetch
    // retry must not run after that.
    if (isCompleted) return;
    UpdateLoadingText();
    RetryRemoteConfigFetch();
}

void LoadingPanelCtrl::SetBar(float v) {
    if (engine::Slider* s = loadingSlider.Get()) s->SetValueWithoutNotify(v);
}

void LoadingPanelCtrl::LoadTimeOutCheck() {
    const LoadingGate gate = ReadGate();
    const float dt = engine::Time::deltaTime();
    bool open = gate.IsOpen();
    // gateWaitTime grows only while the bar stands at its end, so the limit adds to the bar's own
    // length: with a 5 s bar and a shut gate, loading goes on after about 20 s.
    if (!open && gateWaitTime >= GATE_WAIT_LIMIT) {
        open = true;
        // The last stretch can take several short frames; the flag keeps the warning to one.
        if (!openedByWaitLimit) {
            openedByWaitLimit = true;
            engine::Debug::LogWarning("Loading waited " + std::to_string(static_cast<int>(GATE_WAIT_LIMIT)) +
                                      " s at its end; going on without: " + gate.Missing());
        }
    }
    float t = loadingTime;
    if (open) {
        // If the gate opens at 2 s of a 5 s bar, the remaining 3 s pass in half a second.
        // Overshooting the end does no harm, as completion tests with >= and sets the bar to 1.
        t += fetchedSpeedUpK * dt;
    } else {
        const float end = loadingOutSecond - GATE_MARGIN;
        // The clamp keeps loadingTime below loadingOutSecond, 4.99 for a 5 s bar, so completion
        // cannot run while the gate is shut.
        t = engine::Mathf::Clamp(t + dt, 0.f, end);
        if (t >= end) gateWaitTime += dt;
    }
    loadingTime = t;
    if (t >= loadingOutSecond) {
        SetBar(1);
        LoadingComplete();
    } else {
        SetBar(t / loadingOutSecond);
    }
}

void LoadingPanelCtrl::UpdateLoadingText() {
    loadingTextTime += engine::Time::deltaTime();
    // At 2.7 s this gives two full stops, at 4.2 s none again.
    const int dots = static_cast<int>(std::floor(loadingTextTime)) % 4;
    if (engine::Text* t = loadingText.Get()) t->SetText("loading" + std::string(static_cast<size_t>(dots), '.'));
}

void LoadingPanelCtrl::RetryRemoteConfigFetch() {
    const LoadingGate gate = ReadGate();
    if (gate.remoteConfigFetched || !gate.remoteConfigFetchFailed) return;
    // Counts only frames in which the fetch stands as failed, and restarts from zero with each new
    // attempt, so attempts are more than 3 s apart.
    remoteFetchRetryDelay += engine::Time::deltaTime();
    if (remoteFetchRetryDelay > REMOTE_FETCH_RETRY_SECONDS) {
        remoteFetchRetryDelay = 0;
        if (startFetch) startFetch();
        else if (FirebaseManager::isInstanceAlive()) FirebaseManager::Instance().FetchDataAsync();
    }
}

void LoadingPanelCtrl::LoadingComplete() {
    if (isCompleted) return;
    isCompleted = true;
    SetBar(1);
    DataManager& data = DataManager::Instance();
    // Asks about the fetch itself instead of openedByWaitLimit: the limit may have passed because
    // of a missing sign-in while the configuration did arrive, and then it is applied here as
    // usual.
    const bool fetched = ReadGate().remoteConfigFetched;
    // Without a finished fetch the service holds nothing newer than the cached record.
    if (fetched && FirebaseManager::isInstanceAlive()) FirebaseManager::Instance().SetConfigData();
    else if (LoadingManager* m = LoadingManager::Instance()) m->WatchLateRemoteConfig();
    LocalizationManager::Instance().currentLanguageType = LocalizationManager::LanguageType::ENGLISH;
    ExternalOffersManager::Instance().Init();
    // The gate may have opened on its time bound: the offers then start once everything is ready.
    ExternalOffersManager::Instance().RetryInitWhenReady();
    // Must follow SetConfigData() and precede JumpToPlayScene(), which takes a new player's
    // booster counts from this start configuration.
    data.SetGameStartConfigs(DataManager::GameStartConfig(data.RemoteConfigData()));
    AdMgr::Instance().InitInterstitialCooldownConfig(data.RemoteConfigData());
    AdMgr::Instance().StartInterstitialCooldown();
    if (IAPStoreManager* store = IAPStoreManager::instance()) store->InitItemCardsAfterLoading();
    data.SetIsLoadFinished(true);
    JumpToPlayScene();
}

void LoadingPanelCtrl::JumpToPlayScene() {
    DataManager& data = DataManager::Instance();
    // Read once, before the guide state is changed, so the setup and the routing below follow the
    // same answer.
    const bool guideFinished = data.IsGuideModeFinished();
    if (!guideFinished) {
        data.GameMode = MapManager::GameMode::GUIDE;
        data.guideLevel = 1;
        // The guide's starting balances go to a fresh save only: coins or boosters a player already
        // holds (carried over from an earlier version, or bought) are kept.
        const DataManager::GameStartConfig& start = data.GameStartConfigs();
        // Tests for the key and not for a zero balance: a player whose saved count has dropped to
        // 0 keeps that 0 and gets no second starting gift.
        if (!services::ObscuredPrefs::HasKey(Obscured::kDiamondKey)) data.SetDiamond(0);
        if (!services::ObscuredPrefs::HasKey(Obscured::kBoosterHintNumKey)) data.SetBoosterHintNum(start.BoosterHintInit);
        if (!services::ObscuredPrefs::HasKey(Obscured::kBoosterTubeNumKey)) data.SetBoosterTubeNum(start.BoosterTubeInit);
        if (!services::ObscuredPrefs::HasKey(Obscured::kBoosterUndoNumKey)) data.SetBoosterUndoNum(start.BoosterUndoInit);
    }
    MistplayManager::Instance().Init();
    if (guideFinished) {
        if (HomeManager* home = HomeManager::Instance()) home->OpenHomePanel(true);
        else engine::Debug::LogWarning("JumpToPlayScene: the play scene has no home manager");
    } else if (ScenePlayManager* driver = ScenePlayManager::Instance()) {
        driver->ContainersClear();
        driver->LevelStart();
    }
    // Closes only after the home panel or the level has been started, so the loading panel does
    // not go away before its successor is asked for.
    LoadingManager::CloseLoadingPanel();
    InAppUpdateManager::Instance().CheckVerstion();
}
