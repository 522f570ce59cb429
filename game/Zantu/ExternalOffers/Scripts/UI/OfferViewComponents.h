#pragma once
// The offer views' component types for downloadable templates (services::ViewTemplate):
//   "OfferPopup"      canvasGroup, panel, closeButton, ctaButton, rewardTemplate (references),
//                     animationDuration, scaleAnimation, closeButtonDelay
//   "OfferRewardItem" icon (an Image), amountText (a Text)
//   "OfferWidget"     button (a Button; else the one on its own object)
// Registering twice changes nothing.
namespace Zantu::ExternalOffers::UI {

void RegisterOfferViewComponents();

}  // namespace Zantu::ExternalOffers::UI
