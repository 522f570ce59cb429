/*
 * Answers popup and widget requests with tasks that complete some frames later through
 * services::DeliverLater, holding a new scene object or, on failure, an empty reference. Opening a
 * popup goes through the preload path, which keeps finished popups in popups_ and running
 * downloads in loads_ under the same "source.eventId" key; widgets have no such cache. The
 * delivery callbacks hold a pointer to the host, so it must outlive the deliveries still pending.
 */
#pragma once
// A view host for the offers tests: popups and widgets are plain scene objects made after a
// scripted number of frames; a download can be made to fail; opened popups are recorded.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Zantu/ExternalOffers/Scripts/Flow/IOfferViewHost.h"
#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "services/Delivery.h"

namespace offerstest {

using Zantu::ExternalOffers::Flow::OfferRewardRows;
using Zantu::ExternalOffers::Flow::OfferViewRef;

class ScriptedViewHost : public Zantu::ExternalOffers::Flow::IOfferViewHost {
public:
    int popupFrames = 2;   // frames a popup download takes
    int widgetFrames = 2;  // frames a widget download takes
    std::map<std::string, int> widgetFramesByKey;  // "source.eventId" -> frames, instead of widgetFrames
    std::set<std::string> failingPopups;   // "source.eventId"
    std::set<std::string> failingWidgets;
    std::vector<std::string> opened;       // keys of opened popups, in order
    std::vector<OfferRewardRows> openedRows;
    // Downloads started, failures included: two preloads of one key before the first lands count
    // 1, while two widget spawns of one key count 2 below.
    int popupDownloads = 0;
    int widgetDownloads = 0;
    // Widgets made as interface rectangles placed off-centre, at this scale (none: plain objects).
    std::optional<engine::Vector3> rectWidgetScale;
    // Called as the views would report an opening (the facade's HandlePopupOpened path).
    std::function<void(const std::string& source, const std::string& eventId)> onOpened;

    bool IsOfferPopupReady(const std::string& source, const std::string& eventId) override {
        // A stored reference that tests false counts as not ready, so a later preload downloads
        // that popup again.
        auto it = popups_.find(Key(source, eventId));
        return it != popups_.end() && it->second;
    }

    engine::Task<OfferViewRef> PreloadOfferPopupAsync(const std::string& source, const std::string& eventId,
                                                      OfferViewRef parent) override {
        const std::string key = Key(source, eventId);
        if (IsOfferPopupReady(source, eventId)) return engine::Task<OfferViewRef>::FromResult(popups_[key]);
        // A second request joins the running download; its own parent is ignored, and the popup
        // goes under the first caller's.
        if (auto it = loads_.find(key); it != loads_.end()) return it->second;
        ++popupDownloads;
        engine::TaskCompletionSource<OfferViewRef> src;
        loads_[key] = src.GetTask();
        services::DeliverLater(popupFrames, [this, src, key, parent]() mutable {
            // Dropped on success and failure alike, so a failed download is not handed to later
            // callers and the next preload tries anew.
            loads_.erase(key);
            // Failure is decided on delivery, so a key added to or taken from the set while the
            // download runs still counts.
            if (failingPopups.count(key) || !parent) {
                src.TrySetResult(OfferViewRef());
                return;
            }
            engine::GameObject* go = engine::GameObject::Create("Popup " + key, parent.Get());
            go->SetActive(false);
            // Stored before the task completes, so code resumed by the result already finds the
            // popup ready.
            popups_[key] = go;
            src.TrySetResult(OfferViewRef(go));
        });
        return src.GetTask();
    }

    engine::Task<OfferViewRef> OpenOfferPopupAsync(const std::string& source, const std::string& eventId,
                                                   OfferViewRef parent, OfferRewardRows rows) override {
        OfferViewRef popup = co_await PreloadOfferPopupAsync(source, eventId, parent);
        if (!popup) co_return OfferViewRef();
        popup->SetActive(true);
        opened.push_back(Key(source, eventId));
        openedRows.push_back(rows);
        if (onOpened) onOpened(source, eventId);
        co_return popup;
    }

    engine::Task<OfferViewRef> SpawnOfferWidgetAsync(const std::string& source, const std::string& eventId,
                                                     OfferViewRef parent) override {
        ++widgetDownloads;
        const std::string key = Key(source, eventId);
        engine::TaskCompletionSource<OfferViewRef> src;
        auto frames = widgetFramesByKey.find(key);
        // An entry for the key replaces widgetFrames: with "a.1" mapped to 5, that widget lands
        // after 5 frames and one without an entry after the default 2, so widgets can finish in
        // another order than they were requested.
        services::DeliverLater(frames == widgetFramesByKey.end() ? widgetFrames : frames->second,
                               [this, src, key, parent]() mutable {
            if (failingWidgets.count(key) || !parent) {
                src.TrySetResult(OfferViewRef());
                return;
            }
            engine::GameObject* widget = engine::GameObject::Create("Widget " + key, parent.Get());
            if (rectWidgetScale) {
                auto* rect = widget->AddComponent<engine::RectTransform>();
                rect->SetAnchors({0, 0}, {1, 1});
                rect->SetPivot({0, 1});
                rect->SetAnchoredPosition({30, 40});
                rect->SetLocalScale(*rectWidgetScale);
            }
            src.TrySetResult(OfferViewRef(widget));
        });
        return src.GetTask();
    }

    static std::string Key(const std::string& s, const std::string& e) { return s + "." + e; }

private:
    std::map<std::string, OfferViewRef> popups_;
    std::map<std::string, engine::Task<OfferViewRef>> loads_;
};

}  // namespace offerstest
