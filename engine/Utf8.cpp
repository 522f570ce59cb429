/*
 * Converts between UTF-8 and code points and measures or cuts text at character boundaries.
 * Utf8Next is the one decoder: DecodeUtf8 and IsValidUtf8 step through the text by the length it
 * returns. AppendUtf8 does the reverse for a single value, and EncodeUtf8 repeats it. The counting
 * and prefix functions decode nothing and look only at whether a byte is a continuation byte.
 */
#include "engine/Utf8.h"

namespace engine {

// The caller must keep `at` inside the text. The length is at least 1 even for malformed input,
// which is what lets the decoding loops end.
Utf8CodePoint Utf8Next(std::string_view text, size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return {lead, 1};
    char32_t cp;
    size_t extra;
    if ((lead & 0xE0) == 0xC0) {
        cp = lead & 0x1F;
        extra = 1;
    } else if ((lead & 0xF0) == 0xE0) {
        cp = lead & 0x0F;
        extra = 2;
    } else if ((lead & 0xF8) == 0xF0) {
        cp = lead & 0x07;
        extra = 3;
    } else {
        return {kReplacementCharacter, 1};
    }
    for (size_t k = 1; k <= extra; ++k) {
        if (at + k >= text.size()) return {kReplacementCharacter, 1};
        const auto next = static_cast<unsigned char>(text[at + k]);
        if (!IsUtf8Continuation(next)) return {kReplacementCharacter, 1};
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        cp = (cp << 6) | (next & 0x3F);
    }
    // Smallest value that needs each number of extra bytes, indexed by `extra`. C0 80 decodes to
    // 0, below 0x80, and is rejected as overlong.
    static constexpr char32_t kShortest[4] = {0, 0x80, 0x800, 0x10000};
    if (cp < kShortest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {kReplacementCharacter, 1};
    return {cp, extra + 1};
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacementCharacter;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        // U+00E9 splits into 3 and 0x29 and is written C3 A9.
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    // An upper bound, since each code point uses up at least one byte.
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const Utf8CodePoint next = Utf8Next(text, at);
        out.push_back(next.value);
        at += next.length;
    }
    return out;
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : text) AppendUtf8(out, cp);
    return out;
}

bool IsValidUtf8(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        const Utf8CodePoint next = Utf8Next(text, at);
        // U+FFFD written out (EF BF BD) is well-formed; one byte read as U+FFFD is not.
        if (next.value == kReplacementCharacter && next.length == 1) return false;
        at += next.length;
    }
    return true;
}

size_t Utf8CharacterCount(std::string_view text) {
    size_t n = 0;
    for (char c : text) n += IsUtf8Continuation(static_cast<unsigned char>(c)) ? 0 : 1;
    return n;
}

size_t Utf8PrefixOfCharacters(std::string_view text, size_t characters) {
    size_t seen = 0;
    // Stops at the lead byte of the first character beyond the limit. For "aéb" (61 C3 A9 62) and
    // 2 characters that is index 3.
    for (size_t i = 0; i < text.size(); ++i)
        if (!IsUtf8Continuation(static_cast<unsigned char>(text[i])) && ++seen > characters) return i;
    return text.size();
}

size_t Utf8PrefixOfBytes(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text.size();
    // text[end] is the first byte left out; while it is a continuation byte the cut is inside a
    // character and moves back. "aé" cut at 2 bytes gives 1. The size check above keeps this index
    // in range.
    size_t end = maxBytes;
    while (end > 0 && IsUtf8Continuation(static_cast<unsigned char>(text[end]))) --end;
    return end;
}

}  // namespace engine
