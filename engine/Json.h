#pragma once
// JSON reading that never throws, and the record <-> JSON utility.
//
//   Json::TryParse(text, doc, &error)       a whole JSON document, or false with the reason
//   Json::TryParseFormat(text, "x/1", doc, &error)  the same, an object whose "format" is "x/1"
//   Json::CheckLimits(text, &error)         the depth and NUL checks alone, for event parsers
//   JsonUtility::ToJson(record, pretty)     fields in declaration order, pretty = 4-space indent
//   JsonUtility::FromJsonOverwrite(text, r) fields present in the text replace r's; missing fields
//                                           keep their value, unknown ones are ignored, a field of
//                                           the wrong JSON type (or a number that does not fit)
//                                           keeps its value; malformed text: warning, false
//   JsonUtility::FromJson<R>(text)          R{} overwritten as above
//
// Field types: bool, integers, enums (as their number), float, double, std::string, std::vector of
// any of these, and nested records (engine::Record).
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Debug.h"
#include "engine/Parse.h"
#include "engine/Record.h"

namespace engine {

class Json {
public:
    // Documents nested deeper than this are refused (they only come from damaged or hostile input).
    static constexpr int kMaxDepth = 256;

    // Parses the whole text as one JSON value.  On failure `out` is left null, `error` (if given)
    // receives the reason and false is returned; no exception escapes.  Text that CheckLimits
    // refuses is refused before any parsing.
    static bool TryParse(std::string_view text, nlohmann::json& out, std::string* error = nullptr);
    // TryParse for a document that names its format: an object whose "format" member is the string
    // `format`.  Else false with the reason ("not a JSON object", "format is not <format>").
    static bool TryParseFormat(std::string_view text, std::string_view format, nlohmann::json& out,
                               std::string* error = nullptr);

    // The checks every JSON text of the game passes before a parser sees it, for readers that
    // parse by events rather than through TryParse: nesting no deeper than kMaxDepth, and no NUL
    // byte anywhere (a complete document followed by NUL bytes and garbage, the usual look of a
    // file cut short or padded by a crash, is refused rather than read up to the NUL).  False
    // with the reason in `error` (if given).
    static bool CheckLimits(std::string_view text, std::string* error = nullptr);
};

namespace json_detail {

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class>
inline constexpr bool kAlwaysFalse = false;

// Shortest decimal form of the float, so 0.1f writes as 0.1 rather than 0.10000000149011612.
inline double FloatForJson(float f) {
    if (!std::isfinite(f)) return static_cast<double>(f);
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof(buf), f);
    double d = static_cast<double>(f);
    if (res.ec == std::errc()) Parse::TryDouble(std::string_view(buf, static_cast<size_t>(res.ptr - buf)), d);
    return d;
}

template <class T>
nlohmann::ordered_json ToValue(const T& v);

struct Writer {
    nlohmann::ordered_json* obj;
    template <class F>
    void operator()(const char* name, F& member) {
        (*obj)[name] = ToValue(member);
    }
};

template <class T>
nlohmann::ordered_json ToValue(const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
        return nlohmann::ordered_json(v);
    } else if constexpr (std::is_enum_v<T>) {
        return nlohmann::ordered_json(static_cast<std::underlying_type_t<T>>(v));
    } else if constexpr (std::is_integral_v<T>) {
        return nlohmann::ordered_json(v);
    } else if constexpr (std::is_same_v<T, float>) {
        return nlohmann::ordered_json(FloatForJson(v));
    } else if constexpr (std::is_floating_point_v<T>) {
        return nlohmann::ordered_json(static_cast<double>(v));
    } else if constexpr (std::is_same_v<T, std::string>) {
        return nlohmann::ordered_json(v);
    } else if constexpr (IsVector<T>::value) {
        nlohmann::ordered_json arr = nlohmann::ordered_json::array();
        for (const auto& e : v) arr.push_back(ToValue<typename T::value_type>(e));
        return arr;
    } else if constexpr (Record<T>) {
        nlohmann::ordered_json obj = nlohmann::ordered_json::object();
        Writer w{&obj};
        // Visiting only reads the fields; VisitFields is not const in the record convention.
        const_cast<T&>(v).VisitFields(w);
        return obj;
    } else {
        static_assert(kAlwaysFalse<T>, "JsonUtility: unsupported field type");
    }
}

template <class I>
bool ReadInteger(const nlohmann::json& j, I& out) {
    using L = std::numeric_limits<I>;
    if (j.is_number_unsigned()) {
        uint64_t u = j.get<uint64_t>();
        if (u > static_cast<uint64_t>(L::max())) return false;
        out = static_cast<I>(u);
        return true;
    }
    if (j.is_number_integer()) {
        int64_t s = j.get<int64_t>();
        if constexpr (std::is_unsigned_v<I>) {
            if (s < 0 || static_cast<uint64_t>(s) > static_cast<uint64_t>(L::max())) return false;
        } else {
            if (s < static_cast<int64_t>(L::min()) || s > static_cast<int64_t>(L::max())) return false;
        }
        out = static_cast<I>(s);
        return true;
    }
    if (j.is_number_float()) {
        // Accept whole numbers written with a fraction or exponent (3.0, 1e3) when they fit.
        double d = j.get<double>();
        if (!std::isfinite(d) || d != std::floor(d)) return false;
        // Bounds as exact doubles: [min, max + 1).
        const double lo = static_cast<double>(L::min());
        const double hiExclusive = static_cast<double>(L::max() / 2 + 1) * 2.0;
        if (d < lo || d >= hiExclusive) return false;
        out = static_cast<I>(d);
        return true;
    }
    return false;
}

template <class T>
bool Read(const nlohmann::json& j, T& v);

struct Reader {
    const nlohmann::json* obj;
    template <class F>
    void operator()(const char* name, F& member) {
        auto it = obj->find(name);
        if (it != obj->end()) Read(*it, member);
    }
};

// Applies the JSON value to v when it has a fitting type; false (v untouched) otherwise.
template <class T>
bool Read(const nlohmann::json& j, T& v) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) return false;
        v = j.get<bool>();
        return true;
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> u{};
        if (!ReadInteger(j, u)) return false;
        v = static_cast<T>(u);
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        return ReadInteger(j, v);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number()) return false;
        double d = j.get<double>();
        if constexpr (std::is_same_v<T, float>) {
            if (std::isfinite(d) && std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
                return false;
        }
        v = static_cast<T>(d);
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) return false;
        v = j.get<std::string>();
        return true;
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array()) return false;
        using E = typename T::value_type;
        T items;
        items.reserve(j.size());
        for (const auto& e : j) {
            // An element of the wrong type stays at its type's default.
            E item{};
            Read(e, item);
            items.push_back(std::move(item));
        }
        v = std::move(items);
        return true;
    } else if constexpr (Record<T>) {
        if (!j.is_object()) return false;
        Reader r{&j};
        v.VisitFields(r);
        return true;
    } else {
        static_assert(kAlwaysFalse<T>, "JsonUtility: unsupported field type");
    }
}

}  // namespace json_detail

class JsonUtility {
public:
    template <Record R>
    static std::string ToJson(const R& r, bool pretty = false) {
        try {
            return json_detail::ToValue(r).dump(pretty ? 4 : -1, ' ', false,
                                                nlohmann::ordered_json::error_handler_t::replace);
        } catch (const std::exception& e) {
            Debug::LogError(std::string("JsonUtility.ToJson(") + R::kRecordName + "): " + e.what());
            return "{}";
        }
    }

    template <Record R>
    static bool FromJsonOverwrite(std::string_view text, R& r) {
        try {
            nlohmann::json doc;
            std::string error;
            if (!Json::TryParse(text, doc, &error)) {
                Debug::LogWarning(std::string("JsonUtility.FromJsonOverwrite(") + R::kRecordName +
                                  "): malformed JSON: " + error);
                return false;
            }
            if (!doc.is_object()) {
                Debug::LogWarning(std::string("JsonUtility.FromJsonOverwrite(") + R::kRecordName +
                                  "): JSON must be an object, got " + doc.type_name());
                return false;
            }
            json_detail::Read(doc, r);
            return true;
        } catch (const std::exception& e) {
            Debug::LogWarning(std::string("JsonUtility.FromJsonOverwrite(") + R::kRecordName + "): " + e.what());
            return false;
        }
    }

    template <Record R>
    static R FromJson(std::string_view text) {
        R r{};
        FromJsonOverwrite(text, r);
        return r;
    }
};

}  // namespace engine
