#pragma once
// LinkResolver: fills the placeholders of a call-to-action link template.
//
//   parameters {adid: A1, source: s1}
//   "go/{source}?id={adid}&x={other}&flag"  ->  "go/s1?id=A1&flag"
//
// A placeholder is a name between '{' and '}'; it is matched when the name is a key of the
// parameters (a key without a value adds nothing).  In the path an unmatched placeholder stays as
// written; in the query a piece whose value (or, without '=', the piece itself) holds an unmatched
// placeholder is dropped, and the '?' goes when no piece is left.  Every value is percent-encoded
// (UTF-8, unreserved characters kept), in the path and the query alike, so an outside value can
// add no parameter, fragment or path step.  Resolve checks nothing about the result: the caller
// asks engine::Url::IsSafeExternalLink before opening it, and refuses a template whose scheme or
// host holds a placeholder (TemplatePicksHost), so no outside value chooses where a link goes.
#include <map>
#include <optional>
#include <string>

namespace Zantu::ExternalOffers::Core {

using LinkParameters = std::map<std::string, std::optional<std::string>>;

class LinkResolver {
public:
    LinkResolver() = delete;

    static std::string Resolve(const std::string& linkTemplate, const LinkParameters& parameters);
    static std::string SubstituteAll(const std::string& s, const LinkParameters& parameters);
    static bool HasUnresolved(const std::string& s, const LinkParameters& parameters);
    // True when a '{' stands in the scheme or the host part of the template.
    static bool TemplatePicksHost(const std::string& linkTemplate);
};

}  // namespace Zantu::ExternalOffers::Core
