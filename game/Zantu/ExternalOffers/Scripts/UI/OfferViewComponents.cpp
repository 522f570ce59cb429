/*
 * Teaches the template system to build the offer views. Each entry pairs a type name and its typed
 * properties with a function that adds the component to the object and fills it from the property
 * values. References are resolved to components on the way, and numbers and flags fall back to
 * defaults. The names in an entry's list and those its function reads must match.
 */
#include "Zantu/ExternalOffers/Scripts/UI/OfferViewComponents.h"

#include "Zantu/ExternalOffers/Scripts/UI/OfferPopup.h"
#include "Zantu/ExternalOffers/Scripts/UI/OfferRewardItem.h"
#include "Zantu/ExternalOffers/Scripts/UI/OfferWidget.h"
#include "services/ViewTemplate.h"

namespace Zantu::ExternalOffers::UI {

namespace {
// Gives null both when the property names no object and when that object lacks the component, so
// the setters below can receive null.
template <class T>
T* Part(const services::ViewProps& p, const char* name) {
    engine::GameObject* go = p.Reference(name);
    return go ? go->GetComponent<T>() : nullptr;
}
}  // namespace

void RegisterOfferViewComponents() {
    using K = services::ViewPropKind;
    services::ViewTemplate::RegisterComponent(
        {"OfferPopup",
         {{"canvasGroup", K::Reference, "CanvasGroup"},
          {"panel", K::Reference, "RectTransform"},
          {"closeButton", K::Reference, "Button"},
          {"ctaButton", K::Reference, "Button"},
          {"rewardTemplate", K::Reference, "OfferRewardItem"},
          {"animationDuration", K::Number, ""},
          {"scaleAnimation", K::Bool, ""},
          {"closeButtonDelay", K::Number, ""}},
         [](engine::GameObject& go, const services::ViewProps& p) {
             auto* popup = go.AddComponent<OfferPopup>();
             popup->SetCanvasGroup(Part<engine::CanvasGroup>(p, "canvasGroup"));
             // The panel is the object's transform, not a looked-up component. The cast gives null
             // for a transform that is not a RectTransform; without a reference the setter is not
             // called.
             if (auto* panel = p.Reference("panel")) popup->SetPanel(dynamic_cast<engine::RectTransform*>(panel->transform()));
             popup->SetCloseButton(Part<engine::Button>(p, "closeButton"));
             popup->SetCtaButton(Part<engine::Button>(p, "ctaButton"));
             popup->SetRewardTemplate(Part<OfferRewardItem>(p, "rewardTemplate"), p.Subtree("rewardTemplate"));
             // The defaults here repeat the initial values in OfferPopupBase, so change them
             // together.
             popup->SetAnimationDuration(p.Number("animationDuration", 0.25f));
             popup->SetScaleAnimation(p.Bool("scaleAnimation", true));
             // The setter limits the value: 45 becomes 30, and -1 becomes 0.
             popup->SetCloseButtonDelay(p.Number("closeButtonDelay", 0));
         }});
    services::ViewTemplate::RegisterComponent({"OfferRewardItem",
                                               {{"icon", K::Reference, "Image"}, {"amountText", K::Reference, "Text"}},
                                               [](engine::GameObject& go, const services::ViewProps& p) {
                                                   auto* row = go.AddComponent<OfferRewardItem>();
                                                   row->SetIcon(Part<engine::Image>(p, "icon"));
                                                   row->SetAmountText(Part<engine::Text>(p, "amountText"));
                                               }});
    services::ViewTemplate::RegisterComponent({"OfferWidget",
                                               {{"button", K::Reference, "Button"}},
                                               [](engine::GameObject& go, const services::ViewProps& p) {
                                                   auto* w = go.AddComponent<OfferWidget>();
                                                   // A null button is acceptable: Awake then looks for
                                                   // one on the widget's own object.
                                                   w->SetButton(Part<engine::Button>(p, "button"));
                                               }});
}

}  // namespace Zantu::ExternalOffers::UI
