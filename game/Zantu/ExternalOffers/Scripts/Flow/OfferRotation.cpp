/*
 * Keeps a cursor over a pattern of sources and moves it as sources are shown, skipped or removed.
 * TryPickNext leaves the cursor on the pick, and CommitShow then counts the show and passes the
 * turn, so the two belong together.
 */
#include "Zantu/ExternalOffers/Scripts/Flow/OfferRotation.h"

#include <stdexcept>

namespace Zantu::ExternalOffers::Flow {

void OfferRotation::Rebuild(const std::vector<std::string>* pattern, const std::function<bool(const std::string&)>& include) {
    pattern_.clear();
    shownCount_.clear();
    cursor_ = 0;
    if (!pattern) return;
    for (const auto& id : *pattern)
        if (!id.empty() && (!include || include(id))) pattern_.push_back(id);
}

std::optional<std::string> OfferRotation::TryPickNext(const std::function<Verdict(const std::string&)>& classify) {
    if (!classify) throw std::invalid_argument("classify");
    int32_t skips = 0;
    while (!pattern_.empty()) {
        cursor_ %= Count();
        // A copy, because RemoveSource erases from the pattern while still comparing against this
        // value.
        const std::string source = pattern_[cursor_];
        switch (classify(source)) {
            case Verdict::Show: return source;
            case Verdict::Skip:
                AdvanceCursor();
                if (++skips >= Count()) return std::nullopt;
                break;
            case Verdict::Remove:
                RemoveSource(source);
                // The pattern is shorter now, so the remaining entries get a fresh full pass. The
                // loop still ends, since each removal shrinks the pattern.
                skips = 0;
                break;
        }
    }
    return std::nullopt;
}

void OfferRotation::CommitShow(const std::string& source, int32_t maxCountPerSession) {
    const int32_t count = ++shownCount_[source];
    // With a limit of 2, the first show advances the cursor and the second removes the source.
    if (maxCountPerSession <= 0 || count < maxCountPerSession)
        AdvanceCursor();
    else
        RemoveSource(source);
}

void OfferRotation::RemoveSource(const std::string& source) {
    // Runs backwards so erasing doesn't shift entries still to be checked. Removing "a" from a, b,
    // a with the cursor at 2 leaves it at 1, which wraps to 0, on "b".
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (pattern_[i] != source) continue;
        pattern_.erase(pattern_.begin() + i);
        if (i < cursor_) --cursor_;
    }
    const int32_t n = Count();
    cursor_ = n == 0 ? 0 : ((cursor_ % n) + n) % n;
}

void OfferRotation::AdvanceCursor() {
    if (pattern_.empty()) {
        cursor_ = 0;
        return;
    }
    cursor_ = (cursor_ + 1) % Count();
}

int32_t OfferRotation::GetShownCount(const std::string& source) const {
    auto it = shownCount_.find(source);
    return it == shownCount_.end() ? 0 : it->second;
}

}  // namespace Zantu::ExternalOffers::Flow
