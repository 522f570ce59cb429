/*
 * Turns downloaded offer templates into live popups and widgets. A popup request goes from the
 * preload call through the cache and the running loads to a creation coroutine, which awaits the
 * template, instantiates it, binds and wires it, and only then caches it. A widget takes a similar
 * path but is neither cached nor shared. The view-host calls at the end wrap these typed tasks
 * into tasks of root objects. Coroutines that touch members after an await first copy the shared
 * alive flag, because the host can be destroyed while they are suspended.
 */
#include "Zantu/ExternalOffers/Scripts/OfferViewInstancing.h"

#include <stdexcept>

#include "Zantu/ExternalOffers/Scripts/Assets/OfferAssetAutoRelease.h"
#include "Zantu/ExternalOffers/Scripts/Core/OffersErrorKeys.h"
#include "Zantu/ExternalOffers/Scripts/Core/OffersLogText.h"
#include "Zantu/ExternalOffers/Scripts/ZantuExternalOffers.h"
#include "engine/Debug.h"
#include "engine/Settle.h"

namespace Zantu::ExternalOffers {

namespace {
std::string Prefixed(const std::string& message) { return std::string(Core::kOffersLogPrefix) + message; }
// Keys, addresses and failure texts come from outside (ids, a catalog, a download): every line and
// error message carries them through the log-text rule.
std::string LogKey(const std::string& text) { return Core::OffersLogText(text); }

// Takes the task by value, so the coroutine holds its own copy while suspended. A null popup, from
// a failed load or a lost parent, becomes a null view, so flow code has one empty case to test.
engine::Task<Flow::OfferViewRef> AsView(engine::Task<OfferViewInstancing::PopupRef> popup) {
    OfferViewInstancing::PopupRef p = co_await popup;
    co_return Flow::OfferViewRef(p ? p->gameObject() : nullptr);
}
engine::Task<Flow::OfferViewRef> AsView(engine::Task<OfferViewInstancing::WidgetRef> widget) {
    OfferViewInstancing::WidgetRef w = co_await widget;
    co_return Flow::OfferViewRef(w ? w->gameObject() : nullptr);
}
}  // namespace

// Called from plain functions, not coroutines, so the exception reaches the caller directly
// instead of being stored in the returned task.
void OfferViewInstancing::RequireAssets() const {
    if (!_assets) throw std::logic_error(kNoAssetsMessage);
}

// Hands the raw template handle to the caller, with no instance and no auto-release component
// attached. The caller therefore has to pair it with ReleaseAsset.
engine::Task<Assets::OfferAssetHandle> OfferViewInstancing::LoadOfferPopupAsync(const std::string& source,
                                                                                 const std::string& eventId) {
    RequireAssets();
    return _assets->LoadPopupAsync(source, eventId);
}

engine::Task<Assets::OfferAssetHandle> OfferViewInstancing::LoadOfferWidgetAsync(const std::string& source,
                                                                                  const std::string& eventId) {
    RequireAssets();
    return _assets->LoadWidgetAsync(source, eventId);
}

engine::Task<int64_t> OfferViewInstancing::GetPopupDownloadSizeAsync(const std::string& source, const std::string& eventId) {
    RequireAssets();
    return _assets->GetPopupDownloadSizeAsync(source, eventId);
}

// Does nothing once the service has been unset, so late releases need no check at the call site.
void OfferViewInstancing::ReleaseAsset(const Assets::OfferAssetHandle& handle) {
    if (_assets) _assets->Release(handle);
}

// An entry stays in the map after its popup is destroyed, so finding the key is not enough: the
// reference must also still be live. For source "shop" and event "spring" the key looked up is
// "shop.spring".
bool OfferViewInstancing::IsOfferPopupReady(const std::string& source, const std::string& eventId) {
    auto it = _popupInstances.find(PopupKey(source, eventId));
    return it != _popupInstances.end() && it->second;
}

// Looks for a live instance first, then for a running load, and starts a new load only when both
// are missing. A caller that gets an existing popup or joins a load has its own parent argument
// ignored.
engine::Task<OfferViewInstancing::PopupRef> OfferViewInstancing::PreloadPopupAsync(const std::string& source,
                                                                                  const std::string& eventId,
                                                                                  engine::GameObject* parent) {
    const std::string key = PopupKey(source, eventId);
    // A dead reference falls through here, so a popup destroyed earlier is created again.
    if (auto it = _popupInstances.find(key); it != _popupInstances.end() && it->second)
        return engine::Task<PopupRef>::FromResult(it->second);
    if (auto it = _popupLoads.find(key); it != _popupLoads.end()) return it->second;
    engine::Task<PopupRef> task = CreatePopupInstanceAsync(key, source, eventId, parent, parent != nullptr);
    // Creation may finish before it returns, for instance when there is no asset service. Its own
    // erase, if reached, has then already run, so storing the finished task would leave an entry
    // that nothing removes, and later preloads would keep getting that old result.
    if (!task.IsCompleted()) _popupLoads.emplace(key, task);
    return task;
}

// Strings are taken by value because the coroutine outlives the caller's references. The parent is
// a tracked reference that turns null when the object is destroyed, which looks the same as no
// parent at all; hadParent tells the two apart.
engine::Task<OfferViewInstancing::PopupRef> OfferViewInstancing::CreatePopupInstanceAsync(
    std::string key, std::string source, std::string eventId, engine::Ref<engine::GameObject> parent, bool hadParent) {
    // The copy keeps the flag itself readable after the host is gone; the destructor sets it to
    // false.
    auto alive = _alive;
    PopupRef result;
    if (!_assets) {
        engine::Debug::LogWarning(Prefixed("No popup for " + LogKey(key) + ": asset downloading is disabled."));
        co_return result;
    }
    // Settle gives the outcome as a value holding either a handle or an error text, so a failed
    // download continues below instead of leaving the coroutine as an exception.
    auto loaded = co_await engine::Settle([&] { return _assets->LoadPopupAsync(source, eventId); });
    // No member may be touched before this test, since the host may have been destroyed during the
    // download.
    if (!*alive) co_return result;
    std::string failure = loaded.Error();
    if (loaded) {
        if (hadParent && !parent) {
            // The parent went while the popup was downloading: nothing to put it under.
            ReleaseAsset(loaded.Value());
        } else {
            try {
                // Null with no exception means the component was missing. InstantiatePopup has
                // reported that itself, so failure stays empty and the block below does not report
                // it twice.
                result = InstantiatePopup(loaded.Value(), parent.Get());
            } catch (const std::exception& e) {
                failure = e.what();
            }
        }
    }
    if (!failure.empty()) {
        engine::Debug::LogWarning(Prefixed("Downloadable popup for " + LogKey(key) + " failed: " + LogKey(failure)));
        _facade.RaiseError(OffersErrorKeys::PopupAssetMissing, "No downloadable popup for " + LogKey(key) + ": " + LogKey(failure));
    }
    // Runs for success and failure alike. Were a failed load left here, later preloads would join
    // it and the offer could not be tried again.
    _popupLoads.erase(key);
    if (!result) co_return result;
    // The offer's ids must be set before the popup can open, because the handlers added by Wire
    // read them from the popup.
    result->Bind(source, eventId);
    // The delay is applied once, at creation, so a cached popup keeps the value that the
    // configuration had then.
    if (_facade.IsManaged() && _facade.Config()) result->SetCloseButtonDelay(_facade.Config()->CloseButtonDelaySeconds);
    Wire(result.Get());
    // Assignment rather than emplace, because the key may still hold the dead reference of a
    // destroyed popup, which emplace would keep.
    _popupInstances[key] = result;
    co_return result;
}

// The handlers capture nothing and look the facade up when the event fires, so a popup that
// outlives the facade finds null and reports nothing.
void OfferViewInstancing::Wire(UI::OfferPopup* popup) {
    popup->Opened.Add(&_facade, [](UI::OfferPopupBase* p) {
        if (auto* facade = ZantuExternalOffers::Instance()) facade->NotifyPopupOpened(p->Source, p->EventId);
    });
    popup->Closed.Add(&_facade, [](UI::OfferPopupBase* p) {
        if (auto* facade = ZantuExternalOffers::Instance()) facade->NotifyPopupClosed(p->Source, p->EventId);
    });
}

// Gives null when the component is missing, after cleaning up and reporting, but throws when no
// object was made, leaving the report to the caller.
UI::OfferPopup* OfferViewInstancing::InstantiatePopup(const Assets::OfferAssetHandle& handle, engine::GameObject* parent) {
    engine::GameObject* instance = engine::Instantiate(handle.Template(), parent);
    if (!instance) throw std::runtime_error("Asset '" + LogKey(handle.Address()) + "' made no object.");
    auto* popup = instance->GetComponent<UI::OfferPopup>();
    if (!popup) {
        const std::string message = "Asset '" + LogKey(handle.Address()) + "' has no OfferPopup component.";
        engine::Debug::LogError(Prefixed(message));
        _facade.RaiseError(OffersErrorKeys::PopupAssetMissing, message);
        engine::Destroy(instance);
        ReleaseAsset(handle);
        return nullptr;
    }
    // Added while the copy is still active, so that it wakes and sees its destruction.
    instance->AddComponent<Assets::OfferAssetAutoRelease>()->Bind(handle);
    // A preloaded popup stays hidden until Open activates it.
    instance->SetActive(false);
    return popup;
}

// Follows the same steps as InstantiatePopup, except that the instance is left active: a widget
// has no separate opening step.
UI::OfferWidget* OfferViewInstancing::InstantiateWidget(const Assets::OfferAssetHandle& handle, engine::GameObject* parent) {
    engine::GameObject* instance = engine::Instantiate(handle.Template(), parent);
    if (!instance) throw std::runtime_error("Asset '" + LogKey(handle.Address()) + "' made no object.");
    auto* widget = instance->GetComponent<UI::OfferWidget>();
    if (!widget) {
        const std::string message = "Asset '" + LogKey(handle.Address()) + "' has no OfferWidget component.";
        engine::Debug::LogError(Prefixed(message));
        _facade.RaiseError(OffersErrorKeys::WidgetAssetMissing, message);
        engine::Destroy(instance);
        ReleaseAsset(handle);
        return nullptr;
    }
    instance->AddComponent<Assets::OfferAssetAutoRelease>()->Bind(handle);
    return widget;
}

// Waits for the shared preload and then opens the result. Opening a popup that is already open
// changes only its reward rows, if rewards are given.
engine::Task<OfferViewInstancing::PopupRef> OfferViewInstancing::OpenPopupAsync(std::string source, std::string eventId,
                                                                               engine::Ref<engine::GameObject> parent,
                                                                               Rewards rewards) {
    auto alive = _alive;
    PopupRef popup = co_await PreloadPopupAsync(source, eventId, parent.Get());
    if (!*alive || !popup) co_return PopupRef();
    // No value leaves the rows of a reused popup as they were, whereas an empty list goes through
    // SetRewards and removes them.
    if (rewards) popup->SetRewards(rewards);
    popup->Open();
    co_return popup;
}

// Every call loads and instantiates anew, so two calls for one offer give two separate widgets.
engine::Task<OfferViewInstancing::WidgetRef> OfferViewInstancing::SpawnWidgetAsync(std::string source, std::string eventId,
                                                                                  engine::Ref<engine::GameObject> parent) {
    auto alive = _alive;
    WidgetRef result;
    if (!_assets) co_return result;
    // Must be read before the await, while a null reference can still only mean that no parent was
    // asked for.
    const bool hadParent = static_cast<bool>(parent);
    const std::string key = PopupKey(source, eventId);
    auto loaded = co_await engine::Settle([&] { return _assets->LoadWidgetAsync(source, eventId); });
    if (!*alive) co_return result;
    std::string failure = loaded.Error();
    if (loaded) {
        try {
            if (hadParent && !parent)
                ReleaseAsset(loaded.Value());
            else
                result = InstantiateWidget(loaded.Value(), parent.Get());
        } catch (const std::exception& e) {
            failure = e.what();
        }
    }
    // Checked a second time because InstantiateWidget can raise an error through the facade, and a
    // listener may destroy this host before control returns here.
    if (!*alive) co_return result;
    if (!failure.empty()) {
        engine::Debug::LogWarning(Prefixed("No downloadable widget for " + LogKey(key) + ": " + LogKey(failure)));
        _facade.RaiseError(OffersErrorKeys::WidgetAssetMissing, "No downloadable widget for " + LogKey(key) + ": " + LogKey(failure));
        co_return WidgetRef();
    }
    if (result) result->Bind(source, eventId);
    co_return result;
}

// Takes the ids from the popup itself, so the click is reported for the offer it was bound to.
void OfferViewInstancing::NotifyPopupCtaClicked(const engine::Ref<UI::OfferPopup>& popup) {
    UI::OfferPopup* live = popup.Get();
    if (!live) return;
    _facade.NotifyPopupCtaClicked(live->Source, live->EventId);
}

engine::Task<Flow::OfferViewRef> OfferViewInstancing::PreloadOfferPopupAsync(const std::string& source,
                                                                             const std::string& eventId,
                                                                             Flow::OfferViewRef parent) {
    return AsView(PreloadPopupAsync(source, eventId, parent.Get()));
}

// The result arrives once the popup has begun to open, which can be before its fade has finished.
engine::Task<Flow::OfferViewRef> OfferViewInstancing::OpenOfferPopupAsync(const std::string& source,
                                                                          const std::string& eventId,
                                                                          Flow::OfferViewRef parent,
                                                                          Flow::OfferRewardRows rewards) {
    return AsView(OpenPopupAsync(source, eventId, parent, std::move(rewards)));
}

engine::Task<Flow::OfferViewRef> OfferViewInstancing::SpawnOfferWidgetAsync(const std::string& source,
                                                                            const std::string& eventId,
                                                                            Flow::OfferViewRef parent) {
    return AsView(SpawnWidgetAsync(source, eventId, parent));
}

}  // namespace Zantu::ExternalOffers
