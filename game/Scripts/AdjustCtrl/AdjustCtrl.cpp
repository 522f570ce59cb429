/*
 * Passes game events, advertisement revenue and purchases to the attribution service, and runs the
 * routine that collects the user ids and hands them to analytics. All progress sits in one static
 * record reached through State(): Init and the answer callbacks write it, while the sync routine
 * keeps polling it. The routine stays in its first loop until Init has run. Each request remembers
 * the generation of the record it was made for, so an answer that arrives after a reset changes
 * nothing. The tracking calls leave the record alone and only build and forward their data.
 */
#include "Scripts/AdjustCtrl/AdjustCtrl.h"

#include "Scripts/AdjustCtrl/AdjustTokens.h"
#include "Scripts/FirebaseManager.h"
#include "Scripts/GameAnalyticsManager.h"
#include "engine/Debug.h"
#include "engine/MainThreadQueue.h"
#include "engine/Runtime.h"
#include "engine/Time.h"
#include "engine/Timer.h"
#include "services/Attribution.h"
#include "services/CloudBackend.h"
#include "services/SecondAnalytics.h"

namespace {
using Prop = AnalyticsEventBuilder::AnalyticsProperty;

// Used for network and campaign, so that an answer without a value can be told from no answer at
// all, which leaves the field empty.
std::string OrUnknown(const std::string& s) { return s.empty() ? "unknown" : s; }

services::AttributionEvent MakeEvent(const std::string& token) {
    services::AttributionEvent e;
    e.token = token;
    e.name = AdjustTokens::NameOf(token);
    return e;
}
}  // namespace

AdjustCtrl::Ids& AdjustCtrl::State() {
    static Ids ids;
    return ids;
}

const std::string& AdjustCtrl::AppToken() { return AdjustTokens::AppToken(); }

// Replaces the whole record but carries the generation on, raised by one: requests made under
// generation 3 still hold 3 while the record now says 4, so their answers fail the comparison.
// Starting again from 0 would let old answers pass as new ones.
void AdjustCtrl::ResetForTests() {
    int generation = State().generation + 1;
    State() = Ids{};
    State().generation = generation;
}

void AdjustCtrl::Init() {
    if (State().isInitRequested) return;
    services::AttributionService::Instance().InitSdk({AppToken(), environment, logLevel});
    State().isInitRequested = true;
}

// ---- The id sync --------------------------------------------------------------------------------

engine::Routine AdjustCtrl::SyncAdjustAndFirebase(std::function<void()> onComplete) {
    while (!State().isInitRequested) co_await engine::NextFrame{};

    // The instance checks come first, because && then stops before Instance() is called on a
    // manager that does not exist.
    auto othersReady = [] {
        return FirebaseManager::isInstanceAlive() && FirebaseManager::Instance().IsInitialized() &&
               GameAnalyticsManager::isInstanceAlive() && GameAnalyticsManager::Instance().IsInitialized();
    };
    // Only the callback below sets isInitialized, so the first run polls at least once even when
    // the other services are ready. This loop has no time limit: as long as the service reports
    // itself disabled, no ids are requested.
    while (!(State().isInitialized && othersReady())) {
        const int generation = State().generation;
        services::AttributionService::Instance().IsEnabled([generation](bool enabled) {
            if (enabled && generation == State().generation) State().isInitialized = true;
        });
        co_await engine::WaitForSeconds{SYNC_POLL_SECONDS};
    }

    RequestIds();
    // The limit covers the id requests and not the waiting above. It counts unscaled time, so a
    // game paused through its time scale still reaches the end.
    engine::Timer idWait(ID_WAIT_LIMIT_SECONDS);
    while (!AllIdsAnswered() && idWait.Left() > 0) {
        co_await engine::NextFrame{};
        idWait.Tick(engine::Time::unscaledDeltaTime());
    }
    // Only the names of the missing ids are logged. A later answer is still stored and set as a
    // user property, but user_adid will have gone out without it.
    if (!AllIdsAnswered()) {
        const Ids& s = State();
        std::string missing;
        if (!s.adidAnswered) missing += " attribution id";
        if (!s.attributionAnswered) missing += " attribution";
        if (!s.advertisingIdAnswered) missing += " advertising id";
        if (!s.fidAnswered) missing += " installation id";
        engine::Debug::LogWarning("Attribution ids still missing after 30 s, going on without:" + missing);
    }
    SendUserAdid();
    co_await engine::NextFrame{};
    // The caller may pass an empty function, and calling one would throw.
    if (onComplete) onComplete();
}

// Starts four independent requests whose answers may come in any order. Each callback stores its
// value, raises its own flag and sets the user property; the flags are needed because an empty
// value can be a real answer.
void AdjustCtrl::RequestIds() {
    auto& attribution = services::AttributionService::Instance();
    const int generation = State().generation;
    auto current = [generation] { return generation == State().generation; };

    // A real client may answer on any thread: each answer is handed to the main thread first.
    using engine::MainThreadQueue;
    attribution.GetAdid([current](const std::string& answer) {
        // The capture copies the answer, since the referenced string may be gone when the posted
        // function runs. Testing the generation inside it also catches a reset between posting and
        // running.
        MainThreadQueue::Post([current, adid = answer] {
            if (!current()) return;
            State().adjustId = adid;
            State().adidAnswered = true;
            FirebaseManager::SetAnalyticsUserProperty(Prop::ADJUST_ID, adid);
        });
    });
    attribution.GetAttribution([current](const std::optional<services::AttributionInfo>& answer) {
        MainThreadQueue::Post([current, info = answer] {
            if (!current()) return;
            State().attributionNetwork = OrUnknown(info ? info->network : std::string());
            State().attributionCampaign = OrUnknown(info ? info->campaign : std::string());
            State().attributionAnswered = true;
            FirebaseManager::SetAnalyticsUserProperty(Prop::UA_NETWORK, State().attributionNetwork);
            FirebaseManager::SetAnalyticsUserProperty(Prop::UA_CAMPAIGN, State().attributionCampaign);
        });
    });
    attribution.GetAdvertisingId([current](const std::string& answer) {
        MainThreadQueue::Post([current, id = answer] {
            if (!current()) return;
            State().advertisingId = id;
            State().advertisingIdAnswered = true;
            FirebaseManager::SetAnalyticsUserProperty(Prop::ADVERTISING_ID, id);
        });
    });
    auto fid = services::CloudBackend::Installations().GetIdAsync();
    fid.ContinueWith([current](engine::Task<std::string> t) {
        if (!current()) return;
        // Raised before the outcome is checked, so a failed or cancelled request does not use up
        // the whole wait; firebaseInstanceId then stays empty.
        State().fidAnswered = true;
        if (!t.IsCompletedSuccessfully()) {
            engine::Debug::LogWarning("The installation id could not be read: " +
                                      (t.IsFaulted() ? t.ErrorMessage() : std::string("cancelled")));
            return;
        }
        State().firebaseInstanceId = t.Result();
        FirebaseManager::SetAnalyticsUserProperty(Prop::FIREBASE_INSTANCE_ID, t.Result());
    });
}

bool AdjustCtrl::AllIdsAnswered() {
    const Ids& s = State();
    return s.adidAnswered && s.attributionAnswered && s.advertisingIdAnswered && s.fidAnswered;
}

// Sends the ids as they stand at this moment, so one that is still unanswered goes out as an empty
// string.
void AdjustCtrl::SendUserAdid() {
    const Ids& s = State();
    const std::vector<std::pair<std::string, std::string>> fields = {
        {Prop::UA_NETWORK, s.attributionNetwork}, {Prop::UA_CAMPAIGN, s.attributionCampaign}, {Prop::ADJUST_ID, s.adjustId},
        {Prop::CUSTOM_FIREBASE_ID, s.advertisingId}, {Prop::FIREBASE_INSTANCE_ID, s.firebaseInstanceId}};
    AnalyticLogData data;
    data.name = AnalyticsEventBuilder::AnalyticsEvent::USER_ADID;
    for (const auto& [k, v] : fields) data.parameters.emplace_back(k, v);
    FirebaseManager::LogData(data);
    services::SecondAnalyticsService::Instance().NewCustomEvent(AnalyticsEventBuilder::AnalyticsEvent::USER_ADID, fields,
                                                                false);
    // Comes after both sends, so user_adid is handed over before this flag releases the queued
    // analytics.
    FirebaseManager::Instance().SetIsSyncWithAdjust(true);
}

// ---- Tracking -----------------------------------------------------------------------------------

void AdjustCtrl::TrackEvent(const std::string& token) {
    // The token table gives an empty string for a name it does not know; such an event is dropped
    // here and never reaches the service.
    if (token.empty()) return;
    services::AttributionService::Instance().TrackEvent(MakeEvent(token));
}

void AdjustCtrl::TrackEventWithPara(const std::string& token, const std::string& key, const std::string& value) {
    if (token.empty()) return;
    auto e = MakeEvent(token);
    e.partnerParameters.emplace_back(key, value);
    services::AttributionService::Instance().TrackEvent(e);
}

void AdjustCtrl::TrackAdRevenue(const std::string& adSource, double revenue, const std::string& currencyCode,
                                const std::string& network, const std::string& unit, const std::string& placement) {
    // The values are matched to the struct by position. All but the revenue are strings, so
    // swapping two of them would still compile.
    services::AttributionService::Instance().TrackAdRevenue({adSource, revenue, currencyCode, network, unit, placement});
}

void AdjustCtrl::VerifyAndTrackIAPPurchase(const std::string& token, double revenue, const std::string& currencyCode,
                                           const std::string& productId, const std::string& transactionId,
                                           const std::string& purchaseToken,
                                           const std::vector<std::pair<std::string, std::string>>& partnerParameters) {
    auto e = MakeEvent(token);
    e.revenue = std::make_pair(revenue, currencyCode);
    e.transactionId = transactionId;
    e.productId = productId;
    e.purchaseToken = purchaseToken;
    // A pair with an empty key or an empty value is left out; the others keep their order.
    for (const auto& [k, v] : partnerParameters)
        if (!k.empty() && !v.empty()) e.partnerParameters.emplace_back(k, v);
    // The verdict only: never the receipt or the token.
    services::AttributionService::Instance().VerifyAndTrackPlayStorePurchase(
        e, [](const services::AttributionVerificationResult& r) {
            engine::Debug::Log("Verification status: " + r.status);
            engine::Debug::Log("Code: " + std::to_string(r.code));
            engine::Debug::Log("Message: " + r.message);
        });
}

namespace {
// A new world asks for every id again; answers meant for the old one are ignored.
const engine::ResetHook kReset("adjust ids", [] { AdjustCtrl::ResetForTests(); });
}  // namespace
