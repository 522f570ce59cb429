/*
 * Sums the granted items per reward type, fills one row per type and runs a pop-in before the
 * claim button unlocks. Show checks the bindings and the sums before it changes anything, then
 * stores the claim action, sets the rows, activates the object and starts the animation. The
 * background colour and body scale are read from the scene once, and the pop-in scales both by one
 * progress value. Hide undoes this: it stops the animation, puts the learned look back, drops the
 * action and switches the rows and the object off.
 */
#include "Scripts/ExternalOffers/ExternalOfferRewardClaimPanelCtrl.h"

#include <algorithm>
#include <string>

#include "Scripts/AudioManager.h"
#include "Scripts/CoroutineHelper.h"
#include "Scripts/ExternalOffers/ExternalOffersRewardTypes.h"
#include "Scripts/ViewHelpers.h"
#include "engine/Debug.h"
#include "engine/ui/Layout.h"

using Zantu::ExternalOffers::OfferRewardEntry;

ExternalOfferRewardClaimPanelCtrl::RewardAmounts ExternalOfferRewardClaimPanelCtrl::BuildRewardAmounts(
    const std::vector<OfferRewardEntry>* rewardItems) {
    // A null list gives all zeros, and items of zero or less are skipped before their type is
    // read. For example, coin items of 1500 and 500 with a hint item of -2 give Coin 2000 and Hint
    // 0.
    RewardAmounts sums;
    if (!rewardItems) return sums;
    for (const auto& item : *rewardItems) {
        if (item.Amount <= 0) continue;
        const int amount = ExternalOffersRewardTypes::ToSafeInt(item.Amount);
        // Stays null for an Unknown type, so such an item adds to no sum and the rest of the list
        // still counts.
        int* sum = nullptr;
        switch (ExternalOffersRewardTypes::Parse(item.Type)) {
            case ExternalOfferRewardType::Coin: sum = &sums.Coin; break;
            case ExternalOfferRewardType::Hint: sum = &sums.Hint; break;
            case ExternalOfferRewardType::Undo: sum = &sums.Undo; break;
            case ExternalOfferRewardType::Tube: sum = &sums.Tube; break;
            case ExternalOfferRewardType::SkipTicket: sum = &sums.SkipTicket; break;
            case ExternalOfferRewardType::Unknown: break;
        }
        if (sum) *sum = ExternalOffersRewardTypes::SafeAdd(*sum, amount);
    }
    return sums;
}

std::string ExternalOfferRewardClaimPanelCtrl::FormatAmount(int amount) {
    // Widened first because negating the lowest int would overflow in int.
    const long long value = amount;
    std::string digits = std::to_string(value < 0 ? -value : value);
    // Works from the right so that an insertion does not shift the positions still to come.
    // 1234567 has 7 digits: a comma at 4 gives "1234,567", then one at 1 gives "1,234,567". The
    // test i > 0 keeps "123" from becoming ",123".
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), ",");
    return value < 0 ? "-" + digits : digits;
}

bool ExternalOfferRewardClaimPanelCtrl::BindingsComplete() const {
    // The background image and the popup body are not required here, because the animation code
    // tests each of them before use.
    return claimButton && itemList && coinItemRoot && coinAmountText && hintItemRoot && hintAmountText && undoItemRoot &&
           undoAmountText && tubeItemRoot && tubeAmountText && skipTicketItemRoot && skipTicketAmountText;
}

bool ExternalOfferRewardClaimPanelCtrl::Show(const std::vector<OfferRewardEntry>& rewardItems, std::function<void()> onClaim) {
    if (!BindingsComplete()) {
        engine::Debug::LogWarning("[ExternalOfferRewardClaimPanelCtrl] Reward claim panel bindings are incomplete.");
        return false;
    }
    // Summed before any state changes, so a refused Show leaves an earlier claim action and its
    // rows as they were.
    const RewardAmounts sums = BuildRewardAmounts(&rewardItems);
    if (!sums.HasAnyReward()) return false;

    onClaimClicked = std::move(onClaim);
    // Removing our listener first keeps a repeated Show from adding a second one, which would run
    // the claim twice for a tap.
    claimButton->onClick.Remove(this);
    claimButton->onClick.AddFor(this, [this] { OnClaimButtonClicked(); }, this);
    claimButton->SetInteractable(false);

    auto row = [](const engine::Ref<engine::GameObject>& root, const engine::Ref<engine::Text>& text, int sum) {
        view::SetActive(root, sum > 0);
        view::SetText(text, FormatAmount(sum));
    };
    row(coinItemRoot, coinAmountText, sums.Coin);
    row(hintItemRoot, hintAmountText, sums.Hint);
    row(undoItemRoot, undoAmountText, sums.Undo);
    row(tubeItemRoot, tubeAmountText, sums.Tube);
    row(skipTicketItemRoot, skipTicketAmountText, sums.SkipTicket);

    gameObject()->SetActive(true);
    // Rows were just switched on or off and their texts changed, so the list is laid out now,
    // before the pop-in begins.
    engine::LayoutRebuilder::ForceRebuildLayoutImmediate(itemList.Get());
    PlayPopupAnim();
    return true;
}

// Reads the scene's colour and scale once and keeps them. Reading again on a later Show could pick
// up a half-faded colour or a shrunken body as the full look. A fully transparent background takes
// the default colour, and a scale of zero on all axes becomes 1, since otherwise the pop-in would
// end on something invisible.
void ExternalOfferRewardClaimPanelCtrl::LearnVisibleState() {
    if (!hasBackgroundVisibleColor && backgroundImage) {
        const engine::Color c = backgroundImage->color();
        backgroundVisibleColor = c.a > 0 ? c : DefaultBackgroundVisibleColor;
        hasBackgroundVisibleColor = true;
    }
    if (!hasPopupVisibleScale && popupTrans) {
        const engine::Vector3 s = popupTrans->localScale();
        popupVisibleScale = (s.x == 0 && s.y == 0 && s.z == 0) ? engine::Vector3{1, 1, 1} : s;
        hasPopupVisibleScale = true;
    }
}

void ExternalOfferRewardClaimPanelCtrl::ApplyPopupAnimProgress(float progress) {
    // With a learned alpha of 0.8, progress 0.5 gives 0.4. The colour channels shrink by the same
    // factor.
    const float p = std::clamp(progress, 0.f, 1.f);
    if (backgroundImage) {
        const engine::Color& c = backgroundVisibleColor;
        backgroundImage->SetColor({c.r * p, c.g * p, c.b * p, c.a * p});
    }
    if (popupTrans) {
        const engine::Vector3& s = popupVisibleScale;
        popupTrans->SetLocalScale({s.x * p, s.y * p, s.z * p});
    }
}

void ExternalOfferRewardClaimPanelCtrl::StopPopupAnim() {
    if (popupAnim.IsRunning()) StopCoroutine(popupAnim);
    popupAnim = {};
}

void ExternalOfferRewardClaimPanelCtrl::PlayPopupAnim() {
    // The running pop-in must stop before a new one starts, or two routines would write the same
    // colour and scale. With neither a background nor a body there is nothing to animate, so the
    // button unlocks at once.
    StopPopupAnim();
    LearnVisibleState();
    if (!backgroundImage && !popupTrans) {
        view::SetInteractable(claimButton, true);
        return;
    }
    popupAnim = StartCoroutine(PopupAnimRoutine(std::max(popupAnimDuration, 0.01f)));
}

engine::Routine ExternalOfferRewardClaimPanelCtrl::PopupAnimRoutine(float duration) {
    std::function<void(float)> step = [this](float p) { ApplyPopupAnimProgress(p); };
    co_await CoroutineHelper::Tween(duration, CoroutineHelper::EaseLinear, std::move(step), {.startNow = true});
    // Reached only when the tween has run to its end; a routine stopped earlier does not unlock
    // the button.
    view::SetInteractable(claimButton, true);
    popupAnim = {};
}

void ExternalOfferRewardClaimPanelCtrl::OnClaimButtonClicked() {
    view::SetInteractable(claimButton, false);
    AudioManager::Instance().PlayAudioButtonPress();
    if (onClaimClicked) {
        auto claim = onClaimClicked;  // the action may hide the popup, which forgets it
        claim();
    }
}

void ExternalOfferRewardClaimPanelCtrl::Hide() {
    // Stopped first, so that no later step overwrites the colour and scale put back below. The
    // flags guard against writing values that were not yet learned.
    StopPopupAnim();
    if (hasBackgroundVisibleColor && backgroundImage) backgroundImage->SetColor(backgroundVisibleColor);
    if (hasPopupVisibleScale && popupTrans) popupTrans->SetLocalScale(popupVisibleScale);
    onClaimClicked = nullptr;
    if (claimButton) {
        claimButton->SetInteractable(false);
        claimButton->onClick.Remove(this);
    }
    for (const auto* root : {&coinItemRoot, &hintItemRoot, &undoItemRoot, &tubeItemRoot, &skipTicketItemRoot})
        view::SetActive(*root, false);
    gameObject()->SetActive(false);
}

void ExternalOfferRewardClaimPanelCtrl::OnDisable() { StopPopupAnim(); }
