#pragma once
// OfferAssetAutoRelease: put on every popup or widget made from a downloaded template; when the
// object is destroyed it hands its template's handle back for release, then forgets it.
//
// The release goes to the releaser the package installs (the facade's ReleaseAsset); with none
// installed nothing is released.
#include <functional>
#include <optional>

#include "Zantu/ExternalOffers/Scripts/Assets/OfferAssetHandle.h"
#include "engine/Component.h"

namespace Zantu::ExternalOffers::Assets {

class OfferAssetAutoRelease : public engine::Component {
public:
    using Releaser = std::function<void(const OfferAssetHandle&)>;
    static void SetReleaser(Releaser releaser);

    void Bind(const OfferAssetHandle& handle) { _handle = handle; }
    const std::optional<OfferAssetHandle>& handle() const { return _handle; }

    void OnDestroy() override;

private:
    std::optional<OfferAssetHandle> _handle;
};

}  // namespace Zantu::ExternalOffers::Assets
