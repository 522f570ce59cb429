#pragma once
// ExternalOfferRewardPanelCtrl: the reward animation after an external-offer claim.  A box opens,
// the paid types fly to the balance bar and the balances count up from their old to their new
// values; then the panel closes and onClosed runs.
//
//   panel->Show(grantedLines, [&] { service.FinishClaim(); });   // true: the animation started
//
// Timeline (scaled time): the box starts at once; 0.3 s later the box-open sound; 1.2 s later the
// coin-collect sound and 1 s of counting while the dim background fades out; the texts end on
// every new balance.  The balance texts are plain digits ("1500"); a type not paid shows its
// current balance throughout and its fly effect stays off.  A Show during the animation restarts
// it and the earlier onClosed never runs.  Show refuses (false) a missing or empty list silently
// and a missing binding with a warning.
#include <array>
#include <functional>
#include <vector>

#include "Scripts/ExternalOffers/ExternalOffersRewardClaimService.h"
#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/UI.h"

class ExternalOfferRewardPanelCtrl : public engine::Component, public IExternalOfferRewardPanel {
public:
    static constexpr float BackgroundAlpha = 0.8f;
    static constexpr float BoxOpenAudioDelay = 0.3f;
    static constexpr float FlyAnimationDelay = 1.2f;
    static constexpr float PropTextCountDuration = 1.0f;
    static inline const engine::Color BackgroundStartColor{0, 0, 0, BackgroundAlpha};

    struct RewardBalance {
        int From = 0, To = 0;
        bool HasReward = false;
        bool IsChanged() const { return HasReward && From != To; }
    };
    using Balances = std::array<RewardBalance, 6>;  // indexed by ExternalOfferRewardType

    // Scene references.
    engine::Ref<engine::Image> backgroundImage;
    engine::Ref<engine::GameObject> rewardRoot;
    engine::Ref<engine::Animator> rewardAnimator;
    engine::Ref<engine::GameObject> topPropInfoRoot;  // optional
    engine::Ref<engine::Text> coinText, hintText, undoText, tubeText, skipTicketText;
    engine::Ref<engine::GameObject> coinFlyRoot, hintFlyRoot, undoFlyRoot, tubeFlyRoot, skipTicketFlyRoot;

    bool Show(const std::vector<ExternalOfferRewardGrantData>& grantedRewards, std::function<void()> onClosed) override;

    static Balances BuildRewardBalances(const std::vector<ExternalOfferRewardGrantData>& grantedRewards);
    static int GetCurrentBalance(ExternalOfferRewardType type);
    // From + (To - From) * progress in single precision, halves to the even neighbour.
    static int GetDisplayValue(const Balances& balances, ExternalOfferRewardType type, float progress);
    bool IsAnimating() const { return rewardAnimCoroutine.IsRunning(); }

private:
    bool BindingsComplete() const;
    void StopRewardAnim();
    void SetTopPropTexts(const Balances& balances, float progress);
    std::array<engine::Ref<engine::GameObject>*, 6> FlyRoots();
    engine::Routine RewardAnimRoutine(std::vector<ExternalOfferRewardGrantData> grantedRewards, std::function<void()> onClosed);

    engine::RoutineHandle rewardAnimCoroutine;
};
