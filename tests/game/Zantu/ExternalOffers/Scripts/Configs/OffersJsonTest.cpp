/*
 * Pins down the JSON reader and writer that the offers configuration rests on. Text goes through
 * the strict parser, which either yields a value or throws a format error whose exact message is
 * compared. Typed getters then read members of an object and return the caller's fallback when the
 * kind does not fit. Further tests cover the bounds on nesting and length, which the reader
 * enforces before the text can cost much, and a round trip through the writer.
 */
#include "Zantu/ExternalOffers/Scripts/Configs/OffersJson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Zantu::ExternalOffers::Configs;

namespace {

// Turns both outcomes into text, so one comparison covers them: the error message, or "(parsed)"
// on success. Exceptions of other types pass through and fail the test.
std::string ErrorOf(const std::string& text) {
    try {
        OffersJson::Parse(text);
    } catch (const OffersJsonFormatError& e) {
        return e.what();
    }
    return "(parsed)";
}

TEST(OffersJsonTest, FormatErrorsNameWhatAndWhere) {
    struct Case {
        std::string text;
        std::string message;
    };
    // Positions start at zero. In "[1 2]" the bracket is 0, the 1 is 1, the space is 2 and the
    // unexpected 2 is at 3. For a bad escape the position is that of the character after the
    // backslash, and for bad hex digits that of the first of the four.
    const std::vector<Case> cases = {
        {"{}x", "Unexpected trailing content at position 2."},
        {"trueabc", "Unexpected trailing content at position 4."},
        {"", "Unexpected end of JSON."},
        {"   ", "Unexpected end of JSON."},
        {"[1,", "Unexpected end of JSON."},
        {"{\"a\":1", "Unexpected end of JSON."},
        {"+1", "Unexpected character '+' at position 0."},
        {"[1,]", "Unexpected character ']' at position 3."},
        {"{1:2}", "Expected object key at position 1."},
        {"{\"a\":1,}", "Expected object key at position 7."},
        {"{\"a\" 1}", "Expected ':' at position 5."},
        {"{\"a\":1 2}", "Expected ',' or '}' at position 7."},
        {"[1 2]", "Expected ',' or ']' at position 3."},
        {"\"abc", "Unterminated string."},
        {"\"a\\", "Unterminated escape sequence."},
        {"\"\\u12", "Incomplete \\u escape."},
        {"\"a\\qb\"", "Invalid escape '\\q' at position 3."},
        {"nul", "Invalid literal at position 0."},
        {"[tru]", "Invalid literal at position 1."},
        {"1-2", "Invalid number '1-2' at position 0."},
        {"[0, -]", "Invalid number '-' at position 4."},
        {"1e999", "Invalid number '1e999' at position 0."},
        {"\"\\uzz00\"", "Invalid number 'zz00' at position 3."},
        // Positions count UTF-16 code units: é is one unit (two UTF-8 bytes), 😀 two (four bytes).
        {"[\"\xC3\xA9\",x]", "Unexpected character 'x' at position 5."},
        {"[\"\xF0\x9F\x98\x80\",x]", "Unexpected character 'x' at position 6."},
        {"\xC3\xA9", "Unexpected character '\xC3\xA9' at position 0."},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.text), c.message) << c.text;
}

TEST(OffersJsonTest, NestingAndSizeBoundsRefuseHostileValues) {
    // The bound is inclusive: 64 open brackets are accepted, and the 65th, at index 64, is
    // refused.
    EXPECT_EQ(ErrorOf(std::string(64, '[') + std::string(64, ']')), "(parsed)");
    EXPECT_EQ(ErrorOf(std::string(65, '[') + std::string(65, ']')), "Nesting deeper than 64 at position 64.");
    // These arrays are never closed, yet the nesting error comes first. The parser gives up at the
    // bracket that goes too deep instead of descending through all 100000.
    EXPECT_EQ(ErrorOf(std::string(100000, '[')), "Nesting deeper than 64 at position 64.");
    // The two quotes and kMaxTextBytes - 2 letters hit the limit exactly. One trailing space,
    // harmless in a shorter text, then takes it over, so the length is checked on the raw text.
    const std::string big = "\"" + std::string(OffersJson::kMaxTextBytes - 2, 'a') + "\"";
    EXPECT_EQ(ErrorOf(big), "(parsed)");
    EXPECT_EQ(ErrorOf(big + " "), "JSON text is longer than 262144 bytes.");
    // The writer holds the same bound.
    JsonValue deep = JsonArray{};
    // One array wrapped 64 more times is 65 levels, one more than allowed.
    for (int i = 0; i < 64; ++i) deep = JsonArray{deep};
    EXPECT_THROW(OffersJson::Serialize(deep), OffersJsonFormatError);
}

TEST(OffersJsonTest, ValuesAndTheirKinds) {
    JsonValue list = OffersJson::Parse("  [true, null, -1.5e2]  ");
    ASSERT_TRUE(list.AsArray());
    ASSERT_EQ(list.AsArray()->size(), 3u);
    EXPECT_TRUE(*(*list.AsArray())[0].AsBool());
    EXPECT_TRUE((*list.AsArray())[1].IsNull());
    EXPECT_EQ(*(*list.AsArray())[2].AsReal(), -150.0);

    // The spelling decides the kind: a decimal point or an exponent makes a Real even when the
    // number is whole, as with 12.0 and 1e3.
    EXPECT_EQ(OffersJson::Parse("12").GetKind(), JsonValue::Kind::Integer);
    EXPECT_EQ(OffersJson::Parse("12.0").GetKind(), JsonValue::Kind::Real);
    EXPECT_EQ(OffersJson::Parse("1e3").GetKind(), JsonValue::Kind::Real);
    EXPECT_EQ(*OffersJson::Parse("-0").AsInteger(), 0);
    // Twenty nines do not fit in 64 bits, so the value falls back to a Real instead of failing. A
    // number too small for a double becomes 0, while one too large, such as 1e999, is a format
    // error.
    EXPECT_EQ(OffersJson::Parse("99999999999999999999").GetKind(), JsonValue::Kind::Real);
    EXPECT_EQ(*OffersJson::Parse("1e-400").AsReal(), 0.0);

    EXPECT_EQ(*OffersJson::Parse("\"\\u0041\"").AsString(), "A");
    EXPECT_EQ(*OffersJson::Parse("\"\\u 41 \"").AsString(), "A");  // white space inside the four
    // The two escapes form one surrogate pair, which has to be joined into a single code point
    // before it is written as four UTF-8 bytes.
    EXPECT_EQ(*OffersJson::Parse("\"\\ud83d\\ude00\"").AsString(), "\xF0\x9F\x98\x80");
    EXPECT_EQ(*OffersJson::Parse("\"\\ud83dx\"").AsString(), "\xEF\xBF\xBDx");  // lone surrogate
    EXPECT_EQ(*OffersJson::Parse("\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"").AsString(), "\"\\/\b\f\n\r\t");
    EXPECT_EQ(*OffersJson::Parse("\"a\nb\"").AsString(), "a\nb");  // raw line breaks are kept

    // With a repeated key the later value wins but the first position is kept: "a" stays at index
    // 0 and now holds 2.
    JsonValue obj = OffersJson::Parse("{\"a\":1,\"b\":0,\"a\":2}");
    ASSERT_TRUE(obj.AsObject());
    ASSERT_EQ(obj.AsObject()->Size(), 2u);
    EXPECT_EQ(obj.AsObject()->Entries()[0].first, "a");
    EXPECT_EQ(*obj.AsObject()->Entries()[0].second.AsInteger(), 2);
}

TEST(OffersJsonTest, TryParseObjectOnlyGivesObjects) {
    // Absent, blank, non-object and broken input all give a null pointer, so callers can test one
    // result and need no try block.
    EXPECT_EQ(OffersJson::TryParseObject(std::nullopt), nullptr);
    EXPECT_EQ(OffersJson::TryParseObject(std::string("")), nullptr);
    EXPECT_EQ(OffersJson::TryParseObject(std::string("   ")), nullptr);
    EXPECT_EQ(OffersJson::TryParseObject(std::string("[1,2]")), nullptr);
    EXPECT_EQ(OffersJson::TryParseObject(std::string("{")), nullptr);
    EXPECT_NE(OffersJson::TryParseObject(std::string("{}")), nullptr);
    // The same array text parses with Parse, which shows that it was refused above for its kind
    // and not its form.
    EXPECT_EQ(OffersJson::Parse("[1,2]").AsArray()->size(), 2u);
}

TEST(OffersJsonTest, TypedGettersFallBackOnOtherKinds) {
    auto o = OffersJson::TryParseObject(std::string(
        R"({"big":4294967301,"r":2.9,"n":-2.9,"t":"5","one":1,"three":3,"huge":1e300,"tiny":-1e300,"s":"x","nul":null,"o":{},"l":[]})"));
    ASSERT_TRUE(o);
    // This is a borrowed pointer: the object behind it is owned by o, which has to outlive every
    // getter call.
    const JsonObject* p = o.get();
    // 4294967301 is 2^32 + 5. An Integer too wide for 32 bits keeps its low bits, which gives 5,
    // whereas a Real out of range, such as 1e300, is held at the nearest limit.
    EXPECT_EQ(OffersJson::GetInt(p, "big", -1), 5);
    EXPECT_EQ(OffersJson::GetInt(p, "r", -1), 2);
    // Fractions are cut toward zero, so -2.9 becomes -2 and not -3.
    EXPECT_EQ(OffersJson::GetInt(p, "n", -1), -2);
    EXPECT_EQ(OffersJson::GetInt(p, "t", -1), -1);
    EXPECT_EQ(OffersJson::GetInt(p, "huge", -1), 2147483647);
    EXPECT_EQ(OffersJson::GetInt(p, "tiny", -1), -2147483647 - 1);
    EXPECT_EQ(OffersJson::GetLong(p, "big", -1), 4294967301);
    EXPECT_EQ(OffersJson::GetLong(p, "huge", -1), INT64_MAX);
    EXPECT_EQ(OffersJson::GetLong(p, "tiny", -1), INT64_MIN);
    EXPECT_EQ(OffersJson::GetLong(p, "missing", 7), 7);
    // Kinds are not converted to each other: the number 1 is not true, and the text "5" above is
    // not 5.
    EXPECT_FALSE(OffersJson::GetBool(p, "one", false));
    EXPECT_FLOAT_EQ(OffersJson::GetFloat(p, "three", 0), 3.0f);
    EXPECT_EQ(OffersJson::GetString(p, "one", "fb"), "fb");
    EXPECT_EQ(OffersJson::GetString(p, "s"), "x");
    EXPECT_EQ(OffersJson::GetString(p, "nul"), std::nullopt);
    EXPECT_TRUE(OffersJson::GetObject(p, "o"));
    EXPECT_FALSE(OffersJson::GetObject(p, "l"));
    EXPECT_TRUE(OffersJson::GetArray(p, "l"));
    EXPECT_EQ(OffersJson::GetInt(nullptr, "x", 9), 9);

    int32_t out = 0;
    // NaN has no integer counterpart, so the conversion reports failure instead of choosing a
    // number.
    EXPECT_FALSE(OffersJson::ToInt32(JsonValue(std::nan("")), out));
    EXPECT_FALSE(OffersJson::ToInt32(JsonValue("7"), out));
}

TEST(OffersJsonTest, WriterIsCompactAndReadsBack) {
    JsonObject o;
    o.Set("t", "a\"b\\c\n\x01/\xC3\xA9");
    o.Set("n", JsonValue());
    o.Set("l", JsonArray{JsonValue(true), JsonValue(int64_t{-3}), JsonValue(0.1)});
    const std::string text = OffersJson::Serialize(JsonValue(o));
    EXPECT_EQ(text, "{\"t\":\"a\\\"b\\\\c\\n\\u0001/\xC3\xA9\",\"n\":null,\"l\":[true,-3,0.1]}");
    EXPECT_EQ(OffersJson::Serialize(OffersJson::Parse(text)), text);
}

}  // namespace
