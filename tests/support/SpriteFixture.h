#pragma once
// The sprite tests' set-up (support/UiFixture.h) with a picture of one sprite at a time and the
// warnings the registry logged about a name.
#include <algorithm>
#include <string>

#include "engine/Debug.h"
#include "engine/ui/SoftwareRenderer.h"
#include "support/UiFixture.h"

namespace uitest {

class SpriteTest : public UiTest {
protected:
    // Renders one image of the sprite (white unless told) on black, 160 x 200 at the canvas centre,
    // on a world of its own.
    static engine::PixelBuffer RenderOne(const std::string& sprite, engine::Color color = engine::Color::white(),
                                         engine::Vector2 size = {160, 200}) {
        engine::Runtime::ResetForTests();
        MakeImage("Figure", MakeCanvas(), {0, 0}, size, color, sprite);
        engine::SoftwareRenderer r;
        r.SetBackground(engine::Color::black());
        engine::PixelBuffer f(750, 1334);
        r.Render(f);
        return f;
    }
    // Warnings logged so far that quote `name`.
    static int WarningsAbout(const std::string& name) {
        const auto& log = engine::Debug::Captured();
        return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const engine::LogEntry& e) {
            return e.type == engine::LogType::Warning && e.message.find("\"" + name + "\"") != std::string::npos;
        }));
    }
};

}  // namespace uitest
