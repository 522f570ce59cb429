#pragma once
// UTF-8 text, one code point or one character at a time.
//
//   size_t at = 0;
//   while (at < text.size()) { auto [cp, length] = engine::Utf8Next(text, at); at += length; ... }
//
// Decoding never fails: a byte that starts no well-formed sequence (a stray continuation byte, a
// lead byte without its continuation bytes, an overlong form, a surrogate, a value past U+10FFFF)
// reads as U+FFFD and decoding goes on at the very next byte.  Encoding writes U+FFFD for a value
// that is no code point (a surrogate or past U+10FFFF).
//
// The counting helpers go by lead bytes: every byte that is not a continuation byte (10xxxxxx)
// starts a character, so a cut never splits a well-formed sequence and a malformed byte counts as
// one character.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Whether the byte continues a sequence (10xxxxxx) rather than starting one.
constexpr bool IsUtf8Continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The code point starting at byte `at` (< text.size()) and how many bytes it takes.
struct Utf8CodePoint {
    char32_t value;
    size_t length;
};
Utf8CodePoint Utf8Next(std::string_view text, size_t at);

// One code point appended as UTF-8.
void AppendUtf8(std::string& out, char32_t codePoint);

// UTF-8 to code points and back.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);

// Whether the text is well-formed UTF-8 throughout.
bool IsValidUtf8(std::string_view text);

// How many characters the text holds (its lead bytes).
size_t Utf8CharacterCount(std::string_view text);
// The length in bytes of the first `characters` characters (the whole text when it is shorter).
size_t Utf8PrefixOfCharacters(std::string_view text, size_t characters);
// The length in bytes of the longest prefix of at most `maxBytes` bytes that cuts no character in two.
size_t Utf8PrefixOfBytes(std::string_view text, size_t maxBytes);

}  // namespace engine
