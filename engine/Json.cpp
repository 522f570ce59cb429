/*
 * Screens JSON text before the nlohmann parser sees it, and turns parse errors into a false return
 * with a reason. TryParseFormat calls TryParse, which calls CheckLimits, so a refusal in a lower
 * step passes up with its reason unchanged. Nothing is kept between calls.
 */
#include "engine/Json.h"

namespace engine {

namespace {

// Depth of the deepest array/object nesting, counted outside strings; stops early past `limit`.
int NestingDepth(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        // Brackets inside strings do not count, and an escaped quote does not end the string:
        // `["[[\"["]` has depth 1.
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        switch (c) {
            case '"': inString = true; break;
            case '[':
            case '{':
                if (++depth > deepest) {
                    deepest = depth;
                    if (deepest > limit) return deepest;
                }
                break;
            case ']':
            case '}':
                // Stopping at zero keeps stray closers from cancelling later openers: "]][[" still
                // counts as depth 2.
                if (depth > 0) --depth;
                break;
            default: break;
        }
    }
    return deepest;
}

}  // namespace

bool Json::CheckLimits(std::string_view text, std::string* error) {
    if (NestingDepth(text, kMaxDepth) > kMaxDepth) {
        if (error) *error = "nesting deeper than " + std::to_string(kMaxDepth) + " levels";
        return false;
    }
    // A NUL is never valid JSON; an event parser would stop at it and accept a zero-filled tail.
    if (size_t at = text.find('\0'); at != std::string_view::npos) {
        if (error) *error = "NUL byte at offset " + std::to_string(at);
        return false;
    }
    return true;
}

bool Json::TryParse(std::string_view text, nlohmann::json& out, std::string* error) {
    out = nullptr;
    try {
        if (!CheckLimits(text, error)) return false;
        out = nlohmann::json::parse(text.begin(), text.end());
        return true;
    } catch (const std::exception& e) {
        out = nullptr;
        if (error) *error = e.what();
        return false;
    } catch (...) {
        out = nullptr;
        if (error) *error = "unknown error";
        return false;
    }
}

bool Json::TryParseFormat(std::string_view text, std::string_view format, nlohmann::json& out, std::string* error) {
    if (!TryParse(text, out, error)) return false;
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    // The text has parsed by now, so a failure from here on leaves the document in `out`, unlike a
    // failed TryParse, which leaves null.
    if (!out.is_object()) return fail("not a JSON object");
    auto tag = out.find("format");
    if (tag == out.end() || !tag->is_string() || tag->get<std::string>() != format)
        return fail("format is not " + std::string(format));
    return true;
}

}  // namespace engine
