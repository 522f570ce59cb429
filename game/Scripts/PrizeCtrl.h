#pragma once
// A reward slot: a picture of the reward's kind, its amount and a "got it" mark.
#include <map>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class PrizeCtrl : public engine::Component {
public:
    enum class PrizeType : int32_t { COIN = 0, ADD = 1, BACK = 2, THEME = 3 };
    struct PrizeSprite {
        PrizeType prize = PrizeType::COIN;
        std::string sprite;
    };

    // Editor-set pictures per kind.
    std::vector<PrizeSprite> prizeSprites;
    std::map<PrizeType, std::string> prizeSpriteDict;

    // Handed by whoever builds the slot; a missing part is left alone.
    engine::Ref<engine::Text> numText;
    engine::Ref<engine::Image> prizeImg;
    engine::Ref<engine::GameObject> getImg;

    void InitPrize(PrizeType type, int num, bool getStatus);

    PrizeType Prize() const { return prize; }
    // Shows the kind's picture when there is one; otherwise the picture stays.
    void SetPrize(PrizeType type);
    int PrizeNum() const { return prizeNum; }
    void SetPrizeNum(int num);
    bool PrizeGet() const { return prizeGet; }
    void SetPrizeGet(bool status);
    // The picture shown.
    std::string GetSprite() const;

    void Awake() override;

private:
    PrizeType prize = PrizeType::COIN;
    int prizeNum = 0;
    bool prizeGet = false;
};
