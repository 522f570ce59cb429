/*
 * Works out the region and culture by trying sources in order: a value set by hand, then the
 * dedicated environment variable, then the locale text, then a fixed default. The environment is
 * read again on each call, so only the hand-set values are kept in shared state. That state has no
 * lock, so a setter must not run at the same time as another call that uses it.
 */
#include "engine/Locale.h"

#include <cstdlib>

namespace engine {

namespace {

struct LocaleState {
    std::string region;
    std::string culture;
};

LocaleState& S() {
    static LocaleState s;
    return s;
}

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// The first variable that isn't empty wins, even when it names no culture: with LC_ALL=C and
// LANG=fr_FR the result is "C", and the callers fall through to their defaults.
std::string LocaleText() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string v = Env(name);
        if (!v.empty()) return v;
    }
    return {};
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// "fr_CA.UTF-8@euro" -> "fr_CA"
std::string Stem(const std::string& text) {
    const size_t cut = text.find_first_of(".@");
    return cut == std::string::npos ? text : text.substr(0, cut);
}

std::string NormalizeRegion(const std::string& region) {
    // Anything but two ASCII letters gives an empty string, which the callers take as no region.
    if (region.size() != 2 || !IsLetter(region[0]) || !IsLetter(region[1])) return {};
    return {Upper(region[0]), Upper(region[1])};
}

}  // namespace

std::string Locale::CultureFromLocaleText(const std::string& text) {
    const std::string stem = Stem(text);
    if (stem.empty() || stem == "C" || stem == "POSIX") return {};
    // Only the first separator splits, so "zh_Hant_TW" leaves "Hant_TW", which is no two-letter
    // region, and the result is just "zh".
    const size_t sep = stem.find_first_of("_-");
    std::string language = stem.substr(0, sep);
    for (char c : language)
        if (!IsLetter(c)) return {};
    for (char& c : language) c = Lower(c);
    if (language.empty()) return {};
    const std::string region = sep == std::string::npos ? std::string() : NormalizeRegion(stem.substr(sep + 1));
    return region.empty() ? language : language + "-" + region;
}

std::string Locale::RegionFromLocaleText(const std::string& text) {
    const std::string culture = CultureFromLocaleText(text);
    const size_t sep = culture.find('-');
    return sep == std::string::npos ? std::string() : culture.substr(sep + 1);
}

std::string Locale::DeviceRegion() {
    if (!S().region.empty()) return S().region;
    if (std::string r = NormalizeRegion(Env("BALLSORT_REGION")); !r.empty()) return r;
    if (std::string r = RegionFromLocaleText(LocaleText()); !r.empty()) return r;
    return "US";
}

std::string Locale::UiCultureName() {
    if (!S().culture.empty()) return S().culture;
    // Returned as written, without the check and upper-casing that the region variable gets.
    if (std::string c = Env("BALLSORT_CULTURE"); !c.empty()) return c;
    if (std::string c = CultureFromLocaleText(LocaleText()); !c.empty()) return c;
    return "en-US";
}

// Text that isn't a valid region clears the override, just as an empty one does.
void Locale::SetDeviceRegion(const std::string& region) { S().region = NormalizeRegion(region); }
void Locale::SetUiCultureName(const std::string& culture) { S().culture = culture; }

}  // namespace engine
