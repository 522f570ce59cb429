#pragma once
// AdventurePuzzlePieceCtrl: one piece of a stage's puzzle card, one adventure level.
//
// The root image shows the piece's own part of the stage picture: the picture's look cut by the
// piece's cell (`pictureRect`), or, for a picture without a look, its colour at the cell's centre.
// Without the picture the root image keeps the look it was built with.  The outline image shows
// the piece's edge.  By state:
//   LOCKED              no picture, black                 outline hidden   (a later stage)
//   LOCKING_SELECTED    no picture, grey                  outline shown    (chosen, not won)
//   LOCKING_UNSELECTED  no picture, half-transparent grey outline shown
//   UNLOCKED_PARTIAL    the picture                       outline shown    (won in this stage)
//   UNLOCKED_ALL        the picture                       outline hidden   (a completed stage)
// A tap calls the handler the card set, with the piece.
#include <functional>
#include <memory>
#include <string>

#include "Scripts/AdventureDataManager.h"
#include "engine/Component.h"
#include "engine/ui/UI.h"

class AdventurePuzzlePieceCtrl : public engine::Component, public engine::IPointerClickHandler {
public:
    enum class State { LOCKED = 0, LOCKING_SELECTED = 1, LOCKING_UNSELECTED = 2, UNLOCKED_PARTIAL = 3, UNLOCKED_ALL = 4 };

    static inline const engine::Color INLINE_HIDE_COLOR{1, 1, 1, 0};
    static inline const engine::Color INLINE_SHOW_COLOR{1, 1, 1, 1};
    static inline const engine::Color MAIN_LOCKED_COLOR{0, 0, 0, 1};
    static inline const engine::Color MAIN_SELECTED_COLOR{0.5f, 0.5f, 0.5f, 1};
    static inline const engine::Color MAIN_UNSELECTED_COLOR{0.5f, 0.5f, 0.5f, 0.5f};
    static inline const engine::Color MAIN_UNLOCKED_COLOR{1, 1, 1, 1};

    engine::Ref<engine::Image> shapeImage;
    engine::Ref<engine::Image> rootImage;
    engine::Ref<engine::Image> inlineImage;
    engine::Rect pictureRect{0, 0, 1, 1};  // the piece's cell on the picture (v upwards), editor-set

    void Init(int subLevel, std::shared_ptr<const AdventurePicture> rootSprite,
              std::function<void(AdventurePuzzlePieceCtrl*)> onClicked);
    void SetState(State state);
    State PieceState() const { return _state; }
    void SetUnlockProgress(float progress);
    void SetHideInlineProgress(float progress);
    void CopyConfig(const AdventurePuzzlePieceCtrl* pieceCtrl);

    int SubLevel() const { return _subLevel; }
    const std::shared_ptr<const AdventurePicture>& RootSprite() const { return _rootSprite; }
    bool ShowsPicture() const { return showsPicture; }
    float ShapeSize() const;
    float RootSize() const;

    void OnPointerClick(engine::PointerEventData& e) override;

private:
    void SetRoot(bool picture, engine::Color tint);
    void SetInline(engine::Color c);

    State _state = State::LOCKED;
    std::shared_ptr<const AdventurePicture> _rootSprite;
    std::function<void(AdventurePuzzlePieceCtrl*)> _onClicked;
    int _subLevel = 0;
    bool showsPicture = false;
    // The root image's own look, shown while the piece shows no picture (kept at the first change).
    std::string _plainSprite;
    bool _plainSpriteKept = false;
};
