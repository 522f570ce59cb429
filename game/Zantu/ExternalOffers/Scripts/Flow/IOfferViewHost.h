#pragma once
// IOfferViewHost: what the managed offers flow asks of the views.  The facade serves it: without
// downloadable assets no popup is ever ready, a preload or an opening gives no view (after the
// warning "No popup for <source>.<eventId>: asset downloading is disabled.") and a widget spawn
// gives no view, silently.  With assets, the host downloads, instantiates, binds and opens offer
// popups and widgets; tests give the flow a scripted host.
//
//   auto popup = co_await host.PreloadOfferPopupAsync("s1", "e1", popupsRoot);
//   if (!host.IsViewAlive(popup)) ...                 // could not be made, or destroyed since
//
// Views and parents are scene objects held by reference: a destroyed parent or view reads null.
// Every operation runs on the main thread; the tasks resume there.  Failures (a missing asset, an
// asset without the expected component) are reported by the host through the package's error
// path and come back here as an empty view; the tasks themselves do not fault.
#include <optional>
#include <string>
#include <vector>

#include "Zantu/ExternalOffers/Scripts/UI/OfferRewardDisplay.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Task.h"

namespace Zantu::ExternalOffers::Flow {

// A popup, a widget or a parent: the root object of the view.
using OfferViewRef = engine::Ref<engine::GameObject>;
using OfferRewardRows = std::optional<std::vector<UI::OfferRewardDisplay>>;

class IOfferViewHost {
public:
    virtual ~IOfferViewHost() = default;

    // A live (not destroyed) popup instance exists for the offer.
    virtual bool IsOfferPopupReady(const std::string& source, const std::string& eventId) = 0;
    // The offer's popup, created inactive under `parent` (or the one made earlier); empty when it
    // cannot be made.  Concurrent preloads of one offer share one download.
    virtual engine::Task<OfferViewRef> PreloadOfferPopupAsync(const std::string& source, const std::string& eventId,
                                                              OfferViewRef parent) = 0;
    // Preloads if needed, fills the reward rows when given, opens the popup; empty when none.
    virtual engine::Task<OfferViewRef> OpenOfferPopupAsync(const std::string& source, const std::string& eventId,
                                                           OfferViewRef parent, OfferRewardRows rewards) = 0;
    // A new widget for the offer under `parent`, active and bound; empty when none can be made.
    virtual engine::Task<OfferViewRef> SpawnOfferWidgetAsync(const std::string& source, const std::string& eventId,
                                                             OfferViewRef parent) = 0;
    // Whether a view is still there, and its removal (with its asset released).
    virtual bool IsViewAlive(const OfferViewRef& view) const { return static_cast<bool>(view); }
    virtual void DestroyView(const OfferViewRef& view) {
        if (auto* go = view.Get()) engine::Destroy(go);
    }
};

}  // namespace Zantu::ExternalOffers::Flow
