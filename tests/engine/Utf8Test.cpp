#include "engine/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::DecodeUtf8;
using engine::EncodeUtf8;

constexpr char32_t R = engine::kReplacementCharacter;

// Each text, what it decodes to, and whether it is well-formed.
struct DecodeCase {
    const char* name;
    std::string text;
    std::u32string codePoints;
    bool valid;
};

class Utf8Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8Decode, ReadsEachSequenceOrOneReplacementPerBadByte) {
    const DecodeCase& c = GetParam();
    EXPECT_EQ(DecodeUtf8(c.text), c.codePoints);
    EXPECT_EQ(engine::IsValidUtf8(c.text), c.valid);
    // Stepping by hand gives the same code points, and the lengths add up to the text.
    std::u32string stepped;
    size_t at = 0;
    while (at < c.text.size()) {
        const engine::Utf8CodePoint next = engine::Utf8Next(c.text, at);
        ASSERT_GE(next.length, 1u);
        stepped.push_back(next.value);
        at += next.length;
    }
    EXPECT_EQ(at, c.text.size());
    EXPECT_EQ(stepped, c.codePoints);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Decode,
    ::testing::Values(
        DecodeCase{"empty", "", U"", true},
        DecodeCase{"ascii", "ab c", U"ab c", true},
        DecodeCase{"two_bytes", "h\xC3\xA9", U"h\u00E9", true},
        DecodeCase{"three_bytes", "\xE2\x82\xAC", U"\u20AC", true},
        DecodeCase{"four_bytes", "\xF0\x9F\x98\x80", U"\U0001F600", true},
        DecodeCase{"smallest_of_each_length", std::string("\x00\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80", 10),
                   std::u32string{0, 0x80, 0x800, 0x10000}, true},
        DecodeCase{"largest_code_point", "\xF4\x8F\xBF\xBF", std::u32string{0x10FFFF}, true},
        DecodeCase{"replacement_written_out", "\xEF\xBF\xBD", std::u32string{R}, true},
        DecodeCase{"stray_continuation", "a\x80" "b", std::u32string{U'a', R, U'b'}, false},
        DecodeCase{"byte_ff", "a\xFF" "b", std::u32string{U'a', R, U'b'}, false},
        DecodeCase{"cut_at_the_end", "b\xC3", std::u32string{U'b', R}, false},
        DecodeCase{"cut_four_bytes_goes_on_at_the_next_byte", "\xF0\x9F\x98" "a", std::u32string{R, R, R, U'a'}, false},
        DecodeCase{"lead_without_continuation", "\xE2" "ab", std::u32string{R, U'a', U'b'}, false},
        DecodeCase{"overlong_two_bytes", "\xC0\xAF", std::u32string{R, R}, false},
        DecodeCase{"overlong_three_bytes", "\xE0\x80\xAF", std::u32string{R, R, R}, false},
        DecodeCase{"overlong_four_bytes", "\xF0\x8F\xBF\xBF", std::u32string{R, R, R, R}, false},
        DecodeCase{"surrogate", "\xED\xA0\x80", std::u32string{R, R, R}, false},
        DecodeCase{"past_10ffff", "\xF4\x90\x80\x80", std::u32string{R, R, R, R}, false},
        DecodeCase{"five_byte_lead", "\xF8\x88\x80\x80\x80", std::u32string{R, R, R, R, R}, false},
        // Leads of five and six bytes whose first four bytes would read as a code point in range.
        DecodeCase{"five_byte_lead_in_range", "\xF8\x90\x80\x80", std::u32string{R, R, R, R}, false},
        DecodeCase{"six_byte_lead_in_range", "\xFC\x80\x80\x80", std::u32string{R, R, R, R}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A view may end inside a longer buffer: nothing past its end is read.
TEST(Utf8Decode, StopsAtTheEndOfAViewInsideALongerBuffer) {
    const std::string buffer = "a\xC3\xA9\xE2\x82\xAC";
    EXPECT_EQ(DecodeUtf8(std::string_view(buffer).substr(0, 2)), (std::u32string{U'a', R}));
    EXPECT_EQ(DecodeUtf8(std::string_view(buffer).substr(0, 5)), (std::u32string{U'a', 0xE9, R, R}));
    EXPECT_FALSE(engine::IsValidUtf8(std::string_view(buffer).substr(0, 2)));
    // A view exactly at the byte cap is whole, whatever follows it in the buffer.
    EXPECT_EQ(engine::Utf8PrefixOfBytes(std::string_view(buffer).substr(0, 3), 3), 3u);
    EXPECT_EQ(engine::Utf8PrefixOfBytes(std::string_view(buffer).substr(0, 2), 2), 2u);
}

TEST(Utf8Encode, WritesEachLengthAndReplacesWhatIsNoCodePoint) {
    const struct {
        char32_t cp;
        std::string utf8;
    } cases[] = {
        {U'a', "a"},           {0x7F, "\x7F"},           {0x80, "\xC2\x80"},          {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"}, {0xFFFF, "\xEF\xBF\xBF"}, {0x10000, "\xF0\x90\x80\x80"}, {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0xD800, "\xEF\xBF\xBD"}, {0xDFFF, "\xEF\xBF\xBD"}, {0x110000, "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        std::string out = "<";
        engine::AppendUtf8(out, c.cp);
        EXPECT_EQ(out, "<" + c.utf8) << std::hex << static_cast<unsigned>(c.cp);
        EXPECT_EQ(EncodeUtf8(std::u32string(1, c.cp)), c.utf8);
    }
    const std::string mixed = "h\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80";
    EXPECT_EQ(EncodeUtf8(DecodeUtf8(mixed)), mixed);
}

// Counting and cutting go by lead bytes: a malformed byte is one character, a stray continuation
// byte none, and no cut splits a sequence.
TEST(Utf8Characters, CountAndCutByLeadBytes) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";  // a é € 😀 z: bytes 1 2 3 4 1
    EXPECT_EQ(engine::Utf8CharacterCount(""), 0u);
    EXPECT_EQ(engine::Utf8CharacterCount(text), 5u);
    EXPECT_EQ(engine::Utf8CharacterCount("\x80\x80" "a\xFF"), 2u);

    const size_t byCharacters[] = {0, 1, 3, 6, 10, 11, 11};
    for (size_t n = 0; n < std::size(byCharacters); ++n)
        EXPECT_EQ(engine::Utf8PrefixOfCharacters(text, n), byCharacters[n]) << n << " characters";
    // Continuation bytes before the first lead byte ride along with the first character.
    EXPECT_EQ(engine::Utf8PrefixOfCharacters("\x80\x80" "ab", 1), 3u);
    EXPECT_EQ(engine::Utf8PrefixOfCharacters("\x80\x80" "ab", 0), 2u);

    const size_t byBytes[] = {0, 1, 1, 3, 3, 3, 6, 6, 6, 6, 10, 11, 11};
    for (size_t n = 0; n < std::size(byBytes); ++n) EXPECT_EQ(engine::Utf8PrefixOfBytes(text, n), byBytes[n]) << n << " bytes";
    EXPECT_EQ(engine::Utf8PrefixOfBytes("\x80\x80\x80", 2), 0u);
}

}  // namespace
