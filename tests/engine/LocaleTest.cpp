/*
 * Checks how locale texts split into a culture name and a region, and what the two settings return
 * once set or emptied.
 */
#include "engine/Locale.h"

#include <gtest/gtest.h>

namespace {

TEST(LocaleTest, LocaleTextsGiveCultureAndRegion) {
    // The part from the dot or @ on is dropped and the region is capitalised, so pt-br gives
    // pt-BR. The numeric area in es_419 counts as no region.
    const struct {
        const char* text;
        const char* culture;
        const char* region;
    } cases[] = {
        {"fr_CA.UTF-8", "fr-CA", "CA"}, {"en_US", "en-US", "US"}, {"de_DE@euro", "de-DE", "DE"},
        {"pt-br", "pt-BR", "BR"},       {"ja", "ja", ""},         {"C", "", ""},
        {"POSIX", "", ""},              {"", "", ""},             {"es_419.UTF-8", "es", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::Locale::CultureFromLocaleText(c.text), c.culture) << c.text;
        EXPECT_EQ(engine::Locale::RegionFromLocaleText(c.text), c.region) << c.text;
    }
}

TEST(LocaleTest, TestsSetRegionAndCulture) {
    engine::Locale::SetDeviceRegion("gb");
    engine::Locale::SetUiCultureName("f");
    EXPECT_EQ(engine::Locale::DeviceRegion(), "GB");
    EXPECT_EQ(engine::Locale::UiCultureName(), "f");  // a short name stays as it is
    // Emptying a setting brings back some usable value, so only its shape can be checked here.
    engine::Locale::SetDeviceRegion("");
    engine::Locale::SetUiCultureName("");
    EXPECT_EQ(engine::Locale::DeviceRegion().size(), 2u);
    EXPECT_FALSE(engine::Locale::UiCultureName().empty());
}

}  // namespace
