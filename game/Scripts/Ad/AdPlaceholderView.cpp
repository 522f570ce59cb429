/*
 * Mirrors the local mediation service on screen by polling it: LateUpdate reads its state each
 * frame and switches the two panels to match. Clicks travel the other way, straight into the
 * service, and the next LateUpdate shows whatever changed. Both directions first check that the
 * local service is the one in use. Only the banner unit's name is kept between frames, for the tap
 * handler.
 */
#include "Scripts/Ad/AdPlaceholderView.h"

#include <cmath>

#include "Scripts/ViewHelpers.h"
#include "services/AdMediation.h"

namespace {
// Compares addresses, because Local() can be reached even when Get() hands out another client.
bool LocalInUse() { return &services::AdMediation::Get() == &services::AdMediation::Local(); }
}  // namespace

void AdPlaceholderView::Start() {
    if (engine::Button* b = closeButton.Get()) b->onClick.Add(this, &AdPlaceholderView::OnCloseClicked);
    if (engine::Button* b = bannerButton.Get()) b->onClick.Add(this, &AdPlaceholderView::OnBannerClicked);
    view::SetActive(fullScreenRoot, false);
    view::SetActive(bannerRoot, false);
}

void AdPlaceholderView::LateUpdate() {
    services::LocalAdMediation& ads = services::AdMediation::Local();
    const bool local = LocalInUse();
    const std::string& unit = ads.ShowingUnit();
    const bool fullScreen = local && !unit.empty();
    view::SetActive(fullScreenRoot, fullScreen);
    if (fullScreen) {
        const bool rewarded = ads.ShowingFormat() == services::AdFormat::Rewarded;
        view::SetText(formatText, rewarded ? "Rewarded video" : ads.ShowingFormat() == services::AdFormat::AppOpen
                                                                    ? "Welcome back"
                                                                    : "Advertisement");
        view::SetText(placementText, ads.ShowingPlacement().empty() ? "" : "for \"" + ads.ShowingPlacement() + "\"");
        view::SetText(rewardText, rewarded ? RewardLine() : "Close it to go on playing");
    }
    shownBanner = local ? ads.ShownBanner() : "";
    // A full-screen advertisement hides the strip, yet shownBanner keeps its unit name meanwhile.
    view::SetActive(bannerRoot, !shownBanner.empty() && !fullScreen);
}

std::string AdPlaceholderView::RewardLine() const {
    services::LocalAdMediation& ads = services::AdMediation::Local();
    if (ads.ShowingRewarded()) return "Reward earned! You may close it";
    const auto& script = ads.Script(ads.ShowingUnit());
    if (!script.reward) return "No reward this time";
    const int framesLeft = std::max(0, script.rewardAfterFrames - ads.ShowingFrames());
    // Rounds up, so 90 frames left at 60 per second reads 2 s. The floor of 1 below keeps the line
    // from saying 0 s while the reward has not been reported yet.
    const int seconds = static_cast<int>(std::ceil(static_cast<float>(framesLeft) / kFramesPerSecond));
    return "Reward in " + std::to_string(std::max(1, seconds)) + " s";
}

void AdPlaceholderView::OnCloseClicked() {
    if (LocalInUse()) services::AdMediation::Local().Close();
}

void AdPlaceholderView::OnBannerClicked() {
    if (LocalInUse() && !shownBanner.empty()) services::AdMediation::Local().Click(shownBanner);
}
