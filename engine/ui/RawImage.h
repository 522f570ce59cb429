#pragma once
// A graphic that shows a texture (a downloaded or decoded picture) stretched over its rectangle,
// multiplied by its colour, tint and the canvas groups' alpha.  Without a texture it draws
// nothing (it still catches the pointer when it is a raycast target).
//
//   auto* raw = go->AddComponent<engine::RawImage>();
//   raw->SetTexture(engine::Texture2D::FromPng(bytes));
#include "engine/ui/Graphic.h"
#include "engine/ui/Texture.h"

namespace engine {

class RawImage : public Graphic {
public:
    const TexturePtr& texture() const { return texture_; }
    void SetTexture(TexturePtr t) { texture_ = std::move(t); }

    void Draw(CanvasPainter& painter, float alpha) const override;

private:
    TexturePtr texture_;
};

}  // namespace engine
