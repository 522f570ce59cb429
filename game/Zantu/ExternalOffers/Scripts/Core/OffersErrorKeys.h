/*
 * Gives each failure key one spelling as a compile-time string constant, so reporting code need
 * not repeat the literal.
 */
#pragma once
// The keys under which the offers package reports its failures to the host (ErrorOccurred).
namespace Zantu::ExternalOffers {

struct OffersErrorKeys {
    static constexpr const char* InitializationFailed = "initialization_failed";
    static constexpr const char* BackendUnreachable = "backend_unreachable";
    static constexpr const char* RewardClaimFailed = "reward_claim_failed";
    static constexpr const char* CtaLinkMissing = "cta_link_missing";
    // ManagedOffersFlow still acknowledges such a reward, though nothing is granted.
    static constexpr const char* RewardConfigMissing = "reward_config_missing";
    // ManagedOffersFlow reports it once for each offer, however often the backend returns the
    // event.
    static constexpr const char* OfferConfigMissing = "offer_config_missing";
    static constexpr const char* AssetCatalogUnavailable = "asset_catalog_unavailable";
    static constexpr const char* PopupAssetMissing = "popup_asset_missing";
    static constexpr const char* WidgetAssetMissing = "widget_asset_missing";
};

}  // namespace Zantu::ExternalOffers
