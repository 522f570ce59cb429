/*
 * Runs the offers facade: one shared instance that builds its parts from init parameters and
 * remote config, then passes calls down and events up. Initialize checks the input and starts a
 * coroutine that builds the pipeline, yields once and initializes the backend core. With a remote
 * config a managed flow handles events, rewards and views; without one the facade is in manual
 * mode and the host gets the raw events. Parts that call back hold the facade weakly, since it
 * owns them. Host handlers run behind guards, so their exceptions reach the log and not the
 * facade's own steps.
 */
#include "Zantu/ExternalOffers/Scripts/ZantuExternalOffers.h"

#include <cctype>
#include <coroutine>
#include <exception>
#include <stdexcept>
#include <typeinfo>

#include "Zantu/ExternalOffers/Scripts/Configs/FirebaseRemoteConfigProvider.h"
#include "Zantu/ExternalOffers/Scripts/Configs/OffersConfigParser.h"
#include "Zantu/ExternalOffers/Scripts/Assets/GitHubAssetSource.h"
#include "Zantu/ExternalOffers/Scripts/Assets/LocalAssetSource.h"
#include "Zantu/ExternalOffers/Scripts/Assets/OfferAssetAutoRelease.h"
#include "Zantu/ExternalOffers/Scripts/Assets/R2AssetSource.h"
#include "Zantu/ExternalOffers/Scripts/UI/OfferViewRouting.h"
#include "engine/Transform.h"
#include "Zantu/ExternalOffers/Scripts/Services/ExternalOffersTransport.h"
#include "engine/Debug.h"
#include "engine/MainThreadQueue.h"
#include "engine/Runtime.h"
#include "engine/Settle.h"

namespace Zantu::ExternalOffers {

namespace {

// A shared pointer, so that a coroutine still running can keep the facade alive after the reset
// hook has emptied the slot.
std::shared_ptr<ZantuExternalOffers>& InstanceSlot() {
    static std::shared_ptr<ZantuExternalOffers> instance;
    return instance;
}

std::string Prefixed(const std::string& message) { return std::string(ZantuExternalOffers::LogPrefix) + message; }

// The failure as the log shows it: its kind and message (a task's fault keeps its own full text).
std::string FullText(const std::exception& e) {
    if (auto* fault = dynamic_cast<const engine::TaskFaultedError*>(&e)) return fault->fullText;
    return std::string(typeid(e).name()) + ": " + e.what();
}

// Resumes the routine at the next drain of the main-thread queue, that is one frame later.
struct YieldToMainLoop {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        // Posting instead of resuming here lets the current caller finish before the routine goes
        // on.
        engine::MainThreadQueue::Post([h] { h.resume(); });
    }
    void await_resume() const noexcept {}
};

}  // namespace

ZantuExternalOffers* ZantuExternalOffers::Instance() { return InstanceSlot().get(); }

// Bad parameters throw straight to the caller, before the slot is touched. Standard exceptions
// during the later setup are reported through ErrorOccurred instead.
ZantuExternalOffers* ZantuExternalOffers::Initialize(const ExternalOffersInitParams* initParams) {
    if (!initParams) throw std::invalid_argument("initParams");
    if (initParams->Adid.empty()) throw std::invalid_argument("Adid must not be empty.");
    auto& slot = InstanceSlot();
    if (!slot) {
        // Later calls reuse this instance, so its event subscribers stay, while the pipeline is
        // built again from the new parameters.
        slot = std::make_shared<ZantuExternalOffers>();
        engine::Runtime::AddResetHook("zantu external offers", [] { InstanceSlot().reset(); });
    }
    // The slot must be filled first: the routing finds the facade through Instance(), and a
    // waiting OfferWidgetRoot registers as soon as that is not null.
    InstallViewRouting();
    StartInitialization(slot, *initParams);
    return slot.get();
}

// Both parameters are taken by value because the coroutine outlives the call: self keeps the
// facade alive across the awaits, and params stays valid for the later backend call.
engine::Task<> ZantuExternalOffers::StartInitialization(std::shared_ptr<ZantuExternalOffers> self,
                                                        ExternalOffersInitParams params) {
    // Set before the pipeline is built, so that errors during the build already carry the log
    // prefix.
    Core::ExternalOffersCore::ErrorLogger() = [](const std::string& line) { engine::Debug::LogError(Prefixed(line)); };
    Assets::AddressableAssetService::ErrorLogger() = [](const std::string& line) { engine::Debug::LogError(Prefixed(line)); };

    bool built = false;
    std::string setupMessage, setupText;
    try {
        built = self->BuildPipeline(params);
    } catch (const std::exception& e) {
        // Kept for use after the handler, since C++ does not allow co_await inside a catch block.
        setupMessage = e.what();
        setupText = FullText(e);
    }
    // The text doubles as the failure flag: for an ordinary exception it holds at least the type
    // name and a colon, even if the message is empty.
    if (!setupText.empty()) {
        engine::Debug::LogError(Prefixed("Initialization setup failed: " + setupText));
        // Yielding first gives a host that subscribes right after Initialize returns the chance to
        // receive this error.
        co_await YieldToMainLoop{};
        self->RaiseError(OffersErrorKeys::InitializationFailed, "Initialization setup failed: " + setupMessage);
        co_return;
    }
    // A deliberate stop, not a failure: neither Initialized nor ErrorOccurred is raised.
    if (!built) co_return;

    co_await YieldToMainLoop{};

    // A local copy, because another Initialize can replace core_ while this one waits; the call
    // then still finishes on the core it started with.
    auto core = self->core_;
    // Settle turns a failed task into a result to test, so failure is handled without a try block
    // around the await.
    auto initialized = co_await engine::Settle([&] { return core->InitializeAsync(params.Adid); });
    if (!initialized) {
        engine::Debug::LogError(Prefixed("Initialization failed: " + initialized.ErrorText()));
        self->RaiseError(OffersErrorKeys::InitializationFailed, "Initialization failed: " + initialized.Error());
        co_return;
    }
    self->SafeInvoke(self->Initialized);
}

// ---- pipeline ----

std::optional<Configs::OffersRemoteConfig> ZantuExternalOffers::LoadRemoteConfig(const ExternalOffersInitParams& params) const {
    // A provider from the host takes precedence over Firebase.
    std::shared_ptr<IRemoteConfigProvider> provider = params.RemoteConfigProvider;
    if (!provider) provider = std::make_shared<Configs::FirebaseRemoteConfigProvider>();
    auto config = Configs::OffersConfigParser::Parse(
        provider.get(), [](const std::string& message) { engine::Debug::LogWarning(Prefixed(message)); });
    if (!config)
        engine::Debug::LogWarning(Prefixed(
            "Offers remote configs unavailable \xE2\x80\x94 running in manual mode (CtaLinks/AssetSource from init "
            "params, popups via the low-level API)."));
    return config;
}

// Returns true once the core is built and wired, and false when the remote config says not to
// start. The order matters: the config decides whether there is a managed flow, and the flow tells
// how many sources are enabled. A missing config does not stop the build; it leads to manual mode.
bool ZantuExternalOffers::BuildPipeline(const ExternalOffersInitParams& params) {
    config_ = LoadRemoteConfig(params);
    // The flow gets a weak pointer because the facade owns it. weak_from_this works only on an
    // object held by a shared pointer, as Initialize creates it.
    managedFlow_ = config_ ? std::make_shared<Flow::ManagedOffersFlow>(weak_from_this(), *config_) : nullptr;
    if (managedFlow_) {
        // managedFlow_ is already set at this point, so host calls to the flow still pass
        // RequireManagedFlow although this build creates no core.
        if (!config_->IsEnabled) {
            engine::Debug::Log(Prefixed("External Offers disabled by remote config (is_enabled=false)."));
            return false;
        }
        // Stops only when the pattern lists sources and the session has none of them, for example
        // two listed and a count of 0. An empty pattern goes on.
        if (!config_->OffersPattern.empty() && managedFlow_->SessionSourceCount() == 0) {
            engine::Debug::LogWarning(Prefixed(
                "Offers pattern has sources but none are enabled \xE2\x80\x94 skipping initialization, no backend "
                "request sent."));
            return false;
        }
    }
    BuildAssetService(params);

    auto transport = std::make_shared<Services::ExternalOffersTransport>(params.AppId);
    core_ = std::make_shared<Core::ExternalOffersCore>(transport);
    // Links, attribution, install date and callbacks are all in place before InitializeAsync,
    // which runs only after this method has returned and the coroutine has yielded.
    core_->RegisterLinkParameters(BuildLinkParameters(params));
    core_->SetUrlOpener(params.UrlOpener);
    core_->SetCtaLinks(BuildCtaLinks(params));
    core_->SetAttribution(BuildAttribution(params));
    core_->SetInstallDate(params.InstallDate);
    // The core stores these callbacks and the facade owns the core, so a strong capture would form
    // a cycle that keeps both alive. Locking also holds the facade for the length of a callback.
    std::weak_ptr<ZantuExternalOffers> weak = weak_from_this();
    core_->SetErrorReporter([weak](const std::string& key, const std::string& message) {
        if (auto self = weak.lock()) self->RaiseError(key, message);
    });
    core_->SetAssetTokenSetter([weak](const std::string& token) {
        auto self = weak.lock();
        if (!self) return;
        // The token is remembered even when there is no asset service to receive it.
        self->assetToken_ = token;
        if (self->assets_) self->assets_->SetToken(token);
    });
    core_->OnActiveEventsChanged.Add(this, [weak](const std::vector<ActiveEventData>& events) {
        auto self = weak.lock();
        if (!self) return;
        // The flow takes the new list before host handlers run, so a handler that calls back into
        // the facade meets the updated flow.
        if (self->managedFlow_) self->managedFlow_->HandleActiveEvents(events);
        self->SafeInvoke(self->ActiveEventsFetched, events);
    });
    core_->OnRewardsEligible.Add(this, [weak](const std::vector<EligibleReward>& rewards) {
        if (auto self = weak.lock()) self->DispatchRewards(rewards);
    });
    return true;
}

// Collects the values for link parameters. The keys adid, platform and app_token are present even
// when the app token is empty; the others are left out when empty, so a missing value and an empty
// one look the same.
Core::LinkParameters ZantuExternalOffers::BuildLinkParameters(const ExternalOffersInitParams& params) {
    Core::LinkParameters p;
    p["adid"] = params.Adid;
    p["platform"] = std::string("android");
    p["app_token"] = params.AppToken;
    if (params.AppId && !params.AppId->empty()) p["app_id"] = *params.AppId;
    if (!params.InstallCountry.empty()) p["install_country"] = params.InstallCountry;
    if (!params.NetworkName.empty()) p["network_name"] = params.NetworkName;
    if (!params.Campaign.empty()) p["campaign"] = params.Campaign;
    if (!params.AdvertisingId.empty()) p["gaid"] = params.AdvertisingId;
    return p;
}

// Joins the links from remote config and init parameters, with the parameters winning key by key:
// config {a: 1, b: 2} and parameters {b: 3} give {a: 1, b: 3}. Without a config, an empty
// parameter map counts as none.
std::optional<Configs::StringMap> ZantuExternalOffers::BuildCtaLinks(const ExternalOffersInitParams& params) const {
    std::optional<Configs::StringMap> links = config_ ? config_->BuildCtaLinks() : std::nullopt;
    if (!params.CtaLinks || params.CtaLinks->empty()) return links;
    if (!links) return params.CtaLinks;
    for (const auto& [key, link] : *params.CtaLinks) (*links)[key] = link;
    return links;
}

// Gives no value instead of an empty record when HasAny finds nothing to report.
std::optional<Core::AttributionInfo> ZantuExternalOffers::BuildAttribution(const ExternalOffersInitParams& params) {
    Core::AttributionInfo info{params.InstallCountry, params.NetworkName, params.Campaign};
    if (!info.HasAny()) return std::nullopt;
    return info;
}

// Sends rewards down one of two paths: manual mode raises UserRewarded with the raw rewards,
// managed mode raises OfferRewardsReceived with grants built from them. A host must listen to the
// event for its mode, as the two are not raised together.
void ZantuExternalOffers::DispatchRewards(const std::vector<EligibleReward>& rewards) {
    if (rewards.empty()) return;
    if (!managedFlow_) {
        SafeInvoke(UserRewarded, rewards);
        return;
    }
    const auto flow = managedFlow_;  // kept while the grants are built and handed over
    const std::vector<OfferRewardGrant> grants = flow->BuildRewardGrants(rewards);
    // The flow may build no grant from the rewards; handlers are then not called with an empty
    // list.
    if (!grants.empty()) SafeInvoke(OfferRewardsReceived, grants);
}

// ---- host operations ----

bool ZantuExternalOffers::RequireManagedFlow(const std::string& methodName) {
    // Guards the host calls that need the flow. In manual mode they become a warning naming the
    // method, not an exception.
    if (managedFlow_) return true;
    engine::Debug::LogWarning(Prefixed(methodName +
                                       " needs the offers remote configs, which weren't loaded (manual mode) \xE2\x80\x94 "
                                       "call ignored."));
    return false;
}

void ZantuExternalOffers::SetPopupsRoot(Flow::OfferViewRef root) {
    if (RequireManagedFlow("SetPopupsRoot")) managedFlow_->SetPopupsRoot(root);
}
void ZantuExternalOffers::SetWidgetsRoot(Flow::OfferViewRef root) {
    if (RequireManagedFlow("SetWidgetsRoot")) managedFlow_->SetWidgetsRoot(root);
}
void ZantuExternalOffers::ClearWidgetsRoot(Flow::OfferViewRef root) {
    // Silent without a flow, unlike SetWidgetsRoot: the routing installs this call in manual mode
    // too, and a widget root being destroyed would otherwise log a warning.
    if (managedFlow_) managedFlow_->ClearWidgetsRoot(root);
}
void ZantuExternalOffers::SetData(const std::string& key, const Configs::JsonValue* value) {
    if (RequireManagedFlow("SetData")) managedFlow_->SetData(key, value);
}
bool ZantuExternalOffers::TryShowOfferPopup(const Flow::OfferData* data, const std::vector<std::string>* conditions) {
    // False therefore means either that there is no flow or that the flow did not show the popup.
    if (!RequireManagedFlow("TryShowOfferPopup")) return false;
    return managedFlow_->TryShowOfferPopup(data, conditions);
}
void ZantuExternalOffers::SetRewardIconResolver(Flow::ManagedOffersFlow::RewardIconResolver resolver) {
    if (RequireManagedFlow("SetRewardIconResolver")) managedFlow_->SetRewardIconResolver(std::move(resolver));
}

// Claims the ids behind a grant in one batch. The host calls this after handing out the reward; a
// null grant does nothing.
void ZantuExternalOffers::ConfirmRewardGranted(const OfferRewardGrant* grant) {
    if (grant) ClaimRewards(&grant->ClaimIds());
}

void ZantuExternalOffers::ClaimReward(const std::string& rewardId) {
    if (!rewardId.empty()) NotifyClaimed({rewardId});
}

void ZantuExternalOffers::ClaimRewards(const std::vector<std::string>* rewardIds) {
    if (!rewardIds || rewardIds->empty()) return;
    std::vector<std::string> ids;
    // Empty ids are dropped and order and duplicates are kept: {"a", "", "a"} is sent as {"a",
    // "a"}.
    for (const auto& id : *rewardIds)
        if (!id.empty()) ids.push_back(id);
    if (!ids.empty()) NotifyClaimed(std::move(ids));
}

void ZantuExternalOffers::NotifyClaimed(std::vector<std::string> ids) {
    // This case is only logged; ErrorOccurred is not raised.
    if (!core_) {
        engine::Debug::LogError(Prefixed("ClaimReward failed: std::logic_error: there is no backend core "
                                         "(initialization did not build one)."));
        return;
    }
    core_->NotifyRewardClaimedAsync(std::move(ids));  // reports "reward_claim_failed" itself
}

// Without a core this is a finished task, so callers can await it in any state.
engine::Task<> ZantuExternalOffers::RefreshAsync() {
    if (!core_) return engine::Task<>::FromResult({});
    try {
        return core_->RefreshAsync();
    } catch (const std::exception& e) {
        // A throw before the core returns its task becomes a failed task carrying only the
        // message, so callers handle failure in one place.
        return engine::Task<>::FromException(e.what());
    }
}

// Opens the link alone: unlike NotifyPopupCtaClicked it raises no event and does not tell the
// managed flow.
void ZantuExternalOffers::OpenEventLink(const std::string& source, const std::string& eventId) {
    if (core_) core_->OpenEventLink(source, eventId);
}

// ---- views ----

Flow::IOfferViewHost& ZantuExternalOffers::ViewHost() {
    // A host set in viewHost_ takes precedence over the facade's own instancing.
    if (viewHost_) return *viewHost_;
    return Views();
}

// Created on first use and owned here, so the reference to the facade passed to it stays valid for
// its lifetime.
OfferViewInstancing& ZantuExternalOffers::Views() {
    if (!views_) views_ = std::make_unique<OfferViewInstancing>(*this);
    return *views_;
}

// This and the following asset and view calls go to Views() even when viewHost_ is set.
engine::Task<Assets::OfferAssetHandle> ZantuExternalOffers::LoadOfferPopupAsync(const std::string& source,
                                                                                const std::string& eventId) {
    return Views().LoadOfferPopupAsync(source, eventId);
}
engine::Task<Assets::OfferAssetHandle> ZantuExternalOffers::LoadOfferWidgetAsync(const std::string& source,
                                                                                 const std::string& eventId) {
    return Views().LoadOfferWidgetAsync(source, eventId);
}
engine::Task<int64_t> ZantuExternalOffers::GetPopupDownloadSizeAsync(const std::string& source, const std::string& eventId) {
    return Views().GetPopupDownloadSizeAsync(source, eventId);
}
void ZantuExternalOffers::ReleaseAsset(const Assets::OfferAssetHandle& handle) { Views().ReleaseAsset(handle); }
bool ZantuExternalOffers::IsOfferPopupReady(const std::string& source, const std::string& eventId) {
    return Views().IsOfferPopupReady(source, eventId);
}
engine::Task<OfferViewInstancing::PopupRef> ZantuExternalOffers::PreloadOfferPopupAsync(const std::string& source,
                                                                                       const std::string& eventId,
                                                                                       engine::GameObject* parent) {
    return Views().PreloadPopupAsync(source, eventId, parent);
}
engine::Task<OfferViewInstancing::PopupRef> ZantuExternalOffers::OpenOfferPopupAsync(const std::string& source,
                                                                                    const std::string& eventId,
                                                                                    engine::GameObject* parent,
                                                                                    OfferViewInstancing::Rewards rewards) {
    return Views().OpenPopupAsync(source, eventId, parent, std::move(rewards));
}
engine::Task<OfferViewInstancing::WidgetRef> ZantuExternalOffers::SpawnOfferWidgetAsync(const std::string& source,
                                                                                       const std::string& eventId,
                                                                                       engine::GameObject* parent) {
    return Views().SpawnWidgetAsync(source, eventId, parent);
}
// Takes the popup itself and leaves it to the instancing; the overload with source and event id is
// the one that raises the event and opens the link.
void ZantuExternalOffers::NotifyPopupCtaClicked(const engine::Ref<UI::OfferPopup>& popup) {
    Views().NotifyPopupCtaClicked(popup);
}

// The views find the facade through their routing, and instances hand their templates back here.
void ZantuExternalOffers::InstallViewRouting() {
    // The handlers look up Instance() on each call and capture nothing, so they do nothing after a
    // reset, and installing them again on a repeated Initialize simply replaces them.
    auto& routing = UI::OfferViewRouting::Current();
    routing.facadeExists = [] { return Instance() != nullptr; };
    routing.popupCtaClicked = [](UI::OfferPopup* popup) {
        if (auto* f = Instance()) f->NotifyPopupCtaClicked(popup);
    };
    routing.widgetClicked = [](const std::string& source, const std::string& eventId) {
        if (auto* f = Instance()) f->NotifyWidgetClicked(source, eventId);
    };
    routing.setWidgetsRoot = [](engine::Transform* root) {
        // A null transform becomes a null object reference, so the pointer is not followed.
        if (auto* f = Instance()) f->SetWidgetsRoot(Flow::OfferViewRef(root ? root->gameObject() : nullptr));
    };
    routing.clearWidgetsRoot = [](engine::Transform* root) {
        if (auto* f = Instance()) f->ClearWidgetsRoot(Flow::OfferViewRef(root ? root->gameObject() : nullptr));
    };
    Assets::OfferAssetAutoRelease::SetReleaser([](const Assets::OfferAssetHandle& handle) {
        if (auto* f = Instance()) f->ReleaseAsset(handle);
    });
}

// ---- asset service ----

std::optional<Configs::StringMap> ZantuExternalOffers::MergeOverrides(const std::optional<Configs::StringMap>& configured,
                                                                      const std::optional<Configs::StringMap>& fromParams) {
    // An absent or empty side yields the other unchanged. When both have entries, the parameters
    // win: configured {a: x, b: y} with {b: z} gives {a: x, b: z}.
    if (!configured || configured->empty()) return fromParams;
    if (!fromParams || fromParams->empty()) return configured;
    Configs::StringMap merged = *configured;
    for (const auto& [key, value] : *fromParams) merged[key] = value;
    return merged;
}

// Picks the asset source named by the config. Null means that assets are off; a backend lacking
// its required settings gets the local source instead, so the asset service is still built.
std::shared_ptr<Assets::IRemoteAssetSource> ZantuExternalOffers::BuildAssetSourceFromConfig(
    const std::optional<Configs::OffersAssetsSettings>& settings) {
    if (!settings || !settings->UseAddressables) return nullptr;
    std::string backend = settings->Backend.value_or("");
    const size_t b = backend.find_first_not_of(" \t\r\n"), e = backend.find_last_not_of(" \t\r\n");
    // Trimmed and then lowercased, " R2 " matches "r2". A value of only whitespace has no first
    // character to find and becomes empty.
    backend = b == std::string::npos ? std::string() : backend.substr(b, e - b + 1);
    // The cast is needed because tolower is undefined for negative char values.
    for (auto& c : backend) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto value = [](const std::optional<std::string>& v) { return v.value_or(""); };
    if (backend == "cloudflare" || backend == "cloudflare_r2" || backend == "r2") {
        if (value(settings->R2BaseUrl).empty()) return std::make_shared<Assets::LocalAssetSource>();
        return std::make_shared<Assets::R2AssetSource>(value(settings->R2BaseUrl), value(settings->R2BasePath),
                                                       value(settings->R2CatalogFile));
    }
    // An empty or unknown backend name also ends up here, so GitHub is the default and needs both
    // owner and repository.
    if (value(settings->GitHubOwner).empty() || value(settings->GitHubRepo).empty())
        return std::make_shared<Assets::LocalAssetSource>();
    return std::make_shared<Assets::GitHubAssetSource>(value(settings->GitHubOwner), value(settings->GitHubRepo),
                                                       value(settings->GitHubBranch), value(settings->GitHubBasePath),
                                                       value(settings->GitHubCatalogFile), value(settings->GitHubToken));
}

void ZantuExternalOffers::BuildAssetService(const ExternalOffersInitParams& params) {
    const std::optional<Configs::OffersAssetsSettings> settings = config_ ? config_->Assets : std::nullopt;
    std::shared_ptr<Assets::IRemoteAssetSource> source = params.AssetSource;
    // The config is consulted only when the host gave no source, so a host source works even with
    // UseAddressables off.
    if (!source) source = BuildAssetSourceFromConfig(settings);
    // The previous service is dropped first, so a build without a source leaves none behind.
    assets_.reset();
    if (source) {
        const auto popups = MergeOverrides(settings ? settings->PopupAddresses : std::nullopt, params.PopupAddressOverrides);
        const auto widgets = MergeOverrides(settings ? settings->WidgetAddresses : std::nullopt, params.WidgetAddressOverrides);
        // A null pointer stands for no address map of that kind.
        auto resolver = std::make_shared<Assets::OfferAddressResolver>(popups ? &*popups : nullptr, widgets ? &*widgets : nullptr);
        assets_ = std::make_shared<Assets::AddressableAssetService>(source, resolver);
        std::weak_ptr<ZantuExternalOffers> weak = weak_from_this();
        assets_->ErrorReporter = [weak](const std::string& key, const std::string& message) {
            if (auto self = weak.lock()) self->RaiseError(key, message);
        };
    }
    assetsEnabled_ = assets_ != nullptr;
    // Passed on even when null, so the views do not keep using the service of an earlier build.
    Views().SetAssets(assets_);
}

// The flow is told before the host, so its popup state is current when handlers run.
void ZantuExternalOffers::NotifyPopupOpened(const std::string& source, const std::string& eventId) {
    if (managedFlow_) managedFlow_->HandlePopupOpened(source);
    SafeInvoke(OfferPopupOpened, source, eventId);
}

void ZantuExternalOffers::NotifyPopupClosed(const std::string& source, const std::string& eventId) {
    // No source is passed: the flow is told only that a popup has closed.
    if (managedFlow_) managedFlow_->HandlePopupClosed();
    SafeInvoke(OfferPopupClosed, source, eventId);
}

// The host event comes first, then the flow, then the link. SafeInvoke catches what handlers
// throw, so a failing handler does not stop the link from opening; without a core nothing is
// opened.
void ZantuExternalOffers::NotifyPopupCtaClicked(const std::string& source, const std::string& eventId) {
    SafeInvoke(OfferPopupCtaClicked, source, eventId);
    if (managedFlow_) managedFlow_->HandleCtaClicked(source);
    if (core_) core_->OpenEventLink(source, eventId);
}

// No link is opened here. What follows a tap is up to the flow, and in manual mode to the host's
// handlers.
void ZantuExternalOffers::NotifyWidgetClicked(const std::string& source, const std::string& eventId) {
    SafeInvoke(OfferWidgetClicked, source, eventId);
    if (managedFlow_) managedFlow_->HandleWidgetClicked(source, eventId);
}

// ---- errors and guarded raising ----

void ZantuExternalOffers::RaiseError(const std::string& key, const std::string& message) {
    // Logged before the handlers run, so the error is recorded even when nobody listens.
    engine::Debug::LogError(Prefixed("[" + key + "] " + message));
    // Walks a snapshot instead of the live list, so a handler that subscribes or unsubscribes does
    // not disturb the loop.
    auto list = ErrorOccurred.Snapshot();
    if (!list) return;
    for (const auto& entry : *list) {
        try {
            entry.fn(key, message);
        } catch (const std::exception& e) {
            // Only logged, not raised: calling RaiseError here would run the same failing handler
            // again.
            engine::Debug::LogError(Prefixed("ErrorOccurred handler threw: " + FullText(e)));
            return;
        } catch (...) {
            engine::Debug::LogError(Prefixed("ErrorOccurred handler threw: unknown exception"));
            return;
        }
    }
}

// Calls the handlers in order and stops at the first that throws: with A, B and C, a throw in B is
// logged and C is not called. The caller carries on either way. The template is defined in this
// source file, so other files cannot instantiate it for new event types.
template <class... Args, class... Values>
void ZantuExternalOffers::SafeInvoke(const OffersEvent<Args...>& event, const Values&... values) {
    auto list = event.Snapshot();
    if (!list) return;
    for (const auto& entry : *list) {
        try {
            entry.fn(values...);
        } catch (const std::exception& e) {
            engine::Debug::LogError(Prefixed("Event handler threw: " + FullText(e)));
            return;
        } catch (...) {
            engine::Debug::LogError(Prefixed("Event handler threw: unknown exception"));
            return;
        }
    }
}

}  // namespace Zantu::ExternalOffers
