#include "Zantu/ExternalOffers/Scripts/Core/OffersLogText.h"

namespace Zantu::ExternalOffers::Core {

std::string OffersLogText(std::string_view text) {
    std::string out;
    out.reserve(text.size() < 256 ? text.size() : 256);
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool continuation = (c & 0xC0) == 0x80;
        if (!continuation && ++characters > kMaxLogTextCharacters) break;
        out += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
    }
    return out;
}

}  // namespace Zantu::ExternalOffers::Core
