#include "Zantu/ExternalOffers/Scripts/Flow/OfferSourceStateStore.h"

#include "engine/Crypto.h"
#include "engine/PlayerPrefs.h"

namespace Zantu::ExternalOffers::Flow {

std::optional<std::string> OfferSourceStateStore::ReadValue(std::string_view key) const {
    if (!engine::PlayerPrefs::HasKey(key)) return std::nullopt;
    const std::string stored = engine::PlayerPrefs::GetString(key, "");
    if (stored.empty()) return std::nullopt;
    std::string plain;
    if (!engine::crypto::Base64Decode(stored, plain)) return std::nullopt;
    return plain;
}

void OfferSourceStateStore::WriteValue(std::string_view key, std::string_view value) {
    engine::PlayerPrefs::SetString(key, engine::crypto::Base64Encode(value));
    engine::PlayerPrefs::Save();
}

}  // namespace Zantu::ExternalOffers::Flow
