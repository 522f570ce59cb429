/*
 * Simulates particles on the CPU and evaluates the gradients and curves that shape them. Update
 * scales the frame time and hands it to Step, which ages and moves the living particles, drops the
 * expired ones and then emits new ones. Timed emission, bursts and both Emit calls create
 * particles through SpawnOne, so the particle limit holds for them all. Play, Stop and Pause
 * mostly just set the flags and the clock that Step reads. The public control calls also log
 * themselves in calls_, which grows until ClearCalls.
 */
#include "engine/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

namespace engine {

// ================================================================ Gradient

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    // SampleKeys relies on ascending times. The stable sort keeps keys of equal time in the order
    // given, so two keys at one time make a hard step from the first to the second.
    std::stable_sort(colorKeys.begin(), colorKeys.end(), [](auto& a, auto& b) { return a.time < b.time; });
    std::stable_sort(alphaKeys.begin(), alphaKeys.end(), [](auto& a, auto& b) { return a.time < b.time; });
    colorKeys_ = std::move(colorKeys);
    alphaKeys_ = std::move(alphaKeys);
}

namespace {
// Values before the first key and after the last are held, not extrapolated. Between keys the
// first one at or after t closes the interval.
template <class K, class V, class Get>
V SampleKeys(const std::vector<K>& keys, float t, GradientMode mode, V fallback, Get get) {
    if (keys.empty()) return fallback;
    if (t <= keys.front().time) return get(keys.front());
    if (t >= keys.back().time) return get(keys.back());
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t > keys[i].time) continue;
        const K& a = keys[i - 1];
        const K& b = keys[i];
        // Fixed takes the key that ends the interval: with keys at 0, 0.5 and 1, t = 0.3 gives the
        // key at 0.5.
        if (mode == GradientMode::Fixed) return get(b);
        float span = b.time - a.time;
        // With keys at 0.2 and 0.6, t = 0.3 gives u = 0.25, a quarter of the way from a to b.
        float u = span > 0 ? (t - a.time) / span : 1.f;
        V va = get(a), vb = get(b);
        if constexpr (std::is_same_v<V, float>) {
            return va + (vb - va) * u;
        } else {
            // The alpha of 1 is a filler; Gradient::Evaluate replaces it with the value from the
            // alpha keys, which have times of their own.
            return Color(va.r + (vb.r - va.r) * u, va.g + (vb.g - va.g) * u, va.b + (vb.b - va.b) * u, 1);
        }
    }
    return get(keys.back());
}
}  // namespace

Color Gradient::Evaluate(float t) const {
    Color c = SampleKeys(colorKeys_, t, mode, Color::white(), [](const GradientColorKey& k) { return k.color; });
    c.a = SampleKeys(alphaKeys_, t, mode, 1.f, [](const GradientAlphaKey& k) { return k.alpha; });
    return c;
}

Color MinMaxGradient::Evaluate(float t, float lerp) const {
    switch (mode) {
        case ParticleSystemGradientMode::Color: return color;
        case ParticleSystemGradientMode::Gradient: return gradient.Evaluate(t);
        case ParticleSystemGradientMode::TwoColors: return Color::Lerp(colorMin, colorMax, lerp);
        case ParticleSystemGradientMode::TwoGradients:
            return Color::Lerp(gradientMin.Evaluate(t), gradientMax.Evaluate(t), lerp);
        // The random factor takes the place of t, so a particle keeps one colour from the gradient
        // however old it gets.
        case ParticleSystemGradientMode::RandomColor: return gradient.Evaluate(lerp);
    }
    return color;
}

// The multiplier scales the curve modes only; the constants are used as they stand. TwoConstants
// with 2 and 6 and lerp 0.25 gives 3.
float MinMaxCurve::Evaluate(float t, float lerp) const {
    switch (mode) {
        case ParticleSystemCurveMode::Constant: return constant;
        case ParticleSystemCurveMode::TwoConstants: return constantMin + (constantMax - constantMin) * lerp;
        case ParticleSystemCurveMode::Curve: return curve.Evaluate(t) * curveMultiplier;
        case ParticleSystemCurveMode::TwoCurves: {
            float a = curveMin.Evaluate(t), b = curveMax.Evaluate(t);
            return (a + (b - a) * lerp) * curveMultiplier;
        }
    }
    return constant;
}

// ================================================================ ParticleSystem

RandomSource& ParticleSystem::Rng() {
    // The seed is read at first use, so a later change of randomSeed has no effect. Play does not
    // restart the sequence either.
    if (!rng_) rng_ = std::make_unique<RandomSource>(randomSeed ? randomSeed : GetInstanceID() * 2654435761u + 12345u);
    return *rng_;
}

std::vector<ParticleSystem*> ParticleSystem::Targets(bool withChildren) {
    if (!withChildren || !gameObject()) return {this};
    auto all = gameObject()->GetComponentsInChildren<ParticleSystem>(true);
    // The system itself must be among the targets even when the search does not return it.
    if (std::find(all.begin(), all.end(), this) == all.end()) all.insert(all.begin(), this);
    return all;
}

void ParticleSystem::Awake() {
    if (gameObject() && !gameObject()->GetComponent<ParticleSystemRenderer>())
        gameObject()->AddComponent<ParticleSystemRenderer>();
}

void ParticleSystem::OnEnable() {
    // Each system below reads its own playOnAwake when it is enabled, so the call is not spread.
    if (main.playOnAwake) Play(false);
}

// Enabling again starts from an empty system at time 0. The call log, the emitted total and the
// random sequence are kept.
void ParticleSystem::OnDisable() {
    playing_ = false;
    paused_ = false;
    particles_.clear();
    time_ = 0;
    emitAccumulator_ = 0;
}

void ParticleSystem::Play(bool withChildren) {
    for (ParticleSystem* ps : Targets(withChildren)) {
        ps->calls_.push_back({CallKind::Play, 0, Time::frameCount(), std::nullopt});
        // Resuming keeps the clock, the particles and the emission remainder, and fires no start
        // bursts.
        if (ps->paused_) {
            ps->paused_ = false;
            ps->playing_ = true;
            continue;
        }
        if (ps->playing_) continue;
        ps->playing_ = true;
        // Step only takes bursts later than the time it starts from, so a burst at 0 has to be
        // fired here.
        ps->time_ = 0;
        ps->emitAccumulator_ = 0;
        // Bursts at the very start come out at once.
        for (const auto& b : ps->emission.bursts)
            if (ps->emission.enabled && b.time <= 0)
                for (int i = 0; i < b.count; ++i) ps->SpawnOne(nullptr);
    }
}

// With StopEmitting the living particles stay and run out their lifetimes in Step; lifting the
// pause lets them move on.
void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    for (ParticleSystem* ps : Targets(withChildren)) {
        ps->calls_.push_back({CallKind::Stop, 0, Time::frameCount(), std::nullopt});
        ps->playing_ = false;
        ps->paused_ = false;
        ps->time_ = 0;
        ps->emitAccumulator_ = 0;
        if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) ps->particles_.clear();
    }
}

void ParticleSystem::Pause(bool withChildren) {
    for (ParticleSystem* ps : Targets(withChildren)) {
        ps->calls_.push_back({CallKind::Pause, 0, Time::frameCount(), std::nullopt});
        // An idle, empty system is not paused, so it goes on reporting isStopped.
        if (ps->playing_ || !ps->particles_.empty()) ps->paused_ = true;
    }
}

void ParticleSystem::Clear(bool withChildren) {
    for (ParticleSystem* ps : Targets(withChildren)) {
        ps->calls_.push_back({CallKind::Clear, 0, Time::frameCount(), std::nullopt});
        ps->particles_.clear();
    }
}

// Works whether or not the system is playing, and does not spread to children. A count of zero or
// less is logged but spawns nothing.
void ParticleSystem::Emit(int count) {
    calls_.push_back({CallKind::Emit, count, Time::frameCount(), std::nullopt});
    for (int i = 0; i < count; ++i) SpawnOne(nullptr);
}

void ParticleSystem::Emit(const EmitParams& params, int count) {
    calls_.push_back({CallKind::Emit, count, Time::frameCount(), params});
    for (int i = 0; i < count; ++i) SpawnOne(&params);
}

void ParticleSystem::SpawnOne(const EmitParams* params) {
    // Particles over the limit are dropped, not queued, and do not count in totalEmitted_.
    if (static_cast<int>(particles_.size()) >= std::max(0, main.maxParticles)) return;
    auto& rng = Rng();
    auto unit = [](RandomSource& r) { return static_cast<float>(r.NextDouble()); };
    const float cycle = main.duration > 0 ? time_ / main.duration : 0.f;

    Particle p;
    p.randomLerp = unit(rng);
    // The small minimum keeps the lifetime above zero, as the age fraction divides by it. Each
    // property draws its own random number, so a fast particle is not also a large one by rule.
    p.startLifetime = std::max(1e-4f, main.startLifetime.Evaluate(cycle, unit(rng)));
    const float speed = main.startSpeed.Evaluate(cycle, unit(rng));
    p.startSize = main.startSize.Evaluate(cycle, unit(rng));
    p.startColor = main.startColor.Evaluate(cycle, unit(rng));
    p.rotation = main.startRotation.Evaluate(cycle, unit(rng)) * Mathf::Rad2Deg;

    Vector3 pos{}, dir{0, 0, 1};
    if (shape.enabled && (!params || !params->position || params->applyShapeToPosition)) {
        float a = unit(rng) * 2 * Mathf::PI;
        // The square root spreads particles evenly over the disc's area: with radius 2, a draw of
        // 0.25 gives distance 1, and the inner half of the radius holds a quarter of the area.
        float r = std::sqrt(unit(rng)) * shape.radius;
        dir = {std::cos(a), std::sin(a), 0};
        pos = dir * r;
    }
    p.position = pos;
    p.velocity = dir * speed;

    // Overrides come after the module values are drawn, so an overridden size or lifetime still
    // uses up its random numbers.
    if (params) {
        if (params->position) p.position = params->applyShapeToPosition ? *params->position + pos : *params->position;
        if (params->velocity) p.velocity = *params->velocity;
        if (params->startLifetime) p.startLifetime = std::max(1e-4f, *params->startLifetime);
        if (params->startSize) p.startSize = *params->startSize;
        if (params->startColor) p.startColor = *params->startColor;
        if (params->rotation) p.rotation = *params->rotation;
    }
    if (main.simulationSpace == ParticleSystemSimulationSpace::World && transform())
        p.position = transform()->TransformPoint(p.position);
    p.remainingLifetime = p.startLifetime;
    particles_.push_back(p);
    totalEmitted_++;
}

void ParticleSystem::Step(float dt) {
    if (dt <= 0 || paused_) return;
    // Ageing comes before emission: new particles do not lose lifetime in the step that creates
    // them, and expired ones make room under maxParticles first.
    for (auto& p : particles_) {
        p.remainingLifetime -= dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.remainingLifetime <= 0; });

    if (!playing_) return;
    const float before = time_;
    float after = before + dt;
    if (emission.enabled) {
        const float rate = std::max(0.f, emission.rateOverTime.Evaluate(main.duration > 0 ? before / main.duration : 0.f));
        emitAccumulator_ += rate * dt;
        int n = static_cast<int>(std::floor(emitAccumulator_));
        // The fraction is carried over: rate 25 with dt 0.1 adds 2.5, so two particles come out
        // now and, with the 0.5 left, three in the next step.
        emitAccumulator_ -= static_cast<float>(n);
        for (int i = 0; i < n; ++i) SpawnOne(nullptr);
        for (const auto& b : emission.bursts) {
            // The interval excludes its start and includes its end, so a burst on the border of
            // two steps fires once.
            if (b.time > before && b.time <= after)
                for (int i = 0; i < b.count; ++i) SpawnOne(nullptr);
        }
    }
    time_ = after;
    if (main.duration > 0 && time_ >= main.duration) {
        if (main.loop) {
            // With duration 5, a step from 4.9 to 5.1 wraps to 0.1, and the bursts up to 0.1 in
            // the new cycle, including those at 0, fire below.
            time_ = std::fmod(time_, main.duration);
            if (emission.enabled)
                for (const auto& b : emission.bursts)
                    if (b.time <= time_)
                        for (int i = 0; i < b.count; ++i) SpawnOne(nullptr);
        } else {
            // Only emission ends here; isPlaying stays true until the last particle has expired.
            playing_ = false;
            time_ = main.duration;
        }
    }
}

// Cuts the time into steps of at most 1/60 s, so that particles emitted early also age and move:
// 0.04 s runs as two full steps and one of about 0.0067. The threshold ends the loop on a rounding
// remainder. simulationSpeed is not applied, and a paused system does not advance.
void ParticleSystem::Simulate(float seconds) {
    constexpr float kStep = 1.f / 60.f;
    float left = seconds;
    while (left > 1e-6f) {
        float s = std::min(kStep, left);
        Step(s);
        left -= s;
    }
}

void ParticleSystem::Update() {
    float dt = main.useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    // A negative speed counts as 0, which Step ignores; the simulation never runs backwards.
    Step(dt * std::max(0.f, main.simulationSpeed));
}

bool ParticleSystem::isPlaying() const { return !paused_ && (playing_ || !particles_.empty()); }

Color ParticleSystem::GetCurrentColor(const Particle& p) const {
    Color c = p.startColor;
    if (colorOverLifetime.enabled) {
        float t = p.startLifetime > 0 ? Mathf::Clamp01(p.age() / p.startLifetime) : 0.f;
        // randomLerp was drawn once at birth, so the particle keeps its place between the two ends
        // all its life and does not flicker.
        Color m = colorOverLifetime.color.Evaluate(t, p.randomLerp);
        c = {c.r * m.r, c.g * m.g, c.b * m.b, c.a * m.a};
    }
    return c;
}

float ParticleSystem::GetCurrentSize(const Particle& p) const {
    float s = p.startSize;
    if (sizeOverLifetime.enabled) {
        float t = p.startLifetime > 0 ? Mathf::Clamp01(p.age() / p.startLifetime) : 0.f;
        // The module value is a factor on the start size: at age 3 of 4 the curve is read at 0.75,
        // and a result of 0.5 halves the size.
        s *= sizeOverLifetime.size.Evaluate(t, p.randomLerp);
    }
    return s;
}

// Counts calls, not particles: Emit(5) is one. A spread call is logged on each system it reaches.
int ParticleSystem::CallCount(CallKind kind) const {
    return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), [&](const CallRecord& r) { return r.kind == kind; }));
}

}  // namespace engine
