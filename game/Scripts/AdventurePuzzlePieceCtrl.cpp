/*
 * Draws one puzzle piece by switching its root image between a part of the stage picture and the
 * image's own sprite, and by tinting the outline separately. Init only stores the picture and tap
 * handler, so nothing changes on screen until SetState, SetUnlockProgress or CopyConfig is called.
 * Those calls meet in SetRoot and SetInline, which overwrite colours outright, so the last call
 * wins.
 */
#include "Scripts/AdventurePuzzlePieceCtrl.h"

#include <algorithm>

#include "engine/GameObject.h"

namespace {
engine::Color Lerp(engine::Color a, engine::Color b, float t) {
    // Clamping keeps a progress outside 0 to 1 from overshooting either end colour.
    t = std::clamp(t, 0.f, 1.f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
}  // namespace

void AdventurePuzzlePieceCtrl::Init(int subLevel, std::shared_ptr<const AdventurePicture> rootSprite,
                                    std::function<void(AdventurePuzzlePieceCtrl*)> onClicked) {
    _subLevel = subLevel;
    _rootSprite = std::move(rootSprite);
    _onClicked = std::move(onClicked);
}

// Picks sprite, UV cell and colour together, so a piece that goes back to its plain look also gets
// the full UV rectangle back.
void AdventurePuzzlePieceCtrl::SetRoot(bool picture, engine::Color tint) {
    showsPicture = picture && _rootSprite != nullptr;
    engine::Image* root = rootImage.Get();
    if (!root) return;
    // The sprite is saved once, before the first SetSprite. A later read could return the picture
    // and lose the plain look.
    if (!_plainSpriteKept) {
        _plainSprite = root->sprite();
        _plainSpriteKept = true;
    }
    const bool look = showsPicture && !_rootSprite->spriteName.empty();
    root->SetSprite(look ? _rootSprite->spriteName : _plainSprite);
    root->SetUVRect(look ? pictureRect : engine::Rect{0, 0, 1, 1});
    if (picture && !_rootSprite) {
        root->SetColor({0, 0, 0, 0});  // no picture to show
        return;
    }
    const engine::Vector2 centre = pictureRect.center();
    const engine::Color base = showsPicture && !look ? _rootSprite->Sample(centre.x, centre.y) : engine::Color{1, 1, 1, 1};
    // The tint multiplies the base channel by channel: white with MAIN_UNSELECTED_COLOR gives 0.5
    // in each channel, alpha included.
    root->SetColor({base.r * tint.r, base.g * tint.g, base.b * tint.b, base.a * tint.a});
}

void AdventurePuzzlePieceCtrl::SetInline(engine::Color c) {
    if (engine::Image* i = inlineImage.Get()) i->SetColor(c);
}

void AdventurePuzzlePieceCtrl::SetState(State state) {
    _state = state;
    switch (state) {
        case State::LOCKED: SetRoot(false, MAIN_LOCKED_COLOR), SetInline(INLINE_HIDE_COLOR); break;
        case State::LOCKING_SELECTED: SetRoot(false, MAIN_SELECTED_COLOR), SetInline(INLINE_SHOW_COLOR); break;
        case State::LOCKING_UNSELECTED: SetRoot(false, MAIN_UNSELECTED_COLOR), SetInline(INLINE_SHOW_COLOR); break;
        case State::UNLOCKED_PARTIAL: SetRoot(true, MAIN_UNLOCKED_COLOR), SetInline(INLINE_SHOW_COLOR); break;
        case State::UNLOCKED_ALL: SetRoot(true, MAIN_UNLOCKED_COLOR), SetInline(INLINE_HIDE_COLOR); break;
    }
}

// Leaves _state and the outline as they are. A progress of 0.5 gives 0.75 grey at 0.75 alpha.
void AdventurePuzzlePieceCtrl::SetUnlockProgress(float progress) {
    SetRoot(true, Lerp(MAIN_UNSELECTED_COLOR, MAIN_UNLOCKED_COLOR, progress));
}

void AdventurePuzzlePieceCtrl::SetHideInlineProgress(float progress) { SetInline(Lerp(INLINE_SHOW_COLOR, INLINE_HIDE_COLOR, progress)); }

// Takes over picture, cell, shape sprite and sizes, but not the state, sub level or tap handler.
// The picture and cell must be set before SetRoot, which reads both.
void AdventurePuzzlePieceCtrl::CopyConfig(const AdventurePuzzlePieceCtrl* pieceCtrl) {
    if (!pieceCtrl || pieceCtrl == this) return;
    _rootSprite = pieceCtrl->_rootSprite;
    pictureRect = pieceCtrl->pictureRect;
    SetRoot(true, {1, 1, 1, 1});
    auto square = [](engine::Image* img, float side) {
        if (img) img->rectTransform()->SetSizeDelta({side, side});
    };
    const engine::Image* otherShape = pieceCtrl->shapeImage.Get();
    for (engine::Image* img : {shapeImage.Get(), inlineImage.Get()}) {
        if (img && otherShape) img->SetSprite(otherShape->sprite());
        square(img, pieceCtrl->ShapeSize());
    }
    if (auto* rt = gameObject()->GetComponent<engine::RectTransform>()) rt->SetSizeDelta({pieceCtrl->RootSize(), pieceCtrl->RootSize()});
    if (engine::Image* r = rootImage.Get(); r && pieceCtrl->rootImage.Get())
        r->rectTransform()->SetAnchoredPosition(pieceCtrl->rootImage.Get()->rectTransform()->anchoredPosition());
}

float AdventurePuzzlePieceCtrl::ShapeSize() const {
    const engine::Image* s = shapeImage.Get();
    return s ? s->rectTransform()->size().x : 0.f;
}

float AdventurePuzzlePieceCtrl::RootSize() const {
    const auto* rt = gameObject()->GetComponent<engine::RectTransform>();
    return rt ? rt->size().x : 0.f;
}

void AdventurePuzzlePieceCtrl::OnPointerClick(engine::PointerEventData&) {
    if (_onClicked) _onClicked(this);
}
