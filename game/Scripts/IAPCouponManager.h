#pragma once
// IAPCouponManager: the coupon claim popup of the play scene.
//
// Every win the driver publishes (LevelWon) counts for the coupon, outside the guide.  At a level
// start, once a level was won in this run since the last coupon ended and no coupon is
// active, the popup offers the next coupon of the remote list that is offerable today: the scan
// starts at the number of coupons claimed so far and takes the first entry that validates with a
// percent above 0 and whose day (first launch + PresentDay) has come.  The popup closes only through
// its claim button: the coupon is claimed and the card shrinks into the home panel's store button
// in 0.3 s while the background fades.
//
// Children of the popup root (`claimPopup`): "IMG_BackGround" (the dim layer), "IMG_Panel" (the
// card that scales and flies), "IMG_Panel/IMG_Coupon/TEXT_Value" (the percent) and
// "IMG_Panel/BUT_CTA" (claim).
#include <functional>

#include "Scripts/PopupView.h"
#include "engine/Event.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"

class ScenePlayManager;
namespace engine {
class Button;
class GameObject;
class Image;
class Text;
class Transform;
}  // namespace engine

class IAPCouponManager : public engine::Component {
public:
    static constexpr float POPUP_ANIM_SECONDS = 0.3f;
    static constexpr const char* kBackGroundPath = "IMG_BackGround";
    static constexpr const char* kPanelPath = "IMG_Panel";
    static constexpr const char* kDiscountTextPath = "IMG_Panel/IMG_Coupon/TEXT_Value";
    static constexpr const char* kClaimButtonPath = "IMG_Panel/BUT_CTA";

    // The popup's parts at those paths, handed over by the builder.
    engine::Ref<engine::Image> claimBackgroundImage;
    engine::Ref<engine::Transform> claimPopupTrans;
    engine::Ref<engine::Text> discountText;
    engine::Ref<engine::Button> claimButton;

    // The play scene's instance; null until created and again once destroyed.
    static IAPCouponManager* Instance() { return instance_.Get(); }

    // Editor-set.
    engine::Ref<engine::GameObject> homeStoreButton;
    PopupView claimPopup{AppWindow::Name::IAPCouponClaimPopup};

    // Opens the claim popup when a coupon is offerable; true when it opened.
    bool TryOpenCouponClaimPopup();
    void OnClaimClicked();
    void PlayPopupAnim(bool isFadeIn, std::function<void()> onComplete);
    void StopPopupAnim();
    void SetDiscountValue(int discountPercent);

    int ToClaimCouponDiscountPercent() const { return toClaimCouponDiscountPercent; }
    int ToClaimCouponActiveSeconds() const { return toClaimCouponActiveSeconds; }
    bool IsPopupAnimRunning() const { return popupAnim.IsRunning(); }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnLevelWon();

    static inline engine::Ref<IAPCouponManager> instance_;
    // The driver's level wins, heard while this manager lives.
    engine::Connection levelWon;

    engine::RoutineHandle popupAnim;
    int toClaimCouponDiscountPercent = 0;
    int toClaimCouponActiveSeconds = 0;
};
