#pragma once
// Numbers read from text: the one strict reader every part of the game uses for remote values,
// saved lists, purchase ids, command-line flags and server answers.
//
// A number is the whole text and nothing else:
//   - at most one leading sign, '-' or '+' ("+5" is 5; "+-5", "-+5", "--5" and a lone sign are no
//     numbers; an unsigned type takes no '-' at all, not even "-0");
//   - decimal digits only for integers ("0x10", "1e3", "5.0" are not integers);
//   - for floating point, digits with an optional fraction and exponent ("7.9", ".5", "1e3");
//     "inf", "nan" and values beyond the type's range are refused, so a read value is always finite;
//   - no white space anywhere: a caller that allows it around the number trims first, with Trim;
//   - the decimal point is always '.', whatever the process locale says.
// A refused text leaves `out` as it was.
//
//   int percent = 0;
//   if (engine::Parse::TryInteger(engine::Parse::Trim(part), percent)) ...
#include <charconv>
#include <concepts>
#include <string_view>
#include <system_error>

namespace engine {

class Parse {
public:
    Parse() = delete;

    // The text without the ASCII white space (space, tab, line feed, carriage return, vertical tab,
    // form feed) at either end.
    static std::string_view Trim(std::string_view text);

    template <std::integral I>
        requires(!std::same_as<I, bool>)
    static bool TryInteger(std::string_view text, I& out);

    static bool TryDouble(std::string_view text, double& out);
    static bool TryFloat(std::string_view text, float& out);

private:
    // Drops one leading '+'; false when the text cannot be a number for sign reasons (a sign
    // after it, or nothing left).
    static bool StripPlus(std::string_view& text);
};

template <std::integral I>
    requires(!std::same_as<I, bool>)
bool Parse::TryInteger(std::string_view text, I& out) {
    if (!StripPlus(text)) return false;
    // from_chars takes '-' for signed types only and never a space or a second sign.
    I value{};
    const char* end = text.data() + text.size();
    auto [stop, ec] = std::from_chars(text.data(), end, value, 10);
    if (ec != std::errc() || stop != end) return false;
    out = value;
    return true;
}

}  // namespace engine
