/*
 * Turns JSON text into a tree of JsonValue, reads typed values out of it and writes a tree back as
 * compact text. Parse converts the UTF-8 bytes to UTF-16 and hands them to a Reader, a
 * recursive-descent parser whose methods share one cursor and one nesting counter; strings go back
 * to UTF-8 as they are stored. Bad input leaves the Reader as an OffersJsonFormatError, which
 * TryParseObject turns into null. The getters share Lookup, which accepts a null object, so a
 * missing branch ends in the fallback. WriteValue walks the tree under the same depth limit as the
 * Reader.
 */
#include "Zantu/ExternalOffers/Scripts/Configs/OffersJson.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/Utf8.h"

namespace Zantu::ExternalOffers::Configs {

// ---- values ----

const JsonArray* JsonValue::AsArray() const {
    // The variant holds a shared_ptr, so copies of a JsonValue share one immutable array. The raw
    // pointer returned is borrowed and lasts as long as some JsonValue still holds that array.
    auto p = std::get_if<std::shared_ptr<const JsonArray>>(&v_);
    return p ? p->get() : nullptr;
}
const JsonObject* JsonValue::AsObject() const {
    auto p = std::get_if<std::shared_ptr<const JsonObject>>(&v_);
    return p ? p->get() : nullptr;
}

const JsonValue* JsonObject::Find(std::string_view key) const {
    // The map is keyed by std::string, so the view is copied for the lookup. The pointer returned
    // points into entries_, and a later Set that appends may reallocate the vector and leave it
    // dangling.
    auto it = index_.find(std::string(key));
    return it == index_.end() ? nullptr : &entries_[it->second].second;
}

void JsonObject::Set(std::string key, JsonValue value) {
    // index_ maps each key to its position in entries_, and the two must change together. Setting
    // a, b, then a again overwrites slot 0, so the order stays a, b.
    if (auto it = index_.find(key); it != index_.end()) {
        entries_[it->second].second = std::move(value);
        return;
    }
    // The key is copied here because the next line moves it away; the size before the append is
    // the position the new entry will get.
    index_.emplace(key, entries_.size());
    entries_.emplace_back(std::move(key), std::move(value));
}

namespace {

// ---- UTF-8 <-> UTF-16 ----

using engine::AppendUtf8;

bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// UTF-16 units to UTF-8: pairs give one code point, a lone surrogate gives U+FFFD.
std::string ToUtf8(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (IsHigh(u) && i + 1 < units.size() && IsLow(units[i + 1])) {
            // Each half carries 10 bits above the 0x10000 base. D83D DE00 gives 0x10000 + (0x3D <<
            // 10) + 0x200 = 0x1F600.
            AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else {
            AppendUtf8(out, u);  // a lone surrogate is written as U+FFFD
        }
    }
    return out;
}

// UTF-8 bytes to UTF-16 units; a byte that starts no valid sequence gives U+FFFD.
std::u16string ToUtf16(std::string_view text) {
    std::u16string out;
    // A valid UTF-8 sequence never needs more UTF-16 units than it has bytes, so the byte count is
    // enough room.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto [cp, length] = engine::Utf8Next(text, i);
        if (cp >= 0x10000) {
            // The reverse of the pairing in ToUtf8: 0x1F600 less 0x10000 is 0xF600, whose upper
            // bits 0x3D give D83D and whose lower ten bits 0x200 give DE00.
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += length;
    }
    return out;
}

// ---- reader ----

class Reader {
public:
    // A Reader serves one document: the cursor and depth start at zero and nothing resets them,
    // not even a failure.
    explicit Reader(std::u16string text) : s_(std::move(text)) {}

    JsonValue ParseDocument() {
        JsonValue v = ParseValue();
        SkipWhitespace();
        // The single value must be followed by nothing but white space: "{} x" fails at position
        // 3.
        if (pos_ != s_.size()) Fail("Unexpected trailing content at position " + Pos(pos_) + ".");
        return v;
    }

private:
    // Being noreturn lets ParseValue and the loops below end in Fail without a return value.
    [[noreturn]] static void Fail(const std::string& message) { throw OffersJsonFormatError(message); }
    static std::string Pos(size_t p) { return std::to_string(p); }

    void SkipWhitespace() {
        while (pos_ < s_.size() && (s_[pos_] == u' ' || s_[pos_] == u'\t' || s_[pos_] == u'\n' || s_[pos_] == u'\r'))
            ++pos_;
    }
    char16_t Peek() const {
        // The parsers for objects and arrays look at the next character through Peek, so text cut
        // off inside a container becomes a format error instead of a read past the end.
        if (pos_ >= s_.size()) Fail("Unexpected end of JSON.");
        return s_[pos_];
    }
    // The character at the position as text (a surrogate pair as its one code point).
    std::string CharAt(size_t p) const {
        // The caller must pass a position inside the text; both callers have checked the end
        // before they get here.
        const size_t len = (IsHigh(s_[p]) && p + 1 < s_.size() && IsLow(s_[p + 1])) ? 2 : 1;
        return ToUtf8(std::u16string_view(s_).substr(p, len));
    }

    // The first character alone picks the parser, and each parser starts with the cursor still on
    // it. A leading '+' or '.' is refused here, although ParseNumber would collect both inside a
    // run.
    JsonValue ParseValue() {
        SkipWhitespace();
        if (pos_ >= s_.size()) Fail("Unexpected end of JSON.");
        const char16_t c = s_[pos_];
        if (c == u'"') return JsonValue(ParseString());
        if (c == u'-' || (c >= u'0' && c <= u'9')) return ParseNumber();
        if (c == u'[') return ParseArray();
        if (c == u'{') return ParseObject();
        if (c == u't') return ExpectLiteral(u"true", JsonValue(true));
        if (c == u'f') return ExpectLiteral(u"false", JsonValue(false));
        if (c == u'n') return ExpectLiteral(u"null", JsonValue());
        Fail("Unexpected character '" + CharAt(pos_) + "' at position " + Pos(pos_) + ".");
    }

    JsonValue ExpectLiteral(std::u16string_view literal, JsonValue value) {
        // substr stops at the end of the text, so a cut-off "tru" compares unequal rather than
        // failing in another way. "truex" passes here, and the caller then refuses the leftover
        // 'x'.
        if (std::u16string_view(s_).substr(pos_, literal.size()) != literal)
            Fail("Invalid literal at position " + Pos(pos_) + ".");
        pos_ += literal.size();
        return value;
    }

    void Enter() {
        // Each return from ParseObject and ParseArray lowers the counter again, so it measures
        // open containers and not their total: 64 nested arrays pass, the 65th fails, while
        // siblings do not add up. The cursor is still on the opening bracket, which is the
        // position reported.
        if (++depth_ > OffersJson::kMaxDepth)
            Fail("Nesting deeper than " + std::to_string(OffersJson::kMaxDepth) + " at position " + Pos(pos_) + ".");
    }

    JsonValue ParseObject() {
        Enter();
        ++pos_;
        JsonObject obj;
        SkipWhitespace();
        // The empty object is recognised once, before the loop. After a comma the loop insists on
        // a key, so {"a":1,} fails at position 7.
        if (Peek() == u'}') {
            ++pos_;
            --depth_;
            return JsonValue(std::move(obj));
        }
        for (;;) {
            SkipWhitespace();
            if (Peek() != u'"') Fail("Expected object key at position " + Pos(pos_) + ".");
            std::string key = ParseString();
            SkipWhitespace();
            if (Peek() != u':') Fail("Expected ':' at position " + Pos(pos_) + ".");
            ++pos_;
            JsonValue value = ParseValue();
            obj.Set(std::move(key), std::move(value));
            SkipWhitespace();
            const char16_t c = Peek();
            if (c == u',') {
                ++pos_;
                continue;
            }
            if (c == u'}') {
                ++pos_;
                --depth_;
                return JsonValue(std::move(obj));
            }
            Fail("Expected ',' or '}' at position " + Pos(pos_) + ".");
        }
    }

    JsonValue ParseArray() {
        Enter();
        ++pos_;
        JsonArray list;
        SkipWhitespace();
        if (Peek() == u']') {
            ++pos_;
            --depth_;
            return JsonValue(std::move(list));
        }
        for (;;) {
            // A comma always leads back to ParseValue, so "[1,]" fails with an unexpected ']' at
            // position 3.
            list.push_back(ParseValue());
            SkipWhitespace();
            const char16_t c = Peek();
            if (c == u',') {
                ++pos_;
                continue;
            }
            if (c == u']') {
                ++pos_;
                --depth_;
                return JsonValue(std::move(list));
            }
            Fail("Expected ',' or ']' at position " + Pos(pos_) + ".");
        }
    }

    static bool IsNumberWhitespace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
    static int HexDigit(char16_t c) {
        if (c >= u'0' && c <= u'9') return c - u'0';
        if (c >= u'a' && c <= u'f') return c - u'a' + 10;
        if (c >= u'A' && c <= u'F') return c - u'A' + 10;
        return -1;
    }

    std::string ParseString() {
        ++pos_;
        std::u16string units;
        for (;;) {
            if (pos_ >= s_.size()) Fail("Unterminated string.");
            const char16_t c = s_[pos_++];
            if (c == u'"') break;
            if (c != u'\\') {
                units += c;
                continue;
            }
            if (pos_ >= s_.size()) Fail("Unterminated escape sequence.");
            // The cursor moves past the letter before the switch, so its position is kept for the
            // error message.
            const size_t letterPos = pos_;
            const char16_t e = s_[pos_++];
            switch (e) {
                case u'"': case u'\\': case u'/': units += e; break;
                case u'b': units += u'\b'; break;
                case u'f': units += u'\f'; break;
                case u'n': units += u'\n'; break;
                case u'r': units += u'\r'; break;
                case u't': units += u'\t'; break;
                case u'u': units += ReadHexUnit(); break;
                default: Fail("Invalid escape '\\" + CharAt(letterPos) + "' at position " + Pos(letterPos) + ".");
            }
        }
        return ToUtf8(units);
    }

    // The four characters after "\u": hexadecimal digits, with white space allowed around them.
    char16_t ReadHexUnit() {
        // The cursor never passes the end of the text, so this unsigned subtraction cannot wrap.
        if (s_.size() - pos_ < 4) Fail("Incomplete \\u escape.");
        const size_t start = pos_;
        std::u16string_view four = std::u16string_view(s_).substr(pos_, 4);
        pos_ += 4;
        size_t b = 0, e = four.size();
        while (b < e && IsNumberWhitespace(four[b])) ++b;
        while (e > b && IsNumberWhitespace(four[e - 1])) --e;
        // Four hexadecimal digits reach at most 0xFFFF, which fits one unit. After trimming, " 41
        // " gives 4 * 16 + 1 = 0x41; four blanks leave b equal to e and are refused.
        unsigned value = 0;
        bool ok = b < e;
        for (size_t i = b; ok && i < e; ++i) {
            const int d = HexDigit(four[i]);
            if (d < 0) ok = false;
            value = value * 16 + static_cast<unsigned>(d < 0 ? 0 : d);
        }
        if (!ok) Fail("Invalid number '" + ToUtf8(four) + "' at position " + Pos(start) + ".");
        return static_cast<char16_t>(value);
    }

    // Takes the longest run of number characters first and lets from_chars judge it; the whole run
    // must be consumed. "1-2" is therefore one invalid number and not a number with something
    // after it.
    JsonValue ParseNumber() {
        const size_t start = pos_;
        bool real = false;
        std::string run;
        while (pos_ < s_.size()) {
            const char16_t c = s_[pos_];
            const bool digit = c >= u'0' && c <= u'9';
            if (!digit && c != u'+' && c != u'-' && c != u'.' && c != u'e' && c != u'E') break;
            if (c == u'.' || c == u'e' || c == u'E') real = true;
            run += static_cast<char>(c);
            ++pos_;
        }
        const char* first = run.data();
        const char* last = run.data() + run.size();
        // A run without '.', 'e' or 'E' is tried as an integer first. One that does not fit, such
        // as 9223372036854775808, falls through and becomes a real.
        if (!real) {
            int64_t i = 0;
            auto [p, ec] = std::from_chars(first, last, i);
            if (ec == std::errc() && p == last) return JsonValue(i);
        }
        double d = 0;
        auto [p, ec] = std::from_chars(first, last, d, std::chars_format::general);
        if (p == last && ec == std::errc()) return JsonValue(d);
        // from_chars reports the same error for both ends of the range and leaves d unchanged, so
        // strtod decides: 1e-400 comes back finite and is kept, 1e400 comes back infinite and
        // reaches Fail.
        if (p == last && ec == std::errc::result_out_of_range) {
            // Too small rounds to zero; too large is no number.
            const double v = std::strtod(run.c_str(), nullptr);
            if (std::isfinite(v)) return JsonValue(v);
        }
        Fail("Invalid number '" + run + "' at position " + Pos(start) + ".");
    }

    std::u16string s_;
    // Index into s_ in UTF-16 units, which is why error positions count units and not bytes.
    size_t pos_ = 0;
    int depth_ = 0;
};

// ---- writer ----

void WriteText(std::string& out, const std::string& s) {
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (const char ch : s) {
        // With a signed char, bytes from 0x80 up would be negative and pass the test for control
        // characters below; as unsigned they are copied through, keeping multi-byte UTF-8 whole.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 0xF];
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

void WriteValue(std::string& out, const JsonValue& v, int depth) {
    // GetKind casts the variant's index, so the order of Kind must match the order of the
    // variant's alternatives. The unchecked dereferences in the cases below depend on it.
    switch (v.GetKind()) {
        case JsonValue::Kind::Null: out += "null"; return;
        case JsonValue::Kind::Bool: out += *v.AsBool() ? "true" : "false"; return;
        case JsonValue::Kind::Integer: out += std::to_string(*v.AsInteger()); return;
        case JsonValue::Kind::Real: {
            const double d = *v.AsReal();
            // ParseNumber lets neither not-a-number nor infinity through, so these come from
            // values built in code.
            if (std::isnan(d)) {
                out += "NaN";
            } else if (std::isinf(d)) {
                out += d > 0 ? "Infinity" : "-Infinity";
            } else {
                char buf[32];
                // This overload writes the shortest text that reads back as the same double, at
                // most 24 characters, so the buffer suffices. The real 1.0 is written as "1",
                // which Parse reads back as an integer; GetInt, GetLong and GetFloat accept both
                // kinds.
                auto res = std::to_chars(buf, buf + sizeof(buf), d);
                out.append(buf, res.ptr);
            }
            return;
        }
        case JsonValue::Kind::String: WriteText(out, *v.AsString()); return;
        case JsonValue::Kind::Array: {
            // depth counts the containers around this one, so the value passed to Serialize starts
            // at 0 and the 65th level throws, as in the Reader.
            if (depth + 1 > OffersJson::kMaxDepth) throw OffersJsonFormatError("Nesting deeper than 64 in the value to write.");
            out += '[';
            bool first = true;
            for (const auto& item : *v.AsArray()) {
                if (!first) out += ',';
                first = false;
                WriteValue(out, item, depth + 1);
            }
            out += ']';
            return;
        }
        case JsonValue::Kind::Object: {
            if (depth + 1 > OffersJson::kMaxDepth) throw OffersJsonFormatError("Nesting deeper than 64 in the value to write.");
            out += '{';
            bool first = true;
            // Entries come from the vector and not the hash index, so the output order is stable.
            for (const auto& [key, item] : v.AsObject()->Entries()) {
                if (!first) out += ',';
                first = false;
                WriteText(out, key);
                out += ':';
                WriteValue(out, item, depth + 1);
            }
            out += '}';
            return;
        }
    }
}

const JsonValue* Lookup(const JsonObject* obj, std::string_view key) { return obj ? obj->Find(key) : nullptr; }

}  // namespace

// ---- OffersJson ----

JsonValue OffersJson::Parse(std::string_view json) {
    // Checked before the conversion, so an oversized text is never copied to UTF-16. Exactly
    // 262144 bytes still pass.
    if (json.size() > kMaxTextBytes)
        throw OffersJsonFormatError("JSON text is longer than " + std::to_string(kMaxTextBytes) + " bytes.");
    Reader reader(ToUtf16(json));
    return reader.ParseDocument();
}

std::shared_ptr<const JsonObject> OffersJson::TryParseObject(const std::optional<std::string>& json) {
    if (!json || json->empty()) return nullptr;
    try {
        JsonValue v = Parse(*json);
        // The object belongs to v, which ends with this block, so it is copied into its own
        // shared_ptr; nested arrays and objects stay shared and are not cloned.
        if (const JsonObject* obj = v.AsObject()) return std::make_shared<const JsonObject>(*obj);
    } catch (const OffersJsonFormatError&) {
    }
    return nullptr;
}

std::optional<std::string> OffersJson::GetString(const JsonObject* obj, std::string_view key,
                                                 std::optional<std::string> fallback) {
    const JsonValue* v = Lookup(obj, key);
    // An empty text counts as present and is returned in place of the fallback.
    if (v && v->AsString()) return *v->AsString();
    return fallback;
}

bool OffersJson::GetBool(const JsonObject* obj, std::string_view key, bool fallback) {
    const JsonValue* v = Lookup(obj, key);
    return v && v->AsBool() ? *v->AsBool() : fallback;
}

bool OffersJson::ToInt32(const JsonValue& value, int32_t& out) {
    if (const int64_t* i = value.AsInteger()) {
        // Keeps the value modulo 2^32, unlike the saturating path for reals below: the integer
        // 3000000000 becomes -1294967296, while the real 3e9 becomes 2147483647.
        out = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(*i)));
        return true;
    }
    if (const double* d = value.AsReal()) {
        if (std::isnan(*d)) return false;
        const double t = std::trunc(*d);
        // The limits are tested before the cast because converting a double outside the target
        // range is undefined. 2.9 gives 2 and -2.9 gives -2.
        if (t >= static_cast<double>(std::numeric_limits<int32_t>::max()))
            out = std::numeric_limits<int32_t>::max();
        else if (t <= static_cast<double>(std::numeric_limits<int32_t>::min()))
            out = std::numeric_limits<int32_t>::min();
        else
            out = static_cast<int32_t>(t);
        return true;
    }
    return false;
}

int32_t OffersJson::GetInt(const JsonObject* obj, std::string_view key, int32_t fallback) {
    const JsonValue* v = Lookup(obj, key);
    int32_t out = fallback;
    if (v && ToInt32(*v, out)) return out;
    return fallback;
}

int64_t OffersJson::GetLong(const JsonObject* obj, std::string_view key, int64_t fallback) {
    const JsonValue* v = Lookup(obj, key);
    if (!v) return fallback;
    if (const int64_t* i = v->AsInteger()) return *i;
    if (const double* d = v->AsReal()) {
        if (std::isnan(*d)) return fallback;
        const double t = std::trunc(*d);
        // 2^63 is exactly representable; everything at or above it saturates.
        if (t >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
        // -2^63 is exactly representable too, so the cast below sees nothing but values inside the
        // range.
        if (t <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
        return static_cast<int64_t>(t);
    }
    return fallback;
}

float OffersJson::GetFloat(const JsonObject* obj, std::string_view key, float fallback) {
    const JsonValue* v = Lookup(obj, key);
    if (!v) return fallback;
    if (const double* d = v->AsReal()) return static_cast<float>(*d);
    // Integers are accepted too, so 2 and 2.0 read alike. A float holds 24 significant bits:
    // 16777217 becomes 16777216.
    if (const int64_t* i = v->AsInteger()) return static_cast<float>(*i);
    return fallback;
}

// The result is borrowed from the parent object. Null may be passed straight on to another getter,
// so a chain of lookups needs no checks in between.
const JsonObject* OffersJson::GetObject(const JsonObject* obj, std::string_view key) {
    const JsonValue* v = Lookup(obj, key);
    return v ? v->AsObject() : nullptr;
}

const JsonArray* OffersJson::GetArray(const JsonObject* obj, std::string_view key) {
    const JsonValue* v = Lookup(obj, key);
    return v ? v->AsArray() : nullptr;
}

std::string OffersJson::Serialize(const JsonValue& value) {
    std::string out;
    WriteValue(out, value, 0);
    return out;
}

}  // namespace Zantu::ExternalOffers::Configs
