#pragma once
// OfferSourceStateStore: per offer source, whether a popup of it was ever opened and when the
// player last interacted with it, kept in the plain store across runs.
//
//   key   "zeo_" + the first 16 bytes of SHA-256("zantu.external_offers.v1." + source + "." + field)
//         as 32 lower-case hex digits (the same on every run and install)
//   value Base64 of the UTF-8 text: "1" / "0" for has_seen_popup, the 100 ns ticks since
//         0001-01-01 (UTC) in decimal for last_interaction
//
// Every write saves the plain store at once.  An unreadable value counts as absent (never seen,
// never interacted: DateTime::MinValue); nothing is reported.  The instance holds no data, so the
// flow's and the game's instances share the stored values.
#include <optional>
#include <string>
#include <string_view>

#include "engine/DateTime.h"

namespace Zantu::ExternalOffers::Flow {

class OfferSourceStateStore {
public:
    static constexpr const char* KeyPrefix = "zeo_";
    static constexpr const char* KeyNamespace = "zantu.external_offers.v1.";
    static constexpr const char* FieldHasSeenPopup = "has_seen_popup";
    static constexpr const char* FieldLastInteraction = "last_interaction";

    static std::string DeriveKey(const std::string& sourceId, const std::string& field);

    bool GetHasSeenPopup(const std::string& sourceId) const;
    void SetHasSeenPopup(const std::string& sourceId, bool seen);
    engine::DateTime GetLastInteractionUtc(const std::string& sourceId) const;
    void SetLastInteractionUtc(const std::string& sourceId, engine::DateTime utc);

    // The plain text under the key: none when absent, empty, or not Base64 of text.
    std::optional<std::string> ReadValue(std::string_view key) const;
    // Stores the Base64 of the value's UTF-8 bytes under the key and saves the plain store at once.
    void WriteValue(std::string_view key, std::string_view value);
};

}  // namespace Zantu::ExternalOffers::Flow
