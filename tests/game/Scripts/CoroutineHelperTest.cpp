#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Scripts/CoroutineHelper.h"
#include "engine/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {
struct Runner : Component {};
class CoroutineHelperTest : public EngineTest {
protected:
    Runner* runner() {
        if (!runner_) runner_ = GameObject::Create("Runner")->AddComponent<Runner>();
        return runner_;
    }
    Runner* runner_ = nullptr;
};
}  // namespace

TEST_F(CoroutineHelperTest, Easings) {
    EXPECT_FLOAT_EQ(CoroutineHelper::EaseInExpo(0), 0);
    EXPECT_FLOAT_EQ(CoroutineHelper::EaseInExpo(1), 1);
    EXPECT_FLOAT_EQ(CoroutineHelper::EaseInExpo(0.5f), 0.03125f);
    EXPECT_FLOAT_EQ(CoroutineHelper::EaseInExpo(-1), 0);
    EXPECT_NEAR(CoroutineHelper::EaseOutBack(0), 0, 1e-6);
    EXPECT_FLOAT_EQ(CoroutineHelper::EaseOutBack(1), 1);
    EXPECT_GT(CoroutineHelper::EaseOutBack(0.58f), 1.09f);
}

TEST_F(CoroutineHelperTest, ZeroOrNegativeDurationWritesFinalValueAtOnce) {
    for (float d : {0.f, -1.f}) {
        auto* img = GameObject::Create("I")->AddComponent<Image>();
        img->SetColor({1, 0.5f, 0.25f, 0});
        auto h = runner()->StartCoroutine(CoroutineHelper::LerpImageAlpha(img, 0, 0.7f, d, CoroutineHelper::EaseLinear));
        EXPECT_FALSE(h.IsRunning());
        EXPECT_FLOAT_EQ(img->color().a, 0.7f);
        EXPECT_FLOAT_EQ(img->color().g, 0.5f);
    }
}

TEST_F(CoroutineHelperTest, AlphaNeverOvershootsButScaleDoes) {
    auto* img = GameObject::Create("I")->AddComponent<Image>();
    auto* t = GameObject::Create("T")->transform();
    std::vector<float> alphas;
    float maxScale = 0;
    runner()->StartCoroutine(CoroutineHelper::LerpImageAlpha(img, 0, 1, 1, CoroutineHelper::EaseOutBack));
    runner()->StartCoroutine(CoroutineHelper::LerpLocalScale(t, Vector3::zero(), Vector3::one(), 1, CoroutineHelper::EaseOutBack));
    for (int i = 0; i < 80; ++i) {
        Runtime::Frame(1.0 / 60);
        alphas.push_back(img->color().a);
        maxScale = std::max(maxScale, t->localScale().x);
    }
    for (float a : alphas) EXPECT_LE(a, 1.f);
    EXPECT_GT(maxScale, 1.08f);
    EXPECT_LT(maxScale, 1.11f);
    EXPECT_EQ(t->localScale(), Vector3::one());
    EXPECT_EQ(alphas.back(), 1.f);
}

TEST_F(CoroutineHelperTest, CountingTextStaysInRangeEndsExactAndRoundsHalvesToEven) {
    auto* text = GameObject::Create("T")->AddComponent<Text>();
    std::vector<int> values;
    runner()->StartCoroutine(CoroutineHelper::LerpTextInt(text, 0, 5, 1, nullptr, nullptr, [&](int v) { values.push_back(v); }));
    for (int i = 0; i < 40; ++i) Runtime::Frame(0.03);
    for (int v : values) {
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 5);
    }
    EXPECT_EQ(text->text(), "5");
    EXPECT_EQ(values.back(), 5);

    // Progress 0.5 of 0..5 lands on 2.5 -> 2; of 0..7 on 3.5 -> 4; of 0..-5 on -2.5 -> -2.
    struct Case { int to; int expected; } cases[] = {{5, 2}, {7, 4}, {-5, -2}};
    for (auto c : cases) {
        auto* tx = GameObject::Create("T")->AddComponent<Text>();
        int first = 999;
        Runtime::Frame(0.5);  // sets the frame time the first step adds
        runner()->StartCoroutine(CoroutineHelper::LerpTextInt(tx, 0, c.to, 1, CoroutineHelper::EaseLinear,
                                                              [](int v) { return "x" + std::to_string(v); },
                                                              [&](int v) { if (first == 999) first = v; }));
        EXPECT_EQ(first, c.expected) << c.to;
        EXPECT_EQ(tx->text(), "x" + std::to_string(c.expected));
        Runtime::Frames(3, 0.5);  // finish it while `first` is still in scope
        EXPECT_EQ(tx->text(), "x" + std::to_string(c.to));
    }
}

TEST_F(CoroutineHelperTest, DestroyedTargetIsNeverWritten) {
    auto* img = GameObject::Create("I")->AddComponent<Image>();
    img->SetColor({1, 1, 1, 0.3f});
    Destroy(img->gameObject());  // destroyed: gone at the next frame, touched by nobody until then
    auto h = runner()->StartCoroutine(CoroutineHelper::LerpImageAlpha(img, 0, 1, 1, CoroutineHelper::EaseLinear));
    EXPECT_FALSE(h.IsRunning());
    EXPECT_FLOAT_EQ(img->color().a, 0.3f);
    auto none = runner()->StartCoroutine(CoroutineHelper::LerpImageAlpha(nullptr, 0, 1, 1, CoroutineHelper::EaseLinear));
    EXPECT_FALSE(none.IsRunning());

    // Destroyed mid-way: the routine ends at its next step without touching it.
    auto* t = GameObject::Create("T")->transform();
    auto moving = runner()->StartCoroutine(CoroutineHelper::LerpLocalMove(t, Vector3::zero(), {10, 0, 0}, 1));
    Runtime::Frames(5, 0.02);
    Destroy(t->gameObject());
    Runtime::Frames(2, 0.02);
    EXPECT_FALSE(moving.IsRunning());
}

TEST_F(CoroutineHelperTest, ParallelEndsAfterTheSlowestAndRunAndMarkCalls) {
    // Steps of 1/16 s add up exactly in float, so every end falls on a known frame.
    constexpr double kStep = 1.0 / 16;
    Runtime::Frame(kStep);  // the first interpolation step adds this frame's time
    auto* a = GameObject::Create("A")->transform();
    auto* b = GameObject::Create("B")->transform();
    // The slower routine first: the one listed last ends first.
    std::vector<Routine> list;
    list.push_back(CoroutineHelper::LerpLocalMove(b, Vector3::zero(), {2, 0, 0}, 0.5f));
    list.push_back(CoroutineHelper::LerpLocalMove(a, Vector3::zero(), {1, 0, 0}, 0.25f));
    int markedAtFrame = -1;
    int frame = 0;
    auto h = runner()->StartCoroutine(CoroutineHelper::RunAndMark(CoroutineHelper::Parallel(runner(), std::move(list)),
                                                                   [&] { markedAtFrame = frame; }));
    struct Seen { float a, b; bool running; };
    std::vector<Seen> seen{{a->localPosition().x, b->localPosition().x, h.IsRunning()}};
    while (h.IsRunning() && frame < 100) {
        ++frame;
        Runtime::Frame(kStep);
        seen.push_back({a->localPosition().x, b->localPosition().x, h.IsRunning()});
    }
    // Both run from the start call on; A's last in-between step lands on 1 at frame 3, B's on 2 at
    // frame 7, and B's routine ends with its final write at frame 8.  The runner notices at its
    // next step, frame 9, and the mark runs in that same frame: never earlier, never later.
    const std::vector<Seen> expected = {
        {0.25f, 0.25f, true}, {0.5f, 0.5f, true}, {0.75f, 0.75f, true}, {1, 1, true},  {1, 1.25f, true},
        {1, 1.5f, true},      {1, 1.75f, true},   {1, 2, true},         {1, 2, true},  {1, 2, false},
    };
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "frame " << i);
        EXPECT_EQ(seen[i].a, expected[i].a);
        EXPECT_EQ(seen[i].b, expected[i].b);
        EXPECT_EQ(seen[i].running, expected[i].running);
    }
    EXPECT_EQ(markedAtFrame, 9);

    auto empty = runner()->StartCoroutine(CoroutineHelper::Parallel(runner(), {}));
    EXPECT_FALSE(empty.IsRunning());
    EXPECT_THROW(CoroutineHelper::Parallel(nullptr, {}), std::invalid_argument);
}

TEST_F(CoroutineHelperTest, ParallelEndsWhenItsRunnerGoesAway) {
    // The waiting routine runs on its own component; the runner that holds the started routines
    // is destroyed (or switched off) part-way, which stops them.
    for (bool destroy : {true, false}) {
        auto* waiter = GameObject::Create("Waiter")->AddComponent<Runner>();
        auto* other = GameObject::Create("Other")->AddComponent<Runner>();
        auto* img = GameObject::Create("I")->AddComponent<Image>();
        std::vector<Routine> list;
        list.push_back(CoroutineHelper::LerpImageAlpha(img, 0, 1, 1.0f, CoroutineHelper::EaseLinear));
        bool ended = false;
        waiter->StartCoroutine(CoroutineHelper::RunAndMark(CoroutineHelper::Parallel(other, std::move(list)), [&] { ended = true; }));
        Runtime::Frames(6, 1.0 / 60);
        EXPECT_FALSE(ended);
        if (destroy) Destroy(other->gameObject());
        else other->SetEnabled(false);
        Runtime::Frames(3, 1.0 / 60);
        EXPECT_TRUE(ended) << (destroy ? "destroyed runner" : "disabled runner");
    }
}

TEST_F(CoroutineHelperTest, TweenEndsOnOneExactlyOnceInScaledOrUnscaledTime) {
    std::vector<float> scaled, unscaled;
    Time::SetTimeScale(0);  // scaled time stands still; unscaled goes on
    runner()->StartCoroutine(CoroutineHelper::Tween(0.1f, nullptr, [&](float e) { scaled.push_back(e); }));
    runner()->StartCoroutine(CoroutineHelper::Tween(0.1f, nullptr, [&](float e) { unscaled.push_back(e); }, true));
    Runtime::Frames(10, 0.025);
    EXPECT_FALSE(scaled.empty());
    for (float e : scaled) EXPECT_FLOAT_EQ(e, 0.f);
    ASSERT_FALSE(unscaled.empty());
    EXPECT_FLOAT_EQ(unscaled.back(), 1.f);
    EXPECT_EQ(std::count(unscaled.begin(), unscaled.end(), 1.f), 1);
    for (size_t i = 1; i < unscaled.size(); ++i) EXPECT_GE(unscaled[i], unscaled[i - 1]);
    Time::SetTimeScale(1);
    Runtime::Frames(10, 0.025);
    EXPECT_FLOAT_EQ(scaled.back(), 1.f);
    EXPECT_EQ(std::count(scaled.begin(), scaled.end(), 1.f), 1);

    int calls = 0;
    float last = -1;
    runner()->StartCoroutine(CoroutineHelper::Tween(0, CoroutineHelper::EaseOutBack, [&](float e) { ++calls, last = e; }));
    EXPECT_EQ(calls, 1);  // a zero-length tween writes its end at once
    EXPECT_FLOAT_EQ(last, 1.f);
}

TEST_F(CoroutineHelperTest, TweenOptionsStartNowPickUpAndRunBackward) {
    // Steps of 1/16 s add up exactly in float, so each frame's progress is known.
    constexpr double kStep = 1.0 / 16;
    using O = CoroutineHelper::TweenOptions;
    struct Case {
        const char* name;
        float duration;
        O options;
        std::vector<float> expected;  // what apply saw: at the start call, then after each frame
    };
    const Case cases[] = {
        {"starts now", 0.25f, O{.startNow = true}, {0, 0.25f, 0.5f, 0.75f, 1}},
        {"plain: the first step adds its frame", 0.25f, O{}, {0.25f, 0.5f, 0.75f, 1}},
        {"picked up half-way takes half the time", 0.5f, O{.startNow = true, .from = 0.5f}, {0.5f, 0.625f, 0.75f, 0.875f, 1}},
        {"backward from where it stands", 0.5f, O{.startNow = true, .from = 0.25f, .to = 0}, {0.25f, 0.125f, 0}},
        {"backward, plain", 0.25f, O{.from = 1, .to = 0}, {0.75f, 0.5f, 0.25f, 0}},
        {"nothing left to run", 1, O{.startNow = true, .from = 1}, {1}},
        {"zero length", 0, O{.startNow = true}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime::Frame(kStep);  // the frame time a plain first step adds
        std::vector<float> seen;
        auto h = runner()->StartCoroutine(CoroutineHelper::Tween(c.duration, nullptr, [&](float e) { seen.push_back(e); }, c.options));
        for (int i = 0; i < 20 && h.IsRunning(); ++i) Runtime::Frame(kStep);
        EXPECT_EQ(seen, c.expected);
    }
}

TEST_F(CoroutineHelperTest, TweenEndingOnTimeForgivesTheSummingError) {
    // Fifteen 0.02 s frames sum to a hair under 0.3 s: the strict count takes one frame more, the
    // forgiving one ends on the fifteenth.  Either way the start is written at once and 1 once.
    for (bool onTime : {false, true}) {
        SCOPED_TRACE(onTime ? "on time" : "strict");
        int frames = 0, ones = 0;
        float first = -1;
        std::function<void(float)> apply = [&](float e) {
            if (first < 0) first = e;
            ones += e == 1.f;
        };
        CoroutineHelper::TweenOptions options{.startNow = true, .endOnTime = onTime};
        auto h = runner()->StartCoroutine(CoroutineHelper::Tween(0.3f, nullptr, apply, options));
        EXPECT_EQ(first, 0.f) << "the start, written at once";
        while (h.IsRunning() && frames < 40) Runtime::Frame(0.02), ++frames;
        EXPECT_EQ(frames, onTime ? 15 : 16);
        EXPECT_EQ(ones, 1);
    }

    // Unscaled time goes on while scaled time stands still.
    Time::SetTimeScale(0);
    float last = -1;
    auto u = runner()->StartCoroutine(CoroutineHelper::Tween(0.1f, nullptr, [&](float e) { last = e; }, {.unscaled = true, .startNow = true}));
    Runtime::Frames(8, 0.02);
    EXPECT_FALSE(u.IsRunning());
    EXPECT_EQ(last, 1.f);
    Time::SetTimeScale(1);
}
