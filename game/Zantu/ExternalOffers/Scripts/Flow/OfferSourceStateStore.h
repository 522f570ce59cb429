#pragma once
// OfferSourceStateStore: per offer source, whether a popup of it was ever opened and when the
// player last interacted with it, kept in the plain store as Base64-wrapped text.
//
// Interim: the raw value store (ReadValue / WriteValue) is here; the per-source keys and fields
// come with the offers flow.
#include <optional>
#include <string>
#include <string_view>

namespace Zantu::ExternalOffers::Flow {

class OfferSourceStateStore {
public:
    static constexpr const char* KeyPrefix = "zeo_";
    static constexpr const char* KeyNamespace = "zantu.external_offers.v1.";
    static constexpr const char* FieldHasSeenPopup = "has_seen_popup";
    static constexpr const char* FieldLastInteraction = "last_interaction";

    // The plain text under the key: none when absent, empty, or not Base64 of text.
    std::optional<std::string> ReadValue(std::string_view key) const;
    // Stores the Base64 of the value's UTF-8 bytes under the key and saves the plain store at once.
    void WriteValue(std::string_view key, std::string_view value);
};

}  // namespace Zantu::ExternalOffers::Flow
