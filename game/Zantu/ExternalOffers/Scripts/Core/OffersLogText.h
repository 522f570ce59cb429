#pragma once
// Outside texts (source and event ids, backend messages) as the offers package writes them into
// log lines and error messages: control characters become '?', and the text is cut after 200
// characters (whole UTF-8 sequences), so a hostile value can neither forge log lines nor flood
// the log.
#include <string>
#include <string_view>

namespace Zantu::ExternalOffers::Core {

// Every log line of the package begins with it.
constexpr const char* kOffersLogPrefix = "[ZantuExternalOffers] ";
constexpr size_t kMaxLogTextCharacters = 200;
std::string OffersLogText(std::string_view text);

}  // namespace Zantu::ExternalOffers::Core
