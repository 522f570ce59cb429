/*
 * Checks the local haptics and share sheet, which record what they are asked to do. Haptics calls
 * take effect at once and are read back from the played list, while share answers arrive through a
 * callback on a later frame. The outcome of a share can be scripted ahead of the call.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "services/Haptics.h"
#include "services/ShareSheet.h"
#include "support/EngineFixture.h"

using services::HapticPreset;

namespace {

class HapticsShareTest : public EngineTest {};

TEST_F(HapticsShareTest, PresetsAreRecordedInOrder) {
    auto& h = services::Haptics::Get();
    h.PlayPreset(HapticPreset::MediumImpact);
    // Puts the two presets on different frames, which the comparison of frame numbers below
    // depends on.
    Step(1);
    h.PlayPreset(HapticPreset::Success);
    const auto& played = services::Haptics::Local().Played();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].preset, HapticPreset::MediumImpact);
    EXPECT_EQ(played[1].preset, HapticPreset::Success);
    EXPECT_LT(played[0].frame, played[1].frame);
    EXPECT_EQ(services::Haptics::Local().Count(HapticPreset::Success), 1);
    EXPECT_STREQ(services::ToString(HapticPreset::MediumImpact), "MediumImpact");
}

TEST_F(HapticsShareTest, ADeviceWithoutHapticsPlaysNothing) {
    services::Haptics::Local().SetSupported(false);
    EXPECT_FALSE(services::Haptics::Get().IsSupported());
    services::Haptics::Get().PlayPreset(HapticPreset::HeavyImpact);
    EXPECT_TRUE(services::Haptics::Local().Played().empty());
    // The request is counted even though nothing was played, so the two numbers can differ.
    EXPECT_EQ(services::Haptics::Local().RequestCount(), 1);
}

TEST_F(HapticsShareTest, AReplacementClientTakesTheCalls) {
    struct Counting : services::IHaptics {
        int n = 0;
        bool IsSupported() const override { return true; }
        void PlayPreset(HapticPreset) override { n++; }
    } counting;
    // The client is handed over as a pointer to a local object, so it has to be taken out again
    // before this test ends.
    services::Haptics::Set(&counting);
    services::Haptics::Get().PlayPreset(HapticPreset::Selection);
    EXPECT_EQ(counting.n, 1);
    EXPECT_TRUE(services::Haptics::Local().Played().empty());
    // Null brings the local client back; it saw none of the calls made in between.
    services::Haptics::Set(nullptr);
    EXPECT_EQ(&services::Haptics::Get(), &services::Haptics::Local());
}

TEST_F(HapticsShareTest, ShareRequestsAreRecordedAndAnsweredOnALaterFrame) {
    std::vector<services::ShareResult> results;
    services::ShareRequest req{"This is my game", "Come and play", "https://example.invalid/app", ""};
    services::ShareSheet::Get().Share(req, [&](services::ShareResult r) { results.push_back(r); });
    ASSERT_EQ(services::ShareSheet::Local().Requests().size(), 1u);
    EXPECT_EQ(services::ShareSheet::Local().Requests()[0].subject, "This is my game");
    EXPECT_EQ(services::ShareSheet::Local().Requests()[0].url, "https://example.invalid/app");
    EXPECT_TRUE(results.empty());  // never inside the call
    // Without a scripted delay the answer takes two frames, so the first one must still bring
    // nothing.
    Step(1);
    EXPECT_TRUE(results.empty());
    Step(1);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], services::ShareResult::Shared);
}

TEST_F(HapticsShareTest, ScriptedOutcomesApplyInOrder) {
    auto& local = services::ShareSheet::Local();
    local.SetDelayFrames(0);
    // The four shares in the loop take Dismissed, NeverAnswer, Failed and then, with the script
    // used up, the default Shared. The silent one leaves three results.
    local.ScriptNext(services::LocalShareSheet::Outcome::Dismissed);
    local.ScriptNext(services::LocalShareSheet::Outcome::NeverAnswer);
    local.ScriptNext(services::LocalShareSheet::Outcome::Failed);
    std::vector<services::ShareResult> results;
    for (int i = 0; i < 4; ++i)
        services::ShareSheet::Get().Share({}, [&](services::ShareResult r) { results.push_back(r); });
    services::ShareSheet::Get().Share({});  // no callback is fine
    Step(2);
    EXPECT_EQ(results, (std::vector<services::ShareResult>{services::ShareResult::Dismissed, services::ShareResult::Failed,
                                                           services::ShareResult::Shared}));
    // The four from the loop and the one without a callback: a request is recorded whether or not
    // it is ever answered.
    EXPECT_EQ(local.Requests().size(), 5u);
    // A failed share also leaves a warning in the log, besides the result given to the callback.
    EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Warning, "sharing failed"));
}

}  // namespace
