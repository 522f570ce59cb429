#pragma once
// OfferAssetHandle: a loaded offer view: its address, its object template and the asset
// system's load handle (released through AddressableAssetService::Release).  Read-only; a
// default handle holds nothing.
#include <string>

#include "engine/GameObject.h"
#include "services/AddressableAssets.h"

namespace Zantu::ExternalOffers::Assets {

class OfferAssetHandle {
public:
    OfferAssetHandle() = default;
    OfferAssetHandle(std::string address, engine::Prefab templ, services::AssetHandle internal)
        : _address(std::move(address)), _template(std::move(templ)), _internal(std::move(internal)) {}

    const std::string& Address() const { return _address; }
    const engine::Prefab& Template() const { return _template; }
    const services::AssetHandle& Internal() const { return _internal; }
    explicit operator bool() const { return static_cast<bool>(_template); }

private:
    std::string _address;
    engine::Prefab _template;
    services::AssetHandle _internal;
};

}  // namespace Zantu::ExternalOffers::Assets
