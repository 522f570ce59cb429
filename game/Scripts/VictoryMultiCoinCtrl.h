#pragma once
// VictoryMultiCoinCtrl: the multiplier bar of the large level-win panel.  A pointer sweeps back and
// forth over a row of areas, each with a coin multiple, at `moveSpeed` of the sweep per fixed step
// (single precision, as the sums run); the area under the pointer is highlighted and its multiple
// told to `OnMultiNumChanged` on every step.  Where no area holds the pointer, the first one counts.
// `GetPressClaimCoeff` stops the pointer and returns the multiple; a bar that is not in use, or has
// no areas, returns the fixed multiple `coinMultipleFixed`.
//
//   bar->OnMultiNumChanged().Add(panel, &Panel::SetMultiCoinButtonCoeff);
//   bar->Init();                         // pointer at the first area, moving right
//   int m = bar->GetPressClaimCoeff();   // stops the pointer
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class Image;
class RectTransform;
class Text;
}  // namespace engine

class VictoryMultiCoinCtrl : public engine::Component {
public:
    struct MultiCoinAreaSet {
        int multipleNum = 1;
        engine::Color normalColor;
        engine::Color highLightColor;
        engine::Ref<engine::RectTransform> areaRect;
        engine::Ref<engine::Text> textShow;
        engine::Ref<engine::Image> imageShow;
    };

    // ---- Editor-set
    std::vector<MultiCoinAreaSet> multiCoinAreaList;
    engine::Ref<engine::GameObject> colorAreaObj, outlineObj, pointerObj;

    // ---- State
    engine::Ref<engine::RectTransform> pointerRect;
    int pointArea = -1;  // index into multiCoinAreaList
    float minPointerPositionX = 0, maxPointerPositionX = 0;
    bool enablePointerMove = false;
    bool moveToRight = true;
    float moveScale = 0;
    float moveSpeed = 0.02f;
    bool levelWinLotteryOn = false;
    int coinMultipleFixed = 3;

    engine::Event<int>& OnMultiNumChanged() { return onMultiNumChanged; }
    bool LevelWinLotteryOn() const { return levelWinLotteryOn; }
    void SetLevelWinLotteryOn(bool on) { levelWinLotteryOn = on; }

    void Init();
    int GetPressClaimCoeff();
    void LotteryObjEnableSet(bool enable);
    float PointerX() const;

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

private:
    void Highlight();
    engine::Event<int> onMultiNumChanged;
};
