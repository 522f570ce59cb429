/*
 * Keeps one releaser for all components; OnDestroy passes it the bound handle and then clears that
 * handle, so a second call releases nothing.
 */
#include "Zantu/ExternalOffers/Scripts/Assets/OfferAssetAutoRelease.h"

namespace Zantu::ExternalOffers::Assets {

namespace {
OfferAssetAutoRelease::Releaser& TheReleaser() {
    static OfferAssetAutoRelease::Releaser r;
    return r;
}
}  // namespace

void OfferAssetAutoRelease::SetReleaser(Releaser releaser) { TheReleaser() = std::move(releaser); }

void OfferAssetAutoRelease::OnDestroy() {
    if (_handle && TheReleaser()) TheReleaser()(*_handle);
    _handle.reset();
}

}  // namespace Zantu::ExternalOffers::Assets
