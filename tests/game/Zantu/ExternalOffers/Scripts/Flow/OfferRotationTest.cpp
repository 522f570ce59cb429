/*
 * Checks the rotation that decides which offer source is shown next. A pattern is loaded with
 * Rebuild, TryPickNext walks it from the cursor and asks a callback for a verdict on each entry,
 * and CommitShow counts the show and then moves on or drops the source. The tests follow the
 * cursor through repeats, session limits, skips and removals, since a wrong cursor would give one
 * source another's turn.
 */
#include "Zantu/ExternalOffers/Scripts/Flow/OfferRotation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using Zantu::ExternalOffers::Flow::OfferRotation;
using Verdict = OfferRotation::Verdict;

namespace {

// Runs n pick-and-commit rounds and records each source, or "-" when nothing is left. A source
// without an entry in limits is committed with 0, which means no limit. The commit must follow
// each pick, as it is what moves the rotation on.
std::vector<std::string> Picks(OfferRotation& r, int n, const std::map<std::string, int>& limits = {}) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
        auto s = r.TryPickNext([](const std::string&) { return Verdict::Show; });
        if (!s) {
            out.push_back("-");
            continue;
        }
        out.push_back(*s);
        auto it = limits.find(*s);
        r.CommitShow(*s, it == limits.end() ? 0 : it->second);
    }
    return out;
}

const std::vector<std::string> kABA = {"a", "b", "a"};

TEST(OfferRotationTest, SourcesTakeTurnsWithRepeatsAndLimits) {
    OfferRotation r;
    r.Rebuild(&kABA, nullptr);
    // The pattern wraps after its third entry, so a is shown twice in a row where the end meets
    // the start.
    EXPECT_EQ(Picks(r, 6), (std::vector<std::string>{"a", "b", "a", "a", "b", "a"}));
    EXPECT_EQ(r.GetShownCount("a"), 4);

    r.Rebuild(&kABA, nullptr);
    // The first show brings a to its limit of 1, which removes both of its entries. Only b is
    // left, and it takes every later turn.
    EXPECT_EQ(Picks(r, 4, {{"a", 1}}), (std::vector<std::string>{"a", "b", "b", "b"}));
    EXPECT_EQ(r.Pattern(), std::vector<std::string>{"b"});

    r.Rebuild(&kABA, nullptr);
    // Rebuilding also clears the show counts. b was shown several times in the rounds above, yet
    // still gets two shows here before its limit of 2 removes it.
    EXPECT_EQ(Picks(r, 4, {{"a", 1}, {"b", 2}}), (std::vector<std::string>{"a", "b", "b", "-"}));

    const std::vector<std::string> withEmpty = {"a", "", "b", "c"};
    // Empty ids are dropped even though the predicate would accept them; c is dropped by the
    // predicate. A null predicate, as above, filters nothing more.
    r.Rebuild(&withEmpty, [](const std::string& id) { return id != "c"; });
    EXPECT_EQ(r.Pattern(), (std::vector<std::string>{"a", "b"}));
    r.Rebuild(nullptr, nullptr);
    EXPECT_EQ(r.Count(), 0);
    EXPECT_EQ(Picks(r, 1), std::vector<std::string>{"-"});
}

TEST(OfferRotationTest, SkippingEveryoneGivesNothingAndLeavesTheCursor) {
    OfferRotation r;
    const std::vector<std::string> abc = {"a", "b", "c"};
    r.Rebuild(&abc, nullptr);
    r.AdvanceCursor();
    int asked = 0;
    EXPECT_FALSE(r.TryPickNext([&](const std::string&) {
        ++asked;
        return Verdict::Skip;
    }));
    // Each entry is asked once, so a callback that skips everyone cannot loop forever, and the
    // cursor is still on b.
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(r.Cursor(), 1);
    // Skipped b, then a removed: c is next, and the skip count starts again.
    auto pick = r.TryPickNext([](const std::string& s) {
        return s == "a" ? Verdict::Remove : s == "b" ? Verdict::Skip : Verdict::Show;
    });
    EXPECT_EQ(pick, "c");
    EXPECT_THROW(r.TryPickNext(nullptr), std::invalid_argument);
}

TEST(OfferRotationTest, RemovingKeepsTheCursorOnTheSameOrFollowingEntry) {
    const std::vector<std::string> abc = {"a", "b", "c"};
    OfferRotation r;
    r.Rebuild(&abc, nullptr);
    r.AdvanceCursor();
    r.AdvanceCursor();  // on c
    // Removing an entry before the cursor shifts the rest down, so the cursor goes from 2 to 1 to
    // stay on c.
    r.RemoveSource("a");
    EXPECT_EQ(r.Pattern()[r.Cursor()], "c");
    r.Rebuild(&abc, nullptr);
    r.AdvanceCursor();
    r.AdvanceCursor();
    r.RemoveSource("c");  // wraps to a
    EXPECT_EQ(r.Pattern()[r.Cursor()], "a");
    r.RemoveSource("a");
    r.RemoveSource("b");
    // An emptied rotation puts the cursor back to 0, where no entry exists, so check Count before
    // indexing the pattern.
    EXPECT_EQ(r.Cursor(), 0);
    EXPECT_EQ(r.Count(), 0);
}

// The example at the top of OfferRotation.h, as it stands there, so that it keeps compiling and
// keeps saying what the class does.
std::optional<std::string> HeaderExample(OfferRotation& rotation, const std::function<bool(const std::string&)>& isEnabled, int32_t maxPerSession) {
    const std::vector<std::string> pattern = {"a", "b", "a"};
    rotation.Rebuild(&pattern, isEnabled);   // no pattern (nullptr) leaves the rotation empty
    auto s = rotation.TryPickNext([](const std::string&) { return OfferRotation::Verdict::Show; });   // "a"
    rotation.CommitShow(*s, maxPerSession);   // counts the show, moves on (or removes "a")
    return s;
}

TEST(OfferRotationTest, TheHeaderExampleDoesWhatItSays) {
    const auto everyone = [](const std::string&) { return true; };
    struct Case {
        int32_t maxPerSession;
        std::vector<std::string> pattern;
        std::string next;
    };
    // After one show of a: limit 0 never removes it, limit 2 is not reached yet, and limit 1 is
    // reached and removes both entries of a. The next source is b in all three cases.
    for (const Case& c : {Case{0, {"a", "b", "a"}, "b"}, Case{2, {"a", "b", "a"}, "b"}, Case{1, {"b"}, "b"}}) {
        SCOPED_TRACE(c.maxPerSession);
        OfferRotation rotation;
        EXPECT_EQ(HeaderExample(rotation, everyone, c.maxPerSession), "a");
        EXPECT_EQ(rotation.GetShownCount("a"), 1);
        EXPECT_EQ(rotation.Pattern(), c.pattern);
        EXPECT_EQ(rotation.Pattern()[rotation.Cursor()], c.next);
    }
    OfferRotation rotation;
    // With a disabled the pattern shrinks to b alone, so the first pick is b.
    EXPECT_EQ(HeaderExample(rotation, [](const std::string& id) { return id != "a"; }, 0), "b");
    EXPECT_EQ(rotation.Pattern(), std::vector<std::string>{"b"});
}

}  // namespace
