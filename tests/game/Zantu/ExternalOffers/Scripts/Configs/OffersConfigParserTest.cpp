/*
 * Checks how the remote configuration text becomes a typed offers configuration, and how the
 * Remote Config service hands that text over. The parser tests fill an in-memory provider, run the
 * parser through a fixture helper that collects its warnings, and inspect the result. Parsing goes
 * in two stages: the master value names the sources in its pattern, and each named source is then
 * read from its own "<id>_offer_config" value. A bad master value gives no configuration, while a
 * bad source is dropped with a warning. The last test needs a fetch followed by an activation
 * before it reads values.
 */
#include "Zantu/ExternalOffers/Scripts/Configs/OffersConfigParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Zantu/ExternalOffers/Scripts/Configs/FirebaseRemoteConfigProvider.h"
#include "support/OffersTestSupport.h"
#include "services/CloudBackend.h"
#include "support/SavedDataFixture.h"

using namespace Zantu::ExternalOffers;
using namespace Zantu::ExternalOffers::Configs;

namespace {

class OffersConfigParserTest : public ::testing::Test {
protected:
    // Warnings are cleared first, so an expectation after a call sees just that call's warnings,
    // even when one test parses several times.
    std::optional<OffersRemoteConfig> Parse() {
        warnings.clear();
        return OffersConfigParser::Parse(&provider, [this](const std::string& w) { warnings.push_back(w); });
    }
    offerstest::MapProvider provider;
    std::vector<std::string> warnings;
};

TEST_F(OffersConfigParserTest, MissingOrBrokenMasterValueGivesNoConfiguration) {
    // A null provider gives no result and must not warn: the callback passed here fails the test
    // if it is ever called.
    EXPECT_FALSE(OffersConfigParser::Parse(nullptr, [](const std::string&) { FAIL(); }));
    EXPECT_FALSE(Parse());
    EXPECT_EQ(warnings, std::vector<std::string>{"Missing 'external_offers_config' in Remote Config."});
    // The array and the bare string are well-formed JSON but not objects, and they get the same
    // warning as the cut-off "{".
    for (const char* text : {"[]", "{", "\"x\""}) {
        provider.values["external_offers_config"] = text;
        EXPECT_FALSE(Parse()) << text;
        EXPECT_EQ(warnings, std::vector<std::string>{"'external_offers_config' is not valid JSON."});
    }
}

TEST_F(OffersConfigParserTest, EmptyMasterObjectTakesEveryDefault) {
    provider.values["external_offers_config"] = "{}";
    auto c = Parse();
    ASSERT_TRUE(c);
    EXPECT_TRUE(warnings.empty());
    EXPECT_TRUE(c->IsEnabled);
    EXPECT_EQ(c->RepeatEveryNLevels, 0);
    EXPECT_EQ(c->TimeBetweenOffersSeconds, 0);
    EXPECT_EQ(c->CloseButtonDelaySeconds, 0.0f);
    EXPECT_TRUE(c->OffersPattern.empty());
    EXPECT_TRUE(c->LevelPlacements.empty());
    EXPECT_FALSE(c->Assets);
    EXPECT_TRUE(c->Sources.empty());
    EXPECT_FALSE(c->BuildCtaLinks());
}

TEST_F(OffersConfigParserTest, MasterFieldsPatternAndPlacements) {
    // Mixes usable and unusable entries in one value. Fractions are cut, not rounded: 120.7
    // seconds gives 120 and level 7.9 gives 7. The text "9" and null are left out of the levels,
    // because text is not converted to a number.
    provider.values["external_offers_config"] = R"({"is_enabled": false, "repeat_every_n_levels": 3,
        "time_between_offers_seconds": 120.7, "close_button_delay_seconds": 2,
        "offers_pattern": [" a ", "", 5, "b", "a"], "level_placements": [5, 7.9, "9", null],
        "assets": {"use_addressables": true, "asset_backend": " R2 ", "popup_addresses": {},
                   "widget_addresses": {"a.e1": "w/a", "x": 1, "y": ""}}})";
    provider.values["a_offer_config"] = "{}";
    provider.values["b_offer_config"] = "{}";
    auto c = Parse();
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->IsEnabled);
    EXPECT_EQ(c->RepeatEveryNLevels, 3);
    EXPECT_EQ(c->TimeBetweenOffersSeconds, 120);
    EXPECT_EQ(c->CloseButtonDelaySeconds, 2.0f);
    // " a " is trimmed, while the empty string and the 5 are skipped. The second "a" stays, since
    // the pattern is an order of turns and not a set.
    EXPECT_EQ(c->OffersPattern, (std::vector<std::string>{"a", "b", "a"}));
    EXPECT_EQ(c->LevelPlacements, (std::vector<int32_t>{5, 7}));
    ASSERT_EQ(c->Sources.size(), 2u);  // a read once
    EXPECT_EQ(c->Sources[0].SourceId, "a");
    ASSERT_TRUE(c->Assets);
    EXPECT_TRUE(c->Assets->UseAddressables);
    // Unlike the pattern ids, the backend name keeps its spaces, so whoever compares it has to
    // allow for them.
    EXPECT_EQ(c->Assets->Backend, " R2 ");
    // The catalog file and the branch have defaults when their keys are absent; the owner has none
    // and stays empty.
    EXPECT_EQ(c->Assets->R2CatalogFile, "catalog_live.json");
    EXPECT_EQ(c->Assets->GitHubBranch, "main");
    EXPECT_FALSE(c->Assets->GitHubOwner);
    // An address object without entries counts as absent. In the widget map the number 1 and the
    // empty address are dropped, which leaves one entry.
    EXPECT_FALSE(c->Assets->PopupAddresses);
    ASSERT_TRUE(c->Assets->WidgetAddresses);
    EXPECT_EQ(*c->Assets->WidgetAddresses, (StringMap{{"a.e1", "w/a"}}));
}

TEST_F(OffersConfigParserTest, MissingAndBrokenSourcesAreLeftOutWithAWarning) {
    provider.values["external_offers_config"] = R"({"offers_pattern": ["a", "b", "c"]})";
    provider.values["b_offer_config"] = "not json";
    provider.values["c_offer_config"] = R"({"is_enabled": false})";
    auto c = Parse();
    ASSERT_TRUE(c);
    EXPECT_EQ(warnings, (std::vector<std::string>{"Missing 'a_offer_config' in Remote Config.",
                                                  "'b_offer_config' is not valid JSON."}));
    ASSERT_EQ(c->Sources.size(), 1u);
    EXPECT_FALSE(c->Sources[0].IsEnabled);
    // The lookup returns a pointer into the Sources vector, not a copy, so it is valid only as
    // long as the configuration and that vector stay unchanged.
    EXPECT_EQ(c->GetSource("c"), &c->Sources[0]);
    EXPECT_EQ(c->GetSource("a"), nullptr);
    EXPECT_EQ(c->GetSource(""), nullptr);
}

TEST_F(OffersConfigParserTest, RewardKeysItemsAndLinks) {
    provider.values["external_offers_config"] = R"({"offers_pattern": ["s"]})";
    // Reward keys may join several events with "&". Each part is trimmed, so " e3 & e4 " covers e3
    // and e4, and the groups keep the order of the text.
    provider.values["s_offer_config"] = R"({"inactive_days": 3, "max_count_per_session": 2, "cta_link": "L",
        "cta_links": {" e1 ": "M", "e2": "", "e3": 4, " ": "N"},
        "rewards": {" & ": [{"type": "coin", "amount": 1}],
                    "e1&e2": {"type": "coin"},
                    " e3 & e4 ": [{"type": "", "amount": 5}, {"type": "coin"}, {"type": "gem", "amount": 2.7},
                                  {"type": " big gem ", "amount": 1}, 7, {"amount": 1}],
                    "e4": [{"type": "later", "amount": 9}]}})";
    auto c = Parse();
    ASSERT_TRUE(c);
    const OfferSourceSettings* s = c->GetSource("s");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->InactiveDays, 3);
    EXPECT_EQ(s->MaxCountPerSession, 2);
    ASSERT_EQ(s->RewardGroups.size(), 3u);  // the key of spaces and "&" is ignored
    EXPECT_EQ(s->RewardGroups[0].EventIds, (std::vector<std::string>{"e1", "e2"}));
    // The value of "e1&e2" is a single object instead of an array: the group still exists, but
    // without rewards.
    EXPECT_TRUE(s->RewardGroups[0].Rewards.empty());
    EXPECT_EQ(s->RewardGroups[1].EventIds, (std::vector<std::string>{"e3", "e4"}));
    // Traced through the six entries: the empty type, the bare 7 and the entry without a type are
    // dropped, a missing amount becomes 0, and 2.7 becomes 2. The type " big gem " keeps its
    // spaces.
    EXPECT_EQ(s->RewardGroups[1].Rewards,
              (std::vector<OfferRewardEntry>{{"coin", 0}, {"gem", 2}, {" big gem ", 1}}));
    // An event listed in two keys belongs to the first.
    EXPECT_EQ(c->GetRewardGroup("s", "e4"), &s->RewardGroups[1]);
    EXPECT_EQ(c->GetRewardGroup("s", ""), nullptr);
    EXPECT_EQ(c->GetRewardGroup("x", "e4"), nullptr);
    EXPECT_EQ(c->GetRewards("s", "e1"), &s->RewardGroups[0].Rewards);
    // Event ids are trimmed here. The empty link, the number and the blank id are left out, so one
    // of four entries remains.
    EXPECT_EQ(s->EventCtaLinks, (StringMap{{"e1", "M"}}));
    // Flattens both levels into one map: the source's own link is stored under "s" and the event's
    // link under "s.e1".
    EXPECT_EQ(c->BuildCtaLinks(), (StringMap{{"s", "L"}, {"s.e1", "M"}}));
}

class FirebaseProviderTest : public SavedDataTest {};

TEST_F(FirebaseProviderTest, ReadsTheActiveRemoteValues) {
    auto& local = services::RemoteConfigService::Local();
    local.SetServerValue("external_offers_config", "{\"offers_pattern\":[]}");
    // Fetching and activating are separate steps, and each one is given frames to finish before
    // the next begins.
    auto fetch = services::CloudBackend::RemoteConfig().FetchAsync(engine::TimeSpan::Zero());
    Step(3);
    auto activate = services::CloudBackend::RemoteConfig().ActivateAsync();
    Step(3);
    FirebaseRemoteConfigProvider provider;
    EXPECT_EQ(provider.GetConfigValue("external_offers_config"), "{\"offers_pattern\":[]}");
    // An empty key gives no value at all, whereas an unknown key gives an empty string, so callers
    // have to handle both.
    EXPECT_EQ(provider.GetConfigValue(""), std::nullopt);
    EXPECT_EQ(provider.GetConfigValue("nothing_here"), "");
}

}  // namespace
