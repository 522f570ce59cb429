#pragma once
// The device's region (a two-letter upper-case code such as "US") and the interface culture's name
// (such as "fr-CA"), read once from the environment: BALLSORT_REGION and BALLSORT_CULTURE when set,
// else the locale variables (LC_ALL, LC_MESSAGES, LANG, as "fr_CA.UTF-8").  Without any: "US" and
// "en-US".  Tests set both by hand; an empty value goes back to the environment's.
#include <string>

namespace engine {

class Locale {
public:
    static std::string DeviceRegion();
    static std::string UiCultureName();
    static void SetDeviceRegion(const std::string& region);
    static void SetUiCultureName(const std::string& culture);

    // What a locale text such as "fr_CA.UTF-8@euro" names: culture "fr-CA", region "CA"
    // (empty when the text has none, or is "C" / "POSIX").
    static std::string CultureFromLocaleText(const std::string& text);
    static std::string RegionFromLocaleText(const std::string& text);
};

}  // namespace engine
