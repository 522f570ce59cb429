/*
 * Keeps small per-source facts in PlayerPrefs under hashed keys. The typed getters and setters all
 * go through DeriveKey and then ReadValue or WriteValue, which handle the Base64 form.
 */
#include "Zantu/ExternalOffers/Scripts/Flow/OfferSourceStateStore.h"

#include "engine/Crypto.h"
#include "engine/Parse.h"
#include "engine/PlayerPrefs.h"

namespace Zantu::ExternalOffers::Flow {

std::string OfferSourceStateStore::DeriveKey(const std::string& sourceId, const std::string& field) {
    // Changing the namespace, a field name or the prefix changes every key built from it, and
    // values saved earlier are then no longer found.
    const std::string digest = engine::crypto::Sha256(std::string(KeyNamespace) + sourceId + "." + field);
    return KeyPrefix + engine::crypto::ToHex(std::string_view(digest).substr(0, 16));
}

bool OfferSourceStateStore::GetHasSeenPopup(const std::string& sourceId) const {
    // An absent value compares unequal to "1", so it reads as not seen.
    return ReadValue(DeriveKey(sourceId, FieldHasSeenPopup)) == std::optional<std::string>("1");
}

void OfferSourceStateStore::SetHasSeenPopup(const std::string& sourceId, bool seen) {
    WriteValue(DeriveKey(sourceId, FieldHasSeenPopup), seen ? "1" : "0");
}

engine::DateTime OfferSourceStateStore::GetLastInteractionUtc(const std::string& sourceId) const {
    const auto text = ReadValue(DeriveKey(sourceId, FieldLastInteraction));
    int64_t ticks = 0;
    if (!text || !engine::Parse::TryInteger(engine::Parse::Trim(*text), ticks)) return engine::DateTime::MinValue();
    // Checked before the DateTime is built, so a stored number outside its tick range reads as no
    // interaction.
    if (ticks < engine::DateTime::MinTicks || ticks > engine::DateTime::MaxTicks) return engine::DateTime::MinValue();
    return engine::DateTime(ticks, engine::DateTimeKind::Utc);
}

void OfferSourceStateStore::SetLastInteractionUtc(const std::string& sourceId, engine::DateTime utc) {
    // Ticks are written without any conversion and read back as UTC, so the caller must pass a UTC
    // time.
    WriteValue(DeriveKey(sourceId, FieldLastInteraction), std::to_string(utc.Ticks()));
}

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
    // Saved on every write, so a value doesn't depend on a later save to persist.
    engine::PlayerPrefs::Save();
}

}  // namespace Zantu::ExternalOffers::Flow
