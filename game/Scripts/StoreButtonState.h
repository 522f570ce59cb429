#pragma once
// StoreButtonState: the looks of the three booster buttons, refreshed every frame.  A button
// shows, in this order of preference: its stock ("x2"), its price with the coin icon, the
// advertisement icon (when rewarded advertisements are configured), or its price greyed out and
// not interactable.  A button whose `enable` is off (the driver's switch: extra tube used, no
// undo record, a hint already shown) is not interactable and shows nothing.  During the free-undo
// window the undo button shows its free tag and the time left ("3m", "45s").
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/DateTime.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"

class StoreManager;
namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

class StoreButton {
public:
    StoreButton(engine::GameObject* mainButton, engine::GameObject* image, engine::GameObject* imageAd,
                engine::GameObject* text);
    virtual ~StoreButton() = default;

    engine::Ref<engine::GameObject> mainButton, image, imageAd, text;
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Image> costImg, adImg;
    engine::Ref<engine::Text> numString;
    bool enable = false;

    virtual void ShowLeftNum(int num);
    virtual void ShowCost(int cost, const std::string& sprite);
    virtual void ShowAds(int earn, const std::string& sprite);
    virtual void ShowAdNotReady(int cost, const std::string& sprite);
    // Stock, else price, else advertisement, else the greyed price.
    void Show(int stock, bool canPay, int price, int earn, bool rewardedConfigured, const std::string& costSprite,
              const std::string& adsSprite);

protected:
    void ShowDisabled();
    void SetLook(bool interactable, bool costShown, bool adShown, const std::string& label);
    void SetTint(engine::Color tint);
};

class StoreButtonExtra : public StoreButton {
public:
    StoreButtonExtra(engine::GameObject* mainButton, engine::GameObject* image, engine::GameObject* imageAd,
                     engine::GameObject* text, engine::GameObject* freeTag, engine::Text* leftTimeText);

    engine::Ref<engine::GameObject> freeTag;
    engine::Ref<engine::Text> leftTimeText;

    void ShowLeftNum(int num) override;
    void ShowCost(int cost, const std::string& sprite) override;
    void ShowAds(int earn, const std::string& sprite) override;
    void ShowAdNotReady(int cost, const std::string& sprite) override;
    void ShowFree(engine::TimeSpan leftTime);

private:
    void HideFreeTag();
};

class StoreButtonState : public engine::Component {
public:
    static StoreButtonState* Instance() { return instance_.Get(); }

    // Editor-set parts of the three buttons.
    struct ButtonParts {
        engine::Ref<engine::GameObject> button, priceIcon, adIcon, label;
    };
    ButtonParts addParts, backParts, remindParts;
    engine::Ref<engine::GameObject> backFreeTag;
    engine::Ref<engine::Text> backFreeTimeText;
    std::string costSprite = "coin";
    std::string adsSprite = "play";

    std::unique_ptr<StoreButton> addButton;
    std::unique_ptr<StoreButtonExtra> backButton;
    std::unique_ptr<StoreButton> remindButton;
    engine::Ref<StoreManager> store;
    bool isRewardedNonEmpty = false;

    void StoreButtonStateInit();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    static inline engine::Ref<StoreButtonState> instance_;
};
