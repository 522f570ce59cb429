#pragma once
// ExternalOfferRewardClaimPanelCtrl: the claim popup of an external-offer reward.  It lists the
// amounts per type (coin, hint, undo, tube, skip ticket; one row each, hidden when nothing of that
// type is paid) and waits for the claim tap.  The claim service drives it.
//
//   panel->Show(grant.Items, [&] { service.OnRewardClaimButtonClicked(head); });   // true: shown
//   panel->Hide();
//
// Items of one type add up (saturating); amounts read with thousands separators ("2,000").
// Show refuses (false) with a warning when a binding is missing, and silently when nothing positive
// is paid.  The popup pops in over popupAnimDuration (at least 0.01 s, scaled time): the dim
// background fades from transparent black to its full colour and the body scales from zero; the
// claim button takes taps only once the pop-in has ended, and a tap locks it again at once, so a
// double press claims once.
#include <functional>
#include <vector>

#include "Scripts/ExternalOffers/ExternalOffersRewardClaimService.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/UI.h"

class ExternalOfferRewardClaimPanelCtrl : public engine::Component, public IExternalOfferRewardClaimPanel {
public:
    struct RewardAmounts {
        int Coin = 0, Hint = 0, Undo = 0, Tube = 0, SkipTicket = 0;
        bool HasAnyReward() const { return Coin > 0 || Hint > 0 || Undo > 0 || Tube > 0 || SkipTicket > 0; }
    };
    static inline const engine::Color DefaultBackgroundVisibleColor{0, 0, 0, 0.8f};

    // Scene references.
    engine::Ref<engine::Button> claimButton;
    engine::Ref<engine::RectTransform> itemList;
    engine::Ref<engine::Image> backgroundImage;   // optional
    engine::Ref<engine::RectTransform> popupTrans;  // optional
    float popupAnimDuration = 0.3f;
    engine::Ref<engine::GameObject> coinItemRoot, hintItemRoot, undoItemRoot, tubeItemRoot, skipTicketItemRoot;
    engine::Ref<engine::Text> coinAmountText, hintAmountText, undoAmountText, tubeAmountText, skipTicketAmountText;

    bool Show(const std::vector<Zantu::ExternalOffers::OfferRewardEntry>& rewardItems, std::function<void()> onClaim) override;
    void Hide() override;
    void OnClaimButtonClicked();

    static RewardAmounts BuildRewardAmounts(const std::vector<Zantu::ExternalOffers::OfferRewardEntry>* rewardItems);
    // The amount with "," between groups of three digits ("N0" of the invariant culture).
    static std::string FormatAmount(int amount);
    bool IsPoppingIn() const { return popupAnim.IsRunning(); }

protected:
    void OnDisable() override;

private:
    bool BindingsComplete() const;
    void PlayPopupAnim();
    void StopPopupAnim();
    void LearnVisibleState();
    void ApplyPopupAnimProgress(float progress);
    engine::Routine PopupAnimRoutine(float duration);

    std::function<void()> onClaimClicked;
    engine::RoutineHandle popupAnim;
    engine::Color backgroundVisibleColor = DefaultBackgroundVisibleColor;
    bool hasBackgroundVisibleColor = false;
    engine::Vector3 popupVisibleScale{1, 1, 1};
    bool hasPopupVisibleScale = false;
};
