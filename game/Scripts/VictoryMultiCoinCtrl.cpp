/*
 * Sweeps a pointer between the centres of the first and last multiplier areas and keeps the index
 * of the area it is over. Init reads the end positions and resets the sweep, each fixed step moves
 * the pointer, picks the area, recolours the row and reports the multiple, and claiming freezes
 * that index. Awake must find the pointer's rectangle before Init can place it.
 */
#include "Scripts/VictoryMultiCoinCtrl.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/UI.h"

void VictoryMultiCoinCtrl::Awake() {
    if (engine::GameObject* p = pointerObj.Get()) pointerRect = p->GetComponent<engine::RectTransform>();
}

void VictoryMultiCoinCtrl::Start() {
    // Start turns the bar on whatever was set before it; to hide the bar, clear the flag
    // afterwards and call Init again.
    levelWinLotteryOn = true;
    Init();
}

void VictoryMultiCoinCtrl::LotteryObjEnableSet(bool enable) {
    for (auto* obj : {&colorAreaObj, &outlineObj, &pointerObj})
        if (engine::GameObject* g = obj->Get()) g->SetActive(enable);
}

float VictoryMultiCoinCtrl::PointerX() const {
    engine::RectTransform* p = pointerRect.Get();
    return p ? p->anchoredPosition().x : 0.f;
}

void VictoryMultiCoinCtrl::Init() {
    if (!levelWinLotteryOn) {
        enablePointerMove = false;
        LotteryObjEnableSet(false);
        return;
    }
    LotteryObjEnableSet(true);
    for (MultiCoinAreaSet& area : multiCoinAreaList) {
        if (engine::Image* img = area.imageShow.Get()) img->SetColor(area.normalColor);
        if (engine::Text* t = area.textShow.Get()) t->SetText("X" + std::to_string(area.multipleNum));
    }
    // The sweep ends come from the list order, so the first entry has to be the leftmost area and
    // the last the rightmost for the direction flag to hold.
    if (!multiCoinAreaList.empty()) {
        engine::RectTransform* first = multiCoinAreaList.front().areaRect.Get();
        engine::RectTransform* last = multiCoinAreaList.back().areaRect.Get();
        minPointerPositionX = first ? first->anchoredPosition().x : 0.f;
        maxPointerPositionX = last ? last->anchoredPosition().x : 0.f;
        pointArea = 0;
        // Listeners hear the first multiple at once, before any fixed step has run.
        onMultiNumChanged.Invoke(multiCoinAreaList.front().multipleNum);
    }
    if (engine::RectTransform* p = pointerRect.Get()) p->SetAnchoredPosition({minPointerPositionX, p->anchoredPosition().y});
    moveScale = 0;
    enablePointerMove = true;
    moveToRight = true;
}

void VictoryMultiCoinCtrl::FixedUpdate() {
    if (!enablePointerMove) return;
    moveScale += moveSpeed;
    // At 0.02 a step, one sweep takes about fifty steps. On passing 1 the share restarts at 0 and
    // the ends swap, so the pointer continues from the end it was nearing instead of jumping back.
    if (moveScale > 1.f) {
        moveScale = 0;
        moveToRight = !moveToRight;
    }
    const float from = moveToRight ? minPointerPositionX : maxPointerPositionX;
    const float to = moveToRight ? maxPointerPositionX : minPointerPositionX;
    // With ends -200 and 200, a share of 0.25 puts x at -100 going right and at 100 going left.
    const float x = from + (to - from) * std::clamp(moveScale, 0.f, 1.f);
    if (engine::RectTransform* p = pointerRect.Get()) p->SetAnchoredPosition({x, p->anchoredPosition().y});
    if (multiCoinAreaList.empty()) return;
    pointArea = 0;
    for (size_t i = 0; i < multiCoinAreaList.size(); ++i) {
        engine::RectTransform* r = multiCoinAreaList[i].areaRect.Get();
        // An area holds the pointer up to half its width on either side of its centre, edges
        // included. On an edge shared by two areas the earlier one wins, as the loop stops there.
        if (r && std::fabs(x - r->anchoredPosition().x) <= r->sizeDelta().x * 0.5f) {
            pointArea = static_cast<int>(i);
            break;
        }
    }
    Highlight();
    onMultiNumChanged.Invoke(multiCoinAreaList[static_cast<size_t>(pointArea)].multipleNum);
}

void VictoryMultiCoinCtrl::Highlight() {
    for (size_t i = 0; i < multiCoinAreaList.size(); ++i) {
        const MultiCoinAreaSet& area = multiCoinAreaList[i];
        if (engine::Image* img = area.imageShow.Get())
            img->SetColor(static_cast<int>(i) == pointArea ? area.highLightColor : area.normalColor);
    }
}

int VictoryMultiCoinCtrl::GetPressClaimCoeff() {
    enablePointerMove = false;
    if (!levelWinLotteryOn || multiCoinAreaList.empty()) return coinMultipleFixed;
    // The index is -1 until Init has run with areas, and the list can be changed from outside, so
    // an index out of range falls back to the first area.
    const size_t i = pointArea >= 0 && static_cast<size_t>(pointArea) < multiCoinAreaList.size() ? static_cast<size_t>(pointArea) : 0;
    return multiCoinAreaList[i].multipleNum;
}
