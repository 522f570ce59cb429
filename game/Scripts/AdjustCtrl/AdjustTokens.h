#pragma once
// The attribution service's credentials, in one table: the app token and every event token, each
// under the game's own name of the event ("iap:<product id>", "classic_level_max:<level>",
// "coins_max:<balance>", "adventure_finished:<event>", "bundle:<name>", ...).  Tokens are handed
// to the attribution client only; logs and records use the names.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class AdjustTokens {
public:
    static const std::string& AppToken();
    // The token of a named event; empty when the name has none.
    static std::string Token(std::string_view name);
    // The name of a token, for records ("unnamed" for a token not in the table).
    static std::string NameOf(std::string_view token);
    static size_t Count();
    static std::vector<std::string> AllTokens();
};
