/*
 * Turns a link template into a link by copying it piece by piece and putting percent-encoded
 * parameter values in place of the placeholders. Resolve splits at the first '?', hands the path
 * to SubstituteAll and asks HasUnresolved about each query piece before filling it.
 * TemplatePicksHost is a separate test on the raw template, and no method keeps state between
 * calls.
 */
#include "Zantu/ExternalOffers/Scripts/Core/LinkResolver.h"

#include <vector>

#include "engine/Url.h"

namespace Zantu::ExternalOffers::Core {

// Works in one pass over s and does not scan inserted values again, so a value cannot pull in
// another parameter. A '{' without a closing '}' ends the search, and the rest is copied as
// written.
std::string LinkResolver::SubstituteAll(const std::string& s, const LinkParameters& parameters) {
    if (s.empty()) return s;
    std::string out;
    size_t pos = 0;
    while (pos < s.size()) {
        const size_t open = s.find('{', pos);
        if (open == std::string::npos) {
            out.append(s, pos, std::string::npos);
            break;
        }
        out.append(s, pos, open - pos);
        const size_t close = s.find('}', open + 1);
        if (close == std::string::npos) {
            out.append(s, open, std::string::npos);
            break;
        }
        const std::string name = s.substr(open + 1, close - open - 1);
        if (auto it = parameters.find(name); it != parameters.end()) {
            if (it->second) out += engine::Url::PercentEncode(*it->second);
        } else {
            out.append(s, open, close - open + 1);
        }
        pos = close + 1;
    }
    return out;
}

// An unclosed '{' counts as plain text, as in SubstituteAll, so a piece like "x={a" is kept.
bool LinkResolver::HasUnresolved(const std::string& s, const LinkParameters& parameters) {
    size_t pos = 0;
    for (;;) {
        const size_t open = s.find('{', pos);
        if (open == std::string::npos) return false;
        const size_t close = s.find('}', open + 1);
        if (close == std::string::npos) return false;
        if (!parameters.count(s.substr(open + 1, close - open - 1))) return true;
        pos = close + 1;
    }
}

std::string LinkResolver::Resolve(const std::string& linkTemplate, const LinkParameters& parameters) {
    if (linkTemplate.empty()) return linkTemplate;
    const size_t q = linkTemplate.find('?');
    if (q == std::string::npos) return SubstituteAll(linkTemplate, parameters);
    const std::string path = SubstituteAll(linkTemplate.substr(0, q), parameters);
    const std::string query = linkTemplate.substr(q + 1);
    std::vector<std::string> kept;
    size_t start = 0;
    while (start <= query.size()) {
        const size_t amp = query.find('&', start);
        const std::string piece = query.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
        // Setting start past the end stops the loop after the last piece; a trailing '&' yields
        // one more, empty piece, which is skipped.
        start = amp == std::string::npos ? query.size() + 1 : amp + 1;
        if (piece.empty()) continue;
        const size_t eq = piece.find('=');
        if (eq == std::string::npos) {
            if (!HasUnresolved(piece, parameters)) kept.push_back(SubstituteAll(piece, parameters));
            continue;
        }
        const std::string value = piece.substr(eq + 1);
        if (HasUnresolved(value, parameters)) continue;
        kept.push_back(piece.substr(0, eq) + "=" + SubstituteAll(value, parameters));
    }
    if (kept.empty()) return path;
    std::string out = path + "?";
    for (size_t i = 0; i < kept.size(); ++i) {
        if (i) out += '&';
        out += kept[i];
    }
    return out;
}

bool LinkResolver::TemplatePicksHost(const std::string& linkTemplate) {
    const size_t scheme = linkTemplate.find("://");
    size_t end = linkTemplate.size();
    if (scheme != std::string::npos) {
        const size_t stop = linkTemplate.find_first_of("/?#", scheme + 3);
        if (stop != std::string::npos) end = stop;
    } else {
        // Without "://" the link is relative or of another scheme; what precedes the first path,
        // query or fragment mark is where a scheme would stand.
        const size_t stop = linkTemplate.find_first_of("/?#");
        if (stop != std::string::npos) end = stop;
    }
    return linkTemplate.find('{') < end;
}

}  // namespace Zantu::ExternalOffers::Core
