/*
 * Checks the strict text-to-number readers and the trimming that may go before them. Two helpers
 * turn a reader's success flag and output parameter into an optional, so a table row can state a
 * refusal as nullopt. The same helpers check on each refusal that the output was left alone, which
 * makes that rule part of every refused row.
 */
#include "engine/Parse.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

using engine::Parse;

namespace {

// Fits int16_t, the narrowest type read here, and is exact as a float, so the casts below keep its
// value. No text in the tables reads as this number.
constexpr int kUntouched = 12345;

template <class I>
std::optional<I> Integer(std::string_view text) {
    I v = static_cast<I>(kUntouched);
    if (!Parse::TryInteger(text, v)) {
        EXPECT_EQ(v, static_cast<I>(kUntouched)) << "a refused text changed the output";
        return std::nullopt;
    }
    return v;
}

// The reader is a template argument, so the same checks serve TryDouble and TryFloat.
template <class F, bool (*Read)(std::string_view, F&)>
std::optional<F> Floating(std::string_view text) {
    F v = static_cast<F>(kUntouched);
    if (!Read(text, v)) {
        EXPECT_EQ(v, static_cast<F>(kUntouched)) << "a refused text changed the output";
        return std::nullopt;
    }
    return v;
}

}  // namespace

TEST(ParseTest, IntegersAreTheWholeTextWithAtMostOneSign) {
    struct Case {
        // A std::string, not a C string, so the row holding 5 and a NUL keeps both bytes and the
        // NUL is refused as trailing text.
        std::string text;
        std::optional<int> value;
    } cases[] = {
        {"0", 0},
        {"42", 42},
        {"-7", -7},
        {"+7", 7},
        {"-0", 0},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-5", std::nullopt},
        {"-+5", std::nullopt},
        {"++5", std::nullopt},
        {"--5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"+ 5", std::nullopt},
        {"- 5", std::nullopt},
        {"5-", std::nullopt},
        {"1 000", std::nullopt},
        {"1,000", std::nullopt},
        {"5.0", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
        {"12abc", std::nullopt},
        {"abc", std::nullopt},
        {std::string("5\0", 2), std::nullopt},
        {"\xd9\xa5", std::nullopt},  // ARABIC-INDIC DIGIT FIVE is no digit here
    };
    for (const Case& c : cases) {
        // The added quotes make leading and trailing blanks visible in a failure message.
        SCOPED_TRACE("\"" + c.text + "\"");
        EXPECT_EQ(Integer<int>(c.text), c.value);
    }
}

TEST(ParseTest, EachIntegerTypeChecksItsOwnRange) {
    // This is 2^32 + 1. Cut to 32 bits it would read as 1, which the int check below rules out.
    EXPECT_EQ(Integer<int64_t>("4294967297"), int64_t{4294967297});
    EXPECT_EQ(Integer<int64_t>("-9223372036854775808"), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(Integer<int64_t>("9223372036854775808"), std::nullopt);
    EXPECT_EQ(Integer<int>("4294967297"), std::nullopt);  // never cut to its low bits
    EXPECT_EQ(Integer<uint64_t>("18446744073709551615"), std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(Integer<uint64_t>("+3"), uint64_t{3});
    // An unsigned type takes no minus sign, not even on zero.
    EXPECT_EQ(Integer<unsigned>("-1"), std::nullopt);
    EXPECT_EQ(Integer<unsigned>("-0"), std::nullopt);
    EXPECT_EQ(Integer<int16_t>("32768"), std::nullopt);
    EXPECT_EQ(Integer<int16_t>("-32768"), int16_t{-32768});
}

// Overflow is a refusal, not infinity: 1e400 is beyond the largest double, about 1.8e308. The
// value 9223372036854775808 is 2^63, too big for int64_t but exact as a double, so integer limits
// play no part.
TEST(ParseTest, FloatingPointIsFiniteDecimalText) {
    struct Case {
        std::string text;
        std::optional<double> value;
    } cases[] = {
        {"7.9", 7.9},
        {"-7.9", -7.9},
        {"+7.9", 7.9},
        {"42", 42.0},
        {".5", 0.5},
        {"-.5", -0.5},
        {"1e3", 1000.0},
        {"1E-2", 0.01},
        {"-0", -0.0},
        {"9223372036854775808", 9223372036854775808.0},
        {"1e400", std::nullopt},
        {"-1e400", std::nullopt},
        {"inf", std::nullopt},
        {"-Infinity", std::nullopt},
        {"nan", std::nullopt},
        {"NaN", std::nullopt},
        {"0x1p3", std::nullopt},
        {"", std::nullopt},
        {".", std::nullopt},
        {"+", std::nullopt},
        {"+-5", std::nullopt},
        {"-+5", std::nullopt},
        {"--5", std::nullopt},
        {" 1.5", std::nullopt},
        {"1.5 ", std::nullopt},
        {"1,5", std::nullopt},  // the decimal point is '.', whatever the locale
        {"1.5.2", std::nullopt},
        {"1e", std::nullopt},
        {"7.9f", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        // The extra parentheses keep the comma between the template arguments from splitting the
        // macro's arguments.
        EXPECT_EQ((Floating<double, &Parse::TryDouble>(c.text)), c.value);
    }
}

TEST(ParseTest, FloatRefusesWhatDoesNotFitAFloat) {
    EXPECT_EQ((Floating<float, &Parse::TryFloat>("7.9")), 7.9f);  // the nearest float, not a narrowed double
    EXPECT_EQ((Floating<float, &Parse::TryFloat>("-0.1")), -0.1f);
    // Just under the largest float, about 3.403e38.
    EXPECT_EQ((Floating<float, &Parse::TryFloat>("3.4e38")), 3.4e38f);
    EXPECT_EQ((Floating<float, &Parse::TryFloat>("1e39")), std::nullopt);  // fits a double, not a float
    EXPECT_EQ((Floating<float, &Parse::TryFloat>("+-1")), std::nullopt);
    EXPECT_EQ((Floating<float, &Parse::TryFloat>("nan")), std::nullopt);
}

TEST(ParseTest, TrimDropsAsciiWhiteSpaceAtBothEndsOnly) {
    struct Case {
        std::string text, trimmed;
    } cases[] = {
        {"", ""},
        {"   ", ""},
        {" 5 ", "5"},
        {"\t\r\n\v\f-5\n", "-5"},
        {"1 000", "1 000"},
        {" a b ", "a b"},
        {"\xc2\xa0" "5", "\xc2\xa0" "5"},  // a no-break space is not ASCII white space
    };
    // Blanks inside the text stay, so 1 000 is unchanged and TryInteger would still refuse it.
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        EXPECT_EQ(Parse::Trim(c.text), c.trimmed);
    }
    int v = 0;
    // TryInteger refuses blanks by itself, so a caller that accepts padded input has to trim
    // first.
    EXPECT_TRUE(Parse::TryInteger(Parse::Trim("  +12\t"), v));
    EXPECT_EQ(v, 12);
}
