/*
 * Fills a reward slot: each setter stores its value first, then updates its widget if there is
 * one. Pictures come from a map that Awake rebuilds from the editor list, so Awake has to run
 * before InitPrize for the picture to follow the kind.
 */
#include "Scripts/PrizeCtrl.h"

void PrizeCtrl::Awake() {
    prizeSpriteDict.clear();
    for (const auto& s : prizeSprites) prizeSpriteDict.emplace(s.prize, s.sprite);  // the first of a kind wins
}

void PrizeCtrl::InitPrize(PrizeType type, int num, bool getStatus) {
    SetPrize(type);
    SetPrizeNum(num);
    SetPrizeGet(getStatus);
}

void PrizeCtrl::SetPrize(PrizeType type) {
    prize = type;
    auto it = prizeSpriteDict.find(type);
    // The kind is already stored, so Prize() may name one whose picture is not shown.
    if (it == prizeSpriteDict.end()) return;
    if (engine::Image* img = prizeImg.Get()) img->SetSprite(it->second);
}

void PrizeCtrl::SetPrizeNum(int num) {
    prizeNum = num;
    if (engine::Text* t = numText.Get()) t->SetText(std::to_string(num));
}

void PrizeCtrl::SetPrizeGet(bool status) {
    prizeGet = status;
    if (engine::GameObject* g = getImg.Get()) g->SetActive(status);
}

std::string PrizeCtrl::GetSprite() const {
    engine::Image* img = prizeImg.Get();
    return img ? img->sprite() : std::string();
}
