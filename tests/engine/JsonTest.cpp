/*
 * Checks the JSON layer at two levels: records turned into text and back through JsonUtility, and
 * raw documents parsed and limited through Json. Two small records, one nested in the other,
 * supply the kinds of field under test; each lists its fields in VisitFields, and the defaulted
 * equality lets a test compare whole records. The fixture empties the captured log before each
 * test, so a check for a warning or for silence sees that test's messages alone. Expected records
 * are mostly built by changing a default one, so a field left unmentioned must have stayed as it
 * was.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Debug.h"
#include "engine/Json.h"

using engine::Debug;
using engine::Json;
using engine::JsonUtility;

namespace {

struct Inner {
    static constexpr const char* kRecordName = "Inner";
    // The defaults are neither zero nor empty, so a missing field can be told from a zeroed one:
    // {"a":2} must give s = "x", and {"s":"k"} must give a = 1.
    int a = 1;
    std::string s = "x";
    // Fields are passed as lvalues, so one list can serve both reading and filling the record. The
    // order of the calls is the order of the keys in the text.
    template <class V>
    void VisitFields(V& v) {
        v("a", a);
        v("s", s);
    }
    bool operator==(const Inner&) const = default;
};

// The numbers are part of the text format: a mode is written and read as its number, so
// renumbering changes the expected strings.
enum class Mode { Off = 0, On = 1, Auto = 2 };

struct Settings {
    // The malformed-text test searches the logged warning for this same word; change both
    // together.
    static constexpr const char* kRecordName = "Settings";
    int i = 5;
    int64_t big = 0;
    bool flag = false;
    float f = 0.5f;
    double d = 0.25;
    std::string name = "n";
    // Starts non-empty so that replacing differs from appending: reading [3,4,5] must leave three
    // numbers, not five.
    std::vector<int> ints{1, 2};
    std::vector<Inner> inners;
    Inner inner;
    std::vector<std::string> tags;
    Mode mode = Mode::Off;
    template <class V>
    void VisitFields(V& v) {
        v("i", i);
        v("big", big);
        v("flag", flag);
        v("f", f);
        v("d", d);
        v("name", name);
        v("ints", ints);
        v("inners", inners);
        v("inner", inner);
        v("tags", tags);
        v("mode", mode);
    }
    bool operator==(const Settings&) const = default;
};

class JsonTest : public ::testing::Test {
protected:
    void SetUp() override { Debug::ClearCaptured(); }
};

}  // namespace

TEST_F(JsonTest, WritesFieldsInDeclarationOrder) {
    Settings s;
    EXPECT_EQ(JsonUtility::ToJson(s),
              R"({"i":5,"big":0,"flag":false,"f":0.5,"d":0.25,"name":"n","ints":[1,2],"inners":[],)"
              R"("inner":{"a":1,"s":"x"},"tags":[],"mode":0})");
    s.f = 0.1f;  // written in its shortest form
    s.inners = {{7, "q\"uote"}};
    s.mode = Mode::Auto;
    const std::string text = JsonUtility::ToJson(s);
    // Widened to a double, 0.1f would print as 0.10000000149011612; the comma straight after 0.1
    // rules that out.
    EXPECT_NE(text.find(R"("f":0.1,)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("inners":[{"a":7,"s":"q\"uote"}])"), std::string::npos) << text;

    const std::string pretty = JsonUtility::ToJson(Inner{}, true);
    EXPECT_EQ(pretty, "{\n    \"a\": 1,\n    \"s\": \"x\"\n}");

    // Text that is not UTF-8 is written with replacement characters rather than throwing.
    Inner bad{1, std::string("a\xff") + "b"};
    // EF BF BD is U+FFFD in UTF-8. The literal is split before the b because b is a hex digit and
    // would otherwise join the \xBD escape.
    EXPECT_EQ(JsonUtility::ToJson(bad), "{\"a\":1,\"s\":\"a\xEF\xBF\xBD" "b\"}");
}

TEST_F(JsonTest, RoundTrip) {
    Settings s;
    s.i = -42;
    s.big = INT64_MIN;
    s.flag = true;
    s.f = 3.14159f;
    // Far below the smallest float, so this comes back as zero if doubles ever pass through a
    // float.
    s.d = 1e-300;
    s.name = "héllo\n\t\"x\"";
    // An empty array has to replace the default {1, 2}; a reader that skipped empty arrays would
    // fail here.
    s.ints = {};
    s.inners = {{1, "a"}, {2, "b"}};
    s.inner = {9, ""};
    s.tags = {"t1", "", "t3"};
    s.mode = Mode::On;
    for (bool pretty : {false, true}) {
        EXPECT_EQ(JsonUtility::FromJson<Settings>(JsonUtility::ToJson(s, pretty)), s);
    }
}

TEST_F(JsonTest, OverwriteKeepsWhatTheTextDoesNotValidlyGive) {
    struct Case {
        const char* name;
        const char* text;
        std::function<void(Settings&)> expect;  // applied to defaults: what the result must equal
    };
    // A value of the wrong type or out of range leaves its field alone. An array element has no
    // old value to keep, so it becomes its type's default: [1,"2",3.5,4] gives {1, 0, 0, 4}. Whole
    // numbers in float form count as integers, so 1e3 gives 1000 while 1.5 is refused. The two
    // int64 overflow rows differ in kind: 2^63 still fits an unsigned 64-bit number, but 2^64 fits
    // no 64-bit integer and nlohmann reads it as a double.
    const Case cases[] = {
        {"empty object", "{}", [](Settings&) {}},
        {"some fields", R"({"i":7,"name":"z"})", [](Settings& s) { s.i = 7; s.name.assign(1, 'z'); }},
        {"unknown fields ignored", R"({"nope":1,"inner":{"zz":[1,2]},"i":8})", [](Settings& s) { s.i = 8; }},
        {"nested record partially", R"({"inner":{"s":"y"}})", [](Settings& s) { s.inner.s.assign(1, 'y'); }},
        {"vector replaced", R"({"ints":[3,4,5],"tags":["a"]})", [](Settings& s) { s.ints = {3, 4, 5}; s.tags = {"a"}; }},
        {"vector of records", R"({"inners":[{"a":2},{"s":"k"}]})", [](Settings& s) { s.inners = {{2, "x"}, {1, "k"}}; }},
        {"wrong element type defaults", R"({"ints":[1,"2",3.5,4]})", [](Settings& s) { s.ints = {1, 0, 0, 4}; }},
        {"wrong types keep values",
         R"({"i":"7","big":true,"flag":1,"f":"x","d":null,"name":3,"ints":{},"inners":7,"inner":[],"tags":"a","mode":"On"})",
         [](Settings&) {}},
        {"int too big keeps value", R"({"i":3000000000,"mode":-99999999999})", [](Settings&) {}},
        {"int too small keeps value", R"({"i":-2147483649})", [](Settings&) {}},
        {"int limits fit", R"({"i":-2147483648,"big":9223372036854775807})",
         [](Settings& s) { s.i = INT32_MIN; s.big = INT64_MAX; }},
        {"int64 overflow keeps value", R"({"big":9223372036854775808})", [](Settings&) {}},
        {"huge int64 keeps value", R"({"big":18446744073709551616})", [](Settings&) {}},
        {"whole number in float form", R"({"i":1e3,"big":-2.0})", [](Settings& s) { s.i = 1000; s.big = -2; }},
        {"fractional into int keeps value", R"({"i":1.5})", [](Settings&) {}},
        {"float out of range keeps value", R"({"f":1e300,"d":1e300})", [](Settings& s) { s.d = 1e300; }},
        {"int into float", R"({"f":2,"d":-3})", [](Settings& s) { s.f = 2; s.d = -3; }},
        {"enum by number", R"({"mode":2})", [](Settings& s) { s.mode = Mode::Auto; }},
        {"duplicate key: last wins", R"({"i":1,"i":2})", [](Settings& s) { s.i = 2; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Settings got;
        // True means the text as a whole was accepted; the rows with unusable field values expect
        // it too.
        EXPECT_TRUE(JsonUtility::FromJsonOverwrite(c.text, got));
        Settings want;
        c.expect(want);
        EXPECT_EQ(got, want) << JsonUtility::ToJson(got);
        // FromJson has no record to start from, so it must match an overwrite of a default one.
        EXPECT_EQ(JsonUtility::FromJson<Settings>(c.text), want);
    }
    // Overwrite starts from the record's current values, not the defaults.
    Settings s;
    s.name = "kept";
    ASSERT_TRUE(JsonUtility::FromJsonOverwrite(R"({"i":1})", s));
    EXPECT_EQ(s.name, "kept");
    EXPECT_EQ(s.i, 1);
    // The log is not cleared between rows, so this covers the whole table: an unusable field value
    // is passed over in silence.
    EXPECT_TRUE(Debug::Captured().empty());
}

TEST_F(JsonTest, MalformedTextLeavesTheRecordAndWarns) {
    // The brackets balance, so it is the depth that is on trial here: a recursive reader could run
    // out of stack.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string deepObj = "{\"i\":" + std::string(5000, '[') + std::string(5000, ']') + "}";
    // Reading is stricter than writing: ToJson replaces such a byte, while here it makes the whole
    // text refused.
    const std::string notUtf8 = std::string("{\"name\":\"a\xff\"}");
    // Valid JSON that is not an object, such as 3 or null, is refused as well. The last text is
    // given its length, 8, to keep the NUL after the seven visible characters.
    const std::string cases[] = {"", "   ", "{", R"({"i":})", R"({"i":1,})", R"({"i":1} x)", "{'i':1}",
                                 "[1,2]", "3", "null", "\"text\"", deep, deepObj, notUtf8, std::string("{\"i\":1}\0", 8)};
    for (const auto& text : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        // Cleared on each round, or the warning of an earlier text would satisfy the check below.
        Debug::ClearCaptured();
        Settings s;
        // Neither the default 5 nor the 1 that some texts carry, so both a reset and a half-done
        // write would show.
        s.i = 77;
        EXPECT_FALSE(JsonUtility::FromJsonOverwrite(text, s));
        EXPECT_EQ(s.i, 77);
        EXPECT_TRUE(Debug::CapturedContains(engine::LogType::Warning, "Settings")) << "no warning logged";
        EXPECT_EQ(JsonUtility::FromJson<Settings>(text), Settings{});
    }
}

TEST_F(JsonTest, TryParseNeverThrows) {
    nlohmann::json doc;
    std::string error;
    ASSERT_TRUE(Json::TryParse(R"({"a":[1,2,{"b":null}],"c":"d"})", doc, &error));
    EXPECT_EQ(doc["a"][2].is_object(), true);
    EXPECT_EQ(doc["c"], "d");
    // The limit itself is still allowed; one level more is refused below.
    ASSERT_TRUE(Json::TryParse(std::string(Json::kMaxDepth, '[') + std::string(Json::kMaxDepth, ']'), doc));

    for (const std::string& bad : {std::string("{\"a\":"), std::string("nul"), std::string(300, '{'),
                                  std::string(Json::kMaxDepth + 1, '[') + std::string(Json::kMaxDepth + 1, ']')}) {
        error.clear();
        // A non-null start value, so the null check below proves that a failed parse resets the
        // document.
        doc = 1;
        EXPECT_FALSE(Json::TryParse(bad, doc, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(doc.is_null());
        EXPECT_FALSE(Json::TryParse(bad, doc));  // no error text wanted
    }
    // Brackets inside strings do not count as nesting.
    std::string quoted(1000, '[');
    quoted.insert(quoted.begin(), '"');
    quoted.push_back('"');
    EXPECT_TRUE(Json::TryParse(quoted, doc));
}

TEST_F(JsonTest, AFormattedDocumentIsAnObjectNamingExactlyItsFormat) {
    struct Case {
        const char* text;
        const char* error;  // empty: accepted
    } cases[] = {
        {R"({"format":"offer-view/1","root":{}})", ""},
        {R"({"format":"offer-view/1"})", ""},
        {R"({"format":"offer-view/2"})", "format is not offer-view/1"},
        {R"({"format":"offer-view/1 "})", "format is not offer-view/1"},
        {R"({"format":1})", "format is not offer-view/1"},
        {R"({"root":{}})", "format is not offer-view/1"},
        {R"(["format","offer-view/1"])", "not a JSON object"},
        {R"("offer-view/1")", "not a JSON object"},
    };
    // Acceptance needs an exact string match: a trailing space, another number after the slash, a
    // non-string or a missing key all give the same message. A document that is no object gets its
    // own message, and an accepted one must leave the error empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        nlohmann::json doc;
        std::string error;
        EXPECT_EQ(Json::TryParseFormat(c.text, "offer-view/1", doc, &error), *c.error == '\0');
        EXPECT_EQ(error, c.error);
    }
    nlohmann::json doc;
    std::string error;
    EXPECT_FALSE(Json::TryParseFormat(R"({"format":)", "offer-view/1", doc, &error));
    EXPECT_FALSE(error.empty()) << "the parser's own reason";
    EXPECT_FALSE(Json::TryParseFormat("[]", "offer-view/1", doc)) << "no error text wanted";
}

TEST_F(JsonTest, LimitsRefuseDeepNestingAndNulBytesBeforeAnyParsing) {
    struct Case {
        const char* name;
        std::string text;
        bool accepted;
        const char* reason;
    } cases[] = {
        {"plain object", R"({"a":[1,{"b":"]]]"}]})", true, ""},
        {"at the depth limit", std::string(Json::kMaxDepth, '[') + std::string(Json::kMaxDepth, ']'), true, ""},
        {"one past the limit", std::string(Json::kMaxDepth + 1, '{'), false, "nesting deeper than 256 levels"},
        {"100000 deep", std::string(100000, '[') + std::string(100000, ']'), false, "nesting deeper than 256 levels"},
        {"NUL bytes and garbage after a document", std::string("{}\0\0garbage", 11), false, "NUL byte at offset 2"},
        {"one NUL at the end", std::string("[1]\0", 4), false, "NUL byte at offset 3"},
        {"NUL inside a string", std::string("\"a\0b\"", 5), false, "NUL byte at offset 2"},
    };
    // The NUL rows are built with explicit lengths, since a plain C string would end at the first
    // NUL. Offsets count from zero: in {} followed by NULs the first one is at 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(Json::CheckLimits(c.text, &error), c.accepted);
        EXPECT_EQ(error, c.reason);
        nlohmann::json doc = 1;
        error.clear();
        EXPECT_EQ(Json::TryParse(c.text, doc, &error), c.accepted);
        if (!c.accepted) {
            // The same reason as from CheckLimits, so the limits are applied ahead of the parser:
            // 257 unclosed braces are reported as too deep, not as a syntax error.
            EXPECT_EQ(error, c.reason);
            EXPECT_TRUE(doc.is_null());
        }
    }
}
