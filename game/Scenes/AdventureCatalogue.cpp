#include "Scenes/AdventureCatalogue.h"

#include <cmath>
#include <memory>
#include <string>

#include "engine/ui/SpriteRegistry.h"

namespace AdventureCatalogue {

namespace {
using Reward = AdventureDataManager::AdventureReward;
constexpr int kEvents = 30;
constexpr int kStageCounts[] = {9, 16, 25};

// Colours walk round the hue circle: every stage of every event gets its own picture.
engine::Color Hue(float h, float s, float v) {
    h = h - std::floor(h);
    const float c = v * s, x = c * (1 - std::fabs(std::fmod(h * 6, 2.f) - 1)), m = v - c;
    float r = 0, g = 0, b = 0;
    switch (static_cast<int>(h * 6) % 6) {
        case 0: r = c, g = x; break;
        case 1: r = x, g = c; break;
        case 2: g = c, b = x; break;
        case 3: g = x, b = c; break;
        case 4: r = x, b = c; break;
        default: r = c, b = x; break;
    }
    return {r + m, g + m, b + m, 1};
}

std::shared_ptr<const AdventurePicture> Picture(int event, int stage) {
    const int n = event * 3 + stage;
    auto p = std::make_shared<AdventurePicture>();
    const float h = static_cast<float>(n) * 0.137f;
    p->sky = Hue(h, 0.45f, 0.95f);
    p->ground = Hue(h + 0.33f, 0.6f, 0.6f);
    p->figure = Hue(h + 0.6f, 0.8f, 1.0f);
    p->pattern = n % 4;
    p->phase = static_cast<float>((n * 7) % 10) / 10.f;
    // The picture's look: its colour at every point of the image, times the image's colour.
    p->spriteName = "adventure_picture_" + std::to_string(event + 1) + "_" + std::to_string(stage + 1);
    engine::RegisterSprite(
        p->spriteName,
        [picture = std::shared_ptr<const AdventurePicture>(p)](engine::Painter& painter, const engine::Shape& base, float) {
            painter.DrawShaded(base, [&picture, tint = base.color](float u, float v) {
                const engine::Color c = picture->Sample(u, v);
                return engine::Color{c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
            });
        },
        engine::SpriteFit::Stretch);
    return p;
}

// Stage 1 refills the tickets, stage 2 gives free undo, stage 3 the event's theme; every third
// event adds the refill to its last stage as well.
std::vector<Reward> Rewards(int event, int stage) {
    switch (stage) {
        case 0: return {Reward::FILL_ADVENTURE_TICKET};
        case 1: return {Reward::UNDO_UNLIMITED_30_MIN};
        default:
            if (event % 3 == 2) return {Reward::BALL_THEME_UNLOCK, Reward::FILL_ADVENTURE_TICKET};
            return {Reward::BALL_THEME_UNLOCK};
    }
}
}  // namespace

std::vector<AdventureDataManager::AdventureEventConfig> Events() {
    std::vector<AdventureDataManager::AdventureEventConfig> events;
    for (int e = 0; e < kEvents; ++e) {
        AdventureDataManager::AdventureEventConfig config;
        config.unlockClassicLevel = 10 + 15 * e;  // 10, 25, 40, ...
        for (int s = 0; s < 3; ++s) config.configs.emplace_back(kStageCounts[s], Picture(e, s), Rewards(e, s));
        events.push_back(std::move(config));
    }
    return events;
}

void Install(AdventureDataManager& service) {
    service.adventureEventConfigList = Events();
    service.RefreshAdventureData();
}

}  // namespace AdventureCatalogue
