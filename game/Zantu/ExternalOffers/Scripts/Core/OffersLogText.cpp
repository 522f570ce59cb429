/*
 * Cuts the text first, then replaces control bytes in place, so the length stays.
 */
#include "Zantu/ExternalOffers/Scripts/Core/OffersLogText.h"

#include "engine/Utf8.h"

namespace Zantu::ExternalOffers::Core {

std::string OffersLogText(std::string_view text) {
    std::string out(text.substr(0, engine::Utf8PrefixOfCharacters(text, kMaxLogTextCharacters)));
    for (char& c : out) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control
        // characters.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) c = '?';
    }
    return out;
}

}  // namespace Zantu::ExternalOffers::Core
