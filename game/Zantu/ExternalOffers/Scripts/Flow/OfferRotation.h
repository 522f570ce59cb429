#pragma once
// OfferRotation: which offer source gets the next popup, taking turns over the configured pattern
// (a source may stand in it several times), with per-run show counts.
//
//   const std::vector<std::string> pattern = {"a", "b", "a"};
//   rotation.Rebuild(&pattern, isEnabled);   // no pattern (nullptr) leaves the rotation empty
//   auto s = rotation.TryPickNext([](const std::string&) { return OfferRotation::Verdict::Show; });   // "a"
//   rotation.CommitShow(*s, maxPerSession);   // counts the show, moves on (or removes "a")
//
// The classifier answers Show (pick it; the cursor stays on it until the show is committed),
// Skip (try the next; after one whole pass of skips nothing is picked and the cursor is back where
// it started) or Remove (every entry of that source leaves the rotation for the run).
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Zantu::ExternalOffers::Flow {

class OfferRotation {
public:
    enum class Verdict : int32_t { Show = 0, Skip = 1, Remove = 2 };

    void Rebuild(const std::vector<std::string>* pattern, const std::function<bool(const std::string&)>& include);
    // Throws std::invalid_argument ("classify") for an empty classifier.
    std::optional<std::string> TryPickNext(const std::function<Verdict(const std::string&)>& classify);
    // Counts a show of the source; below the limit (or without one, 0 or less) the turn passes on,
    // at the limit the source leaves the rotation.
    void CommitShow(const std::string& source, int32_t maxCountPerSession);
    void RemoveSource(const std::string& source);
    void AdvanceCursor();
    int32_t GetShownCount(const std::string& source) const;

    const std::vector<std::string>& Pattern() const { return pattern_; }
    int32_t Count() const { return static_cast<int32_t>(pattern_.size()); }
    int32_t Cursor() const { return cursor_; }

private:
    std::vector<std::string> pattern_;
    std::map<std::string, int32_t> shownCount_;
    int32_t cursor_ = 0;
};

}  // namespace Zantu::ExternalOffers::Flow
