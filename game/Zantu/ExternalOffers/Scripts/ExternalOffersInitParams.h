#pragma once
// ExternalOffersInitParams: what the host hands the offers package at initialisation.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Zantu/ExternalOffers/Scripts/Assets/IRemoteAssetSource.h"
#include "Zantu/ExternalOffers/Scripts/Configs/IRemoteConfigProvider.h"
#include "Zantu/ExternalOffers/Scripts/Configs/OffersRemoteConfig.h"
#include "engine/DateTime.h"

namespace Zantu::ExternalOffers {

struct ExternalOffersInitParams {
    std::optional<std::string> AppToken;  // the link parameter "app_token" (always a key, even when none)
    std::string Adid;                     // the attribution device id; must not be empty
    std::optional<std::string> AppId;     // the application's id at the backend
    std::string InstallCountry;           // optional attribution values (empty: none)
    std::string NetworkName;
    std::string Campaign;
    std::string AdvertisingId;            // the link parameter "gaid"
    std::optional<engine::DateTime> InstallDate;
    std::function<void(const std::string&)> UrlOpener;              // required
    std::shared_ptr<IRemoteConfigProvider> RemoteConfigProvider;    // null: the cloud backend's
    std::optional<Configs::StringMap> CtaLinks;                     // win over the configured links per key
    std::shared_ptr<Assets::IRemoteAssetSource> AssetSource;
    std::optional<Configs::StringMap> PopupAddressOverrides;
    std::optional<Configs::StringMap> WidgetAddressOverrides;
};

}  // namespace Zantu::ExternalOffers
