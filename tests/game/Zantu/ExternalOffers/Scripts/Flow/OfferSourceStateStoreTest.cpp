/*
 * Checks the per-source state kept in the player preferences: whether a popup was seen and when
 * the source was last used. Each value sits under a key hashed from source and field, as Base64 of
 * plain text. Reading is strict about the flag and more forgiving about the time, and whatever
 * cannot be read counts as never written.
 */
#include "Zantu/ExternalOffers/Scripts/Flow/OfferSourceStateStore.h"

#include <gtest/gtest.h>

#include "engine/Crypto.h"
#include "engine/PlayerPrefs.h"
#include "support/SavedDataFixture.h"

using Zantu::ExternalOffers::Flow::OfferSourceStateStore;

namespace {

class OfferSourceStateStoreTest : public SavedDataTest {
protected:
    OfferSourceStateStore store;
    // Writes a value in the stored form without going through the store, so that tests can plant
    // contents the setters would not produce.
    static void Put(const std::string& key, const std::string& plain) {
        engine::PlayerPrefs::SetString(key, engine::crypto::Base64Encode(plain));
    }
};

// Digests computed apart from the game (Python's hashlib over the UTF-8 bytes).
TEST_F(OfferSourceStateStoreTest, KeysAreHashedFromSourceAndField) {
    // Fixed keys guard saved data: if the derivation changed, values stored under the old keys
    // would no longer be found.
    EXPECT_EQ(OfferSourceStateStore::DeriveKey("mistplay", "has_seen_popup"), "zeo_56f264958b001592a25690b8b103c14c");
    EXPECT_EQ(OfferSourceStateStore::DeriveKey("mistplay", "last_interaction"), "zeo_73aa3f9aa17307e64a9611cb12e01600");
    // A non-ASCII source, given as its UTF-8 bytes, fixes the encoding that is hashed.
    EXPECT_EQ(OfferSourceStateStore::DeriveKey("h\xC3\xA9llo", "has_seen_popup"), "zeo_1387bd6188d066af288aed1fab548030");

    store.SetLastInteractionUtc("mistplay", engine::DateTime(638000000000000000, engine::DateTimeKind::Utc));
    // The time is stored as its tick count in decimal text, then Base64.
    EXPECT_EQ(engine::PlayerPrefs::GetString("zeo_73aa3f9aa17307e64a9611cb12e01600"), "NjM4MDAwMDAwMDAwMDAwMDAw");
    EXPECT_FALSE(engine::PlayerPrefs::HasUnsavedChanges());  // saved at once
}

TEST_F(OfferSourceStateStoreTest, UnreadableOrOutOfRangeValuesCountAsAbsent) {
    EXPECT_FALSE(store.GetHasSeenPopup("s"));
    EXPECT_EQ(store.GetLastInteractionUtc("s"), engine::DateTime::MinValue());
    const std::string seen = OfferSourceStateStore::DeriveKey("s", "has_seen_popup");
    const std::string last = OfferSourceStateStore::DeriveKey("s", "last_interaction");
    // Only the exact text "1" means seen; even a leading space makes it false.
    for (const char* plain : {"0", "true", " 1", ""}) {
        Put(seen, plain);
        EXPECT_FALSE(store.GetHasSeenPopup("s")) << plain;
    }
    engine::PlayerPrefs::SetString(seen, "not base64!");
    EXPECT_FALSE(store.GetHasSeenPopup("s"));
    engine::PlayerPrefs::SetString(seen, "1");  // edited by hand: not Base64, so not a "1"
    EXPECT_FALSE(store.GetHasSeenPopup("s"));
    Put(seen, "1");
    EXPECT_TRUE(store.GetHasSeenPopup("s"));
    // A negative count, one tick past the largest date, no number, and a number too large for 64
    // bits all read as the minimum date.
    for (const char* plain : {"-1", "3155378976000000000", "abc", "99999999999999999999", ""}) {
        Put(last, plain);
        EXPECT_EQ(store.GetLastInteractionUtc("s"), engine::DateTime::MinValue()) << plain;
    }
    // Surrounding spaces and a plus sign are accepted here, unlike for the flag. The number is the
    // largest valid tick count.
    Put(last, " +3155378975999999999 ");
    EXPECT_EQ(store.GetLastInteractionUtc("s"), engine::DateTime::MaxValue());
    EXPECT_EQ(store.GetLastInteractionUtc("s").Kind(), engine::DateTimeKind::Utc);
}

TEST_F(OfferSourceStateStoreTest, ARestartKeepsBothValues) {
    const engine::DateTime when(2026, 3, 1, 12, 0, 0, engine::DateTimeKind::Utc);
    store.SetHasSeenPopup("a", true);
    store.SetLastInteractionUtc("a", when);
    // Flushing and reloading stands for a restart, and the new store object shows that the values
    // come from the preferences and not from memory.
    engine::PlayerPrefs::Flush();
    engine::PlayerPrefs::ReloadForTests();
    OfferSourceStateStore later;
    EXPECT_TRUE(later.GetHasSeenPopup("a"));
    EXPECT_EQ(later.GetLastInteractionUtc("a"), when);
    EXPECT_FALSE(later.GetHasSeenPopup("b"));
}

}  // namespace
