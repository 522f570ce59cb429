#pragma once
// OffersJson: the offers package's own small JSON reader and writer, for remote-configuration
// values.  Pure functions, no state.
//
//   auto obj = OffersJson::TryParseObject(text);          // null when not a JSON object
//   int n = OffersJson::GetInt(obj.get(), "repeat_every_n_levels", 0);
//
// Values: null, booleans, 64-bit integers (numbers without '.' or 'e' that fit), reals (every
// other number), texts (UTF-8; "\u" escapes resolved, a surrogate pair of escapes gives one code
// point, a lone surrogate becomes U+FFFD), lists, and objects whose entries keep the order in
// which their keys first appeared (a repeated key keeps its place and takes the last value).
//
// Errors are OffersJsonFormatError with a position counted in UTF-16 code units from 0:
//   "Unexpected trailing content at position N."   "Unexpected end of JSON."
//   "Unexpected character 'c' at position N."      "Expected object key at position N."
//   "Expected ':' at position N."                  "Expected ',' or '}' at position N."
//   "Expected ',' or ']' at position N."           "Unterminated string."
//   "Unterminated escape sequence."                "Incomplete \u escape."
//   "Invalid escape '\c' at position N."           "Invalid literal at position N."
//   "Invalid number 'run' at position N."
// A remote value cannot exhaust the stack or the memory: texts over kMaxTextBytes and nesting
// deeper than kMaxDepth are refused with a format error as well ("JSON text is longer than 262144
// bytes.", "Nesting deeper than 64 at position N."); the writer refuses the same depth.  A number
// whose exponent lies beyond the range of a double is an invalid number.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace Zantu::ExternalOffers::Configs {

class OffersJsonFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class JsonValue;
using JsonArray = std::vector<JsonValue>;

// An object: entries in the order their keys first appeared, found by exact key.
class JsonObject {
public:
    using Entry = std::pair<std::string, JsonValue>;
    const JsonValue* Find(std::string_view key) const;
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }
    // A new key goes last; an existing key keeps its place and takes the value.
    void Set(std::string key, JsonValue value);
    const std::vector<Entry>& Entries() const { return entries_; }
    size_t Size() const { return entries_.size(); }

private:
    std::vector<Entry> entries_;
    std::unordered_map<std::string, size_t> index_;
};

class JsonValue {
public:
    enum class Kind { Null, Bool, Integer, Real, String, Array, Object };

    JsonValue() = default;
    JsonValue(std::nullptr_t) {}
    JsonValue(bool b) : v_(b) {}
    JsonValue(int i) : v_(static_cast<int64_t>(i)) {}
    JsonValue(int64_t i) : v_(i) {}
    JsonValue(double d) : v_(d) {}
    JsonValue(float f) : v_(static_cast<double>(f)) {}
    JsonValue(std::string s) : v_(std::move(s)) {}
    JsonValue(const char* s) : v_(std::string(s)) {}
    JsonValue(JsonArray a) : v_(std::make_shared<const JsonArray>(std::move(a))) {}
    JsonValue(JsonObject o) : v_(std::make_shared<const JsonObject>(std::move(o))) {}

    Kind GetKind() const { return static_cast<Kind>(v_.index()); }
    bool IsNull() const { return GetKind() == Kind::Null; }
    // Each getter returns null for another kind.
    const bool* AsBool() const { return std::get_if<bool>(&v_); }
    const int64_t* AsInteger() const { return std::get_if<int64_t>(&v_); }
    const double* AsReal() const { return std::get_if<double>(&v_); }
    const std::string* AsString() const { return std::get_if<std::string>(&v_); }
    const JsonArray* AsArray() const;
    const JsonObject* AsObject() const;

private:
    std::variant<std::monostate, bool, int64_t, double, std::string, std::shared_ptr<const JsonArray>,
                 std::shared_ptr<const JsonObject>>
        v_;
};

class OffersJson {
public:
    OffersJson() = delete;

    static constexpr int kMaxDepth = 64;
    static constexpr size_t kMaxTextBytes = 256 * 1024;

    // Exactly one JSON value; OffersJsonFormatError otherwise.
    static JsonValue Parse(std::string_view json);
    // The object, or null for no text, an empty text, a format error or a value of another kind.
    static std::shared_ptr<const JsonObject> TryParseObject(const std::optional<std::string>& json);

    // Typed getters: the fallback when the object is null, the key is absent or the value is null
    // or of another kind.  Numbers are not read from texts, nor booleans from numbers.
    static std::optional<std::string> GetString(const JsonObject* obj, std::string_view key,
                                                std::optional<std::string> fallback = std::nullopt);
    static bool GetBool(const JsonObject* obj, std::string_view key, bool fallback);
    // An integer narrowed to its low 32 bits; a real truncated toward zero, saturated at the
    // range's ends; not-a-number gives the fallback.
    static int32_t GetInt(const JsonObject* obj, std::string_view key, int32_t fallback);
    // The integer; a real truncated toward zero and saturated; not-a-number gives the fallback.
    static int64_t GetLong(const JsonObject* obj, std::string_view key, int64_t fallback);
    static float GetFloat(const JsonObject* obj, std::string_view key, float fallback);
    static const JsonObject* GetObject(const JsonObject* obj, std::string_view key);
    static const JsonArray* GetArray(const JsonObject* obj, std::string_view key);

    // Low 32 bits of an integer, a real truncated and saturated; false for not-a-number.
    static bool ToInt32(const JsonValue& value, int32_t& out);

    // Compact JSON text of the value.
    static std::string Serialize(const JsonValue& value);
};

}  // namespace Zantu::ExternalOffers::Configs
