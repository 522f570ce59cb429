/*
 * Plays the reward animation as one coroutine that owns copies of the granted lines and the close
 * callback. Show validates, cancels a running animation, activates the object and starts the
 * routine. The routine turns the lines into old and new balances per type, then times the sounds,
 * the fly effects and the count from those balances. Balances and fly roots share one indexing,
 * the numeric value of the reward type, so the enum, the array size and FlyRoots must change
 * together.
 */
#include "Scripts/ExternalOffers/ExternalOfferRewardPanelCtrl.h"

#include <algorithm>
#include <cfenv>
#include <climits>
#include <cmath>
#include <string>

#include "Scripts/AudioManager.h"
#include "Scripts/CoroutineHelper.h"
#include "Scripts/ExternalOffers/ExternalOffersRewardGranter.h"
#include "Scripts/ViewHelpers.h"
#include "engine/Debug.h"

bool ExternalOfferRewardPanelCtrl::BindingsComplete() const {
    // The balance bar root is not required, although the routine switches it on; the texts and fly
    // roots all are.
    return backgroundImage && rewardRoot && rewardAnimator && coinText && hintText && undoText && tubeText && skipTicketText &&
           coinFlyRoot && hintFlyRoot && undoFlyRoot && tubeFlyRoot && skipTicketFlyRoot;
}

std::array<engine::Ref<engine::GameObject>*, 6> ExternalOfferRewardPanelCtrl::FlyRoots() {
    // Slot 0 stands for Unknown and has no effect object. Loops that dereference the entries
    // therefore start at 1 or test for null.
    return {nullptr, &coinFlyRoot, &hintFlyRoot, &undoFlyRoot, &tubeFlyRoot, &skipTicketFlyRoot};
}

int ExternalOfferRewardPanelCtrl::GetCurrentBalance(ExternalOfferRewardType type) {
    return ExternalOffersRewardGranter::CurrentBalance(type);
}

ExternalOfferRewardPanelCtrl::Balances ExternalOfferRewardPanelCtrl::BuildRewardBalances(
    const std::vector<ExternalOfferRewardGrantData>& grantedRewards) {
    Balances balances;
    // Every type starts with its current balance as both ends, so a type without a granted line
    // shows a steady number.
    for (size_t i = 0; i < balances.size(); ++i) {
        const int now = GetCurrentBalance(static_cast<ExternalOfferRewardType>(i));
        balances[i] = {now, now, false};
    }
    for (const auto& line : grantedRewards) {
        const int index = static_cast<int>(line.Type);
        // Lines with nothing paid or a type outside the array are ignored. A later line of the
        // same type replaces the earlier one's balances instead of merging with them.
        if (line.Amount <= 0 || index < 0 || index >= static_cast<int>(balances.size())) continue;
        balances[static_cast<size_t>(index)] = {line.BalanceFrom, line.BalanceTo, true};
    }
    return balances;
}

int ExternalOfferRewardPanelCtrl::GetDisplayValue(const Balances& balances, ExternalOfferRewardType type, float progress) {
    const int index = static_cast<int>(type);
    if (index < 0 || index >= static_cast<int>(balances.size())) return 0;
    const RewardBalance& b = balances[static_cast<size_t>(index)];
    // Progress is clamped, so the number stays between the two balances. From 100 to 250, progress
    // 0.5 gives 175; from 2 to 3 it gives 2.5, which rounds to 2, while 1 to 2 gives 1.5, which
    // also rounds to 2.
    const float p = std::clamp(progress, 0.f, 1.f);
    const float from = static_cast<float>(b.From);
    const float value = from + (static_cast<float>(b.To) - from) * p;
    // nearbyint rounds halves to the even neighbour under the default rounding mode.
    const double rounded = std::nearbyint(static_cast<double>(value));
    // A float near the top of int can round up to 2147483648, which an int cannot hold, so the
    // limits are tested before the cast.
    if (rounded >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (rounded <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(rounded);
}

void ExternalOfferRewardPanelCtrl::SetTopPropTexts(const Balances& balances, float progress) {
    auto write = [&](const engine::Ref<engine::Text>& text, ExternalOfferRewardType type) {
        view::SetText(text, std::to_string(GetDisplayValue(balances, type, progress)));
    };
    write(coinText, ExternalOfferRewardType::Coin);
    write(hintText, ExternalOfferRewardType::Hint);
    write(undoText, ExternalOfferRewardType::Undo);
    write(tubeText, ExternalOfferRewardType::Tube);
    write(skipTicketText, ExternalOfferRewardType::SkipTicket);
}

void ExternalOfferRewardPanelCtrl::StopRewardAnim() {
    // Cancels the routine, then hides what it may have left showing. The cancelled routine does
    // not reach its end, which is why its close callback does not run.
    if (rewardAnimCoroutine.IsRunning()) StopCoroutine(rewardAnimCoroutine);
    rewardAnimCoroutine = {};
    view::SetActive(rewardRoot, false);
    for (auto* fly : FlyRoots())
        if (fly) view::SetActive(*fly, false);
}

bool ExternalOfferRewardPanelCtrl::Show(const std::vector<ExternalOfferRewardGrantData>& grantedRewards,
                                        std::function<void()> onClosed) {
    if (grantedRewards.empty()) return false;
    if (!BindingsComplete()) {
        engine::Debug::LogWarning("[ExternalOfferRewardPanelCtrl] Reward panel bindings are incomplete.");
        return false;
    }
    // Comes after both refusals, so a Show that returns false leaves a running animation alone.
    StopRewardAnim();
    AudioManager::Instance().PlayAudioIapPackagePurchase();
    gameObject()->SetActive(true);
    rewardAnimCoroutine = StartCoroutine(RewardAnimRoutine(grantedRewards, std::move(onClosed)));
    return true;
}

// The arguments are taken by value because the routine goes on after Show has returned, when
// references to the caller's list and callback might no longer be valid.
engine::Routine ExternalOfferRewardPanelCtrl::RewardAnimRoutine(std::vector<ExternalOfferRewardGrantData> grantedRewards,
                                                                std::function<void()> onClosed) {
    const Balances balances = BuildRewardBalances(grantedRewards);
    backgroundImage->SetColor(BackgroundStartColor);
    view::SetActive(topPropInfoRoot, true);
    SetTopPropTexts(balances, 0);
    const auto flyRoots = FlyRoots();
    // An effect flies only for a paid type whose balance really differs. A reward that left the
    // balance unchanged, as at a cap, shows no flight.
    for (size_t i = 1; i < flyRoots.size(); ++i) view::SetActive(*flyRoots[i], balances[i].IsChanged());
    view::SetActive(rewardRoot, true);
    if (rewardAnimator) {
        rewardAnimator->Rebind();  // the box animation starts from its beginning
        rewardAnimator->Update(0);
    }
    co_await engine::WaitForSeconds{BoxOpenAudioDelay};
    AudioManager::Instance().PlayAudioIapPackageBoxOpen();
    co_await engine::WaitForSeconds{FlyAnimationDelay};
    AudioManager::Instance().PlayAudioCoinCollect();
    const engine::Color transparent{0, 0, 0, 0};
    // Capturing balances by reference works because it lives in this coroutine's frame, which
    // stays alive while the tween is awaited. At progress 0.25 the background alpha is 0.8 * 0.75
    // = 0.6.
    std::function<void(float)> count = [this, &balances](float p) {
        SetTopPropTexts(balances, p);
        if (backgroundImage) backgroundImage->SetColor({0, 0, 0, BackgroundStartColor.a * (1 - p)});
    };
    co_await CoroutineHelper::Tween(PropTextCountDuration, CoroutineHelper::EaseLinear, std::move(count));
    co_await engine::NextFrame{};  // the full count shows for a frame before the panel goes
    SetTopPropTexts(balances, 1);
    if (backgroundImage) backgroundImage->SetColor(transparent);
    view::SetActive(rewardRoot, false);
    for (size_t i = 1; i < flyRoots.size(); ++i) view::SetActive(*flyRoots[i], false);
    // The handle is cleared and the object hidden before the callback runs. If the callback calls
    // Show again, that Show neither stops this finishing routine nor has its new panel hidden
    // afterwards.
    rewardAnimCoroutine = {};
    gameObject()->SetActive(false);
    if (onClosed) onClosed();
}
