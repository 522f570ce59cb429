/*
 * Builds the board's tube, ball and effect objects in code, together with the animator controllers
 * that drive them. The templates return prefabs whose functions create the object tree when an
 * instance is made, then hand the parts to ContainerCtrl or ContentCtrl as direct references. The
 * clips reach those parts by child path and the transitions read parameters by name, so object
 * names, paths and parameter strings have to agree between the two halves. Tube, ball, lock and
 * ad-icon controllers are built once and shared by their instances, while the effects make a
 * controller per instance. Event names in the clips are tied to methods by
 * RegisterAnimationEvents.
 */
#include "Scenes/BoardTemplates.h"

#include <memory>
#include <string>

#include "Scenes/BallThemeCatalogue.h"
#include "Scripts/ContainerCtrl.h"
#include "Scripts/ContentCtrl.h"
#include "Scripts/EffectCtrl/RainbowTubeGlowEmitter.h"
#include "Scripts/EffectCtrl/UIRainbowTubePolarEdgeController.h"
#include "Scenes/SceneKit.h"
#include "Scripts/LevelWinVisual.h"
#include "engine/ParticleSystem.h"
#include "engine/ui/UI.h"

namespace BoardTemplates {

using namespace engine;
using SceneKit::Rgb;
using Bool = AnimatorConditionMode;

namespace {

// The tube picture is sized for this many balls: 71 + 75 * 4 gives a height of 371.
constexpr int kTemplateCapacity = 4;
constexpr float kTubeWidth = 117;

// Shortens clip creation; without the third argument a clip plays once.
std::shared_ptr<AnimationClip> Clip(const std::string& name, float length, bool loop = false) {
    return std::make_shared<AnimationClip>(name, length, loop);
}

// A two-state switch on one child's activity, driven by a bool.
std::shared_ptr<AnimatorController> ActiveSwitch(const std::string& name, const std::string& param, const std::string& offState,
                                                 const std::string& onState, const std::string& childPath) {
    // The animator belongs on a holder that stays active, with the switched picture as its child
    // at `childPath`. If the picture carried the animator, switching it off would also stop the
    // animator that has to bring it back.
    auto ctrl = std::make_shared<AnimatorController>(name);
    ctrl->AddParameter(param, AnimatorControllerParameterType::Bool);
    auto& layer = ctrl->AddLayer("Base Layer");
    auto off = Clip(offState, 0.1f, true);
    // Constant takes start time, end time and value, whereas EaseInOut and Linear take time and
    // value in pairs. This line therefore means value 0 from 0 to 0.1 s.
    off->SetCurve(childPath, AnimatedProperty::Active, AnimationCurve::Constant(0, 0.1f, 0));
    auto on = Clip(onState, 0.3f);
    on->SetCurve(childPath, AnimatedProperty::Active, AnimationCurve::Constant(0, 0.3f, 1));
    // The child appears at 0.4 of its size and grows to full size in 0.3 s.
    on->SetCurve(childPath, AnimatedProperty::LocalScale, AnimationCurve::EaseInOut(0, 0.4f, 0.3f, 1));
    layer.AddState(offState, off).AddTransition(onState).AddCondition(Bool::If, 0, param);
    layer.AddState(onState, on).AddTransition(offState).AddCondition(Bool::IfNot, 0, param);
    return ctrl;
}

// Pictures made here ignore the pointer, so a press on them goes through to the tube beneath,
// which carries the EventTrigger.
Image* Figure(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size, Color color, const std::string& sprite) {
    Image* img = SceneKit::MakeImage(name, parent, pos, size, color, sprite);
    img->SetRaycastTarget(false);
    return img;
}

// Both anchors get the same point, so the rectangle keeps its own size and follows that point of
// the parent, {0.5, 1} being the middle of the top edge.
RectTransform* Anchor(GameObject* go, Vector2 anchor) {
    auto* rt = go->GetComponent<RectTransform>();
    rt->SetAnchors(anchor, anchor);
    return rt;
}

using BallThemeCatalogue::BallColors;

// Sends out `count` particles at once and then stops. Speed, size and life vary downward from the
// given values: a call with speed 420, size 16 and lifetime 0.9 gives 210 to 420, 9.6 to 16 and
// 0.54 to 0.9 s. `lifetime` is thus the longest a particle can last, which the callers' clip
// lengths rely on.
ParticleSystem* Burst(GameObject* go, int count, float speed, float size, float lifetime, Color color) {
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->main.loop = false;
    ps->main.duration = lifetime;
    ps->main.startLifetime = MinMaxCurve(lifetime * 0.6f, lifetime);
    ps->main.startSpeed = MinMaxCurve(speed * 0.5f, speed);
    ps->main.startSize = MinMaxCurve(size * 0.6f, size);
    ps->main.startColor = MinMaxGradient(color);
    // With a rate of zero, the particles come from the single burst at time 0.
    ps->emission.rateOverTime = MinMaxCurve(0.f);
    ps->emission.bursts = {ParticleSystem::Burst{0, count}};
    ps->shape.radius = 10;
    ps->colorOverLifetime.enabled = true;
    Gradient fade;
    fade.SetKeys({{Color::white(), 0}, {Color::white(), 1}}, {{1, 0}, {1, 0.6f}, {0, 1}});
    ps->colorOverLifetime.color = MinMaxGradient(fade);
    // The system started when it was added, before its bursts were set: start it again.
    ps->Stop(false);
    // Drops particles already emitted with the earlier settings, so that none of them mix into the
    // new burst.
    ps->Clear(false);
    ps->Play(false);
    return ps;
}

}  // namespace

// ---------------------------------------------------------------- controllers

std::shared_ptr<AnimatorController> TubeController() {
    // The tubes share this one controller object, so a change made to it at run time would show in
    // the other tubes as well.
    static const std::shared_ptr<AnimatorController> ctrl = [] {
        auto c = std::make_shared<AnimatorController>("Container");
        for (const char* p : {"StartInit", "FixOk", "Highlight", "Destroy"}) c->AddParameter(p, AnimatorControllerParameterType::Bool);
        auto& base = c->AddLayer("Base Layer");

        auto wait = Clip("ContainerWait", 0.1f, true);
        // The empty path means the tube itself. Its CanvasGroup, added in TubeTemplate, spreads
        // this alpha over the children, so the whole tube fades as one.
        wait->SetCurve("", AnimatedProperty::Alpha, AnimationCurve::Constant(0, 0.1f, 0));
        auto show = Clip("ContainerShow", 0.25f);
        show->SetCurve("", AnimatedProperty::Alpha, AnimationCurve::EaseInOut(0, 0, 0.25f, 1));
        auto normal = Clip("ContainerNormal", 1.f, true);
        normal->SetCurve("", AnimatedProperty::Alpha, AnimationCurve::Constant(0, 1, 1));
        auto fixed = Clip("ContainerFixed", 0.5f);
        fixed->SetCurve("", AnimatedProperty::Alpha, AnimationCurve::Constant(0, 0.5f, 1));
        fixed->SetCurve("IMG_Cap", AnimatedProperty::Active, AnimationCurve::Constant(0, 0.5f, 1));
        // The cap pops in: a fifth of its size at first, 1.08 at 0.25 s and 1 at 0.5 s. At the
        // peak its width of 117 becomes about 126.
        fixed->SetCurve("IMG_Cap", AnimatedProperty::LocalScale,
                        AnimationCurve({{0, 0.2f}, {0.25f, 1.08f}, {0.5f, 1}}));
        // Events are matched by their name string, so the spelling must stay equal to the one
        // registered for the receiver, odd or not.
        fixed->AddEvent(0, "ContainerFixedShake");
        fixed->AddEvent(0.05f, "ContainerAddVisulaEffect");
        auto destroy = Clip("ContainerDestroy", 0.3f);
        destroy->SetCurve("", AnimatedProperty::Alpha, AnimationCurve::Linear(0, 1, 0.3f, 0));
        // The event sits at the very end of the clip, when the alpha has reached 0, so its
        // receiver acts on a tube that can no longer be seen.
        destroy->AddEvent(0.3f, "ContainerDestroy");

        base.AddState("ContainerWait", wait).AddTransition("ContainerShow").AddCondition(Bool::If, 0, "StartInit");
        // An exit transition has no condition; it is taken when the show clip has run out.
        base.AddState("ContainerShow", show).AddExitTransition("ContainerNormal");
        auto& normalState = base.AddState("ContainerNormal", normal);
        normalState.AddTransition("ContainerFixed").AddCondition(Bool::If, 0, "FixOk");
        // Destroy is checked in ContainerNormal and ContainerFixed. A tube that is still waiting
        // or fading in has to reach ContainerNormal before it can leave, and ContainerDestroy has
        // no way back.
        normalState.AddTransition("ContainerDestroy").AddCondition(Bool::If, 0, "Destroy");
        auto& fixedState = base.AddState("ContainerFixed", fixed);
        fixedState.AddTransition("ContainerNormal").AddCondition(Bool::IfNot, 0, "FixOk");
        fixedState.AddTransition("ContainerDestroy").AddCondition(Bool::If, 0, "Destroy");
        base.AddState("ContainerDestroy", destroy);

        // The highlight has a layer of its own so that it can switch while the base layer shows,
        // fixes or removes the tube. The two don't disturb each other because their curves touch
        // different objects.
        auto& glow = c->AddLayer("Highlight");
        auto off = Clip("HighlightOff", 0.1f, true);
        off->SetCurve("IMG_Highlight", AnimatedProperty::Active, AnimationCurve::Constant(0, 0.1f, 0));
        auto on = Clip("HighlightOn", 0.8f, true);
        on->SetCurve("IMG_Highlight", AnimatedProperty::Active, AnimationCurve::Constant(0, 0.8f, 1));
        // The pulse ends on the value it starts with, 0.55, so the loop has no visible jump each
        // 0.8 s.
        on->SetCurve("IMG_Highlight", AnimatedProperty::Alpha,
                     AnimationCurve({{0, 0.55f, CurveInterpolation::Smooth}, {0.4f, 1, CurveInterpolation::Smooth}, {0.8f, 0.55f}}));
        glow.AddState("HighlightOff", off).AddTransition("HighlightOn").AddCondition(Bool::If, 0, "Highlight");
        glow.AddState("HighlightOn", on).AddTransition("HighlightOff").AddCondition(Bool::IfNot, 0, "Highlight");
        return c;
    }();
    return ctrl;
}

std::shared_ptr<AnimatorController> BallController() {
    static const std::shared_ptr<AnimatorController> ctrl = [] {
        auto c = std::make_shared<AnimatorController>("Content");
        c->AddParameter("StartInit", AnimatorControllerParameterType::Bool);
        c->AddParameter("IsUnknown", AnimatorControllerParameterType::Bool);
        auto& base = c->AddLayer("Base Layer");
        auto wait = Clip("BallWait", 0.1f, true);
        // The scale is animated on the picture and not on the ball's root, which leaves the root's
        // own scale to other code.
        wait->SetCurve("IMG_Content", AnimatedProperty::LocalScale, AnimationCurve::Constant(0, 0.1f, 0));
        auto show = Clip("BallShow", 0.25f);
        // The picture overshoots to 1.12 at 0.17 s before it settles at 1, which BallIdle then
        // holds.
        show->SetCurve("IMG_Content", AnimatedProperty::LocalScale, AnimationCurve({{0, 0}, {0.17f, 1.12f}, {0.25f, 1}}));
        auto idle = Clip("BallIdle", 1.f, true);
        idle->SetCurve("IMG_Content", AnimatedProperty::LocalScale, AnimationCurve::Constant(0, 1, 1));
        base.AddState("BallWait", wait).AddTransition("BallShow").AddCondition(Bool::If, 0, "StartInit");
        base.AddState("BallShow", show).AddExitTransition("BallIdle");
        base.AddState("BallIdle", idle);

        // The cover is switched apart from the appearance, so IsUnknown can change during any
        // state of the base layer. As a child of the picture, the cover also takes its scale and
        // stays hidden while that is 0.
        auto& cover = c->AddLayer("Unknown");
        auto known = Clip("BallKnown", 0.1f, true);
        known->SetCurve("IMG_Content/IMG_Unknown", AnimatedProperty::Active, AnimationCurve::Constant(0, 0.1f, 0));
        auto unknown = Clip("BallUnknown", 0.1f, true);
        unknown->SetCurve("IMG_Content/IMG_Unknown", AnimatedProperty::Active, AnimationCurve::Constant(0, 0.1f, 1));
        cover.AddState("BallKnown", known).AddTransition("BallUnknown").AddCondition(Bool::If, 0, "IsUnknown");
        cover.AddState("BallUnknown", unknown).AddTransition("BallKnown").AddCondition(Bool::IfNot, 0, "IsUnknown");
        return c;
    }();
    return ctrl;
}

std::shared_ptr<AnimatorController> LockController() {
    // This controller and AdIconController use the same child path, IMG_Icon, but under different
    // holders, so each animates its own icon.
    static const auto ctrl = ActiveSwitch("Lock", "Locked", "Unlocked", "Locked", "IMG_Icon");
    return ctrl;
}

std::shared_ptr<AnimatorController> AdIconController() {
    static const auto ctrl = ActiveSwitch("UnlockAd", "Show", "Hidden", "Shown", "IMG_Icon");
    return ctrl;
}

void RegisterAnimationEvents() {
    ContainerCtrl::RegisterAnimationEvents();
    // Ties the event string of the EffectPlay clip in CompletionEffectTemplate to the method that
    // receives it.
    RegisterAnimationEvent<ContainerFixVisual>("DestroyOneself", &ContainerFixVisual::DestroyOneself);
}

// ---------------------------------------------------------------- templates

Prefab BallTemplate() {
    return Prefab{"Content", [](GameObject* parent) {
                      GameObject* ball = SceneKit::MakeRect("Content", parent, {0, 0}, {65, 65});
                      Image* picture = Figure("IMG_Content", ball, {0, 0}, {65, 65}, BallColors()[0], "ball");
                      Image* cover = Figure("IMG_Unknown", picture->gameObject(), {0, 0}, {65, 65}, Rgb(120, 126, 140), "ball");
                      SceneKit::MakeText("TEXT_Mark", cover->gameObject(), {0, 0}, {60, 60}, "?", 40, Rgb(235, 238, 245));
                      // Starts the cover in the state that BallKnown holds, so it doesn't flash
                      // before the animator first runs.
                      cover->gameObject()->SetActive(false);
                      ball->AddComponent<Animator>()->SetController(BallController());
                      auto* ctrl = ball->AddComponent<ContentCtrl>();
                      // ContentCtrl receives the picture both as an object and as an image, so the
                      // two references must point at the same thing.
                      ctrl->spriteObj = picture->gameObject();
                      ctrl->spriteImg = picture;
                      return ball;
                  }};
}

// The function runs once per tube: it builds the parts from back to front, then adds the animator
// and the control, and last fills the control's references. Parts that appear on demand start
// inactive.
Prefab TubeTemplate() {
    return Prefab{"Container", [](GameObject* parent) {
        const float height = 71 + 75.f * kTemplateCapacity;
        GameObject* tube = SceneKit::MakeRect("Container", parent, {0, 0}, {kTubeWidth, height});
        // With the pivot at the foot, the tube's position marks its bottom edge, and the height of
        // 371 extends upward from there.
        tube->GetComponent<RectTransform>()->SetPivot({0.5f, 0});
        // The glass keeps its raycast setting, unlike the pictures laid over it, so it is the
        // surface that catches presses for the EventTrigger below.
        auto* glass = tube->AddComponent<Image>();
        glass->SetColor(Rgb(214, 232, 255, 120));
        glass->SetSprite("tube");
        tube->AddComponent<CanvasGroup>();

        GameObject* highlight = SceneKit::MakeStretched("IMG_Highlight", tube);
        // The outline reaches 9 units past the tube on every side: 135 wide around a width of 117.
        highlight->GetComponent<RectTransform>()->SetOffsetMin({-9, -9});
        highlight->GetComponent<RectTransform>()->SetOffsetMax({9, 9});
        auto* ring = highlight->AddComponent<Image>();
        ring->SetColor(Rgb(255, 226, 92));
        ring->SetSprite("outline");
        ring->SetRaycastTarget(false);
        highlight->SetActive(false);

        // As wide as the tube (its pop stays clear of the neighbours).
        Image* cap = Figure("IMG_Cap", tube, {0, 6}, {kTubeWidth, 30}, Rgb(196, 140, 86), "bar");
        Anchor(cap->gameObject(), {0.5f, 1});
        cap->gameObject()->SetActive(false);

        GameObject* top = Anchor(SceneKit::MakeRect("PH_Top", tube, {0, 62}, {10, 10}), {0.5f, 1})->gameObject();
        // The point lies 46 above the foot; a ball of 65 centred on it spans 13.5 to 78.5, clear
        // of the tube's bottom.
        GameObject* bottom = Anchor(SceneKit::MakeRect("PH_Bottom", tube, {0, 46}, {10, 10}), {0.5f, 0})->gameObject();

        GameObject* overlay = SceneKit::MakeStretched("IMG_RainbowOverlay", tube);
        auto* overlayImg = overlay->AddComponent<Image>();
        overlayImg->SetColor(Color::white());
        overlayImg->SetSprite("tube");
        overlayImg->SetRaycastTarget(false);
        // A new material is made for each tube, so a value changed on one overlay doesn't alter
        // the others.
        overlayImg->SetMaterial(std::make_shared<Material>(Shaders::RainbowPolarEdge));
        overlay->AddComponent<UIRainbowTubePolarEdgeController>();  // fades the edge in each time it shows
        overlay->SetActive(false);
        GameObject* rainbowHighlight = SceneKit::MakeStretched("IMG_RainbowHighlight", tube);
        auto* rhImg = rainbowHighlight->AddComponent<Image>();
        rhImg->SetColor(Rgb(255, 255, 255, 200));
        rhImg->SetSprite("outline");
        rhImg->SetRaycastTarget(false);
        rainbowHighlight->SetActive(false);
        Image* badge = Figure("IMG_RainbowCount", tube, {46, -6}, {44, 44}, Rgb(236, 72, 160), "circle");
        Anchor(badge->gameObject(), {0.5f, 1});
        Text* badgeCount = SceneKit::MakeText("TEXT_Count", badge->gameObject(), {0, 0}, {44, 44}, "0", 26, Color::white());
        badge->gameObject()->SetActive(false);
        GameObject* glow = Anchor(SceneKit::MakeRect("Effect_RainbowGlow", tube, {0, 0}, {kTubeWidth, 40}), {0.5f, 0.5f})->gameObject();
        glow->AddComponent<ParticleSystem>();
        auto* glowEmitter = glow->AddComponent<RainbowTubeGlowEmitter>();
        glowEmitter->fitRectTransform = tube->GetComponent<RectTransform>();  // sparks round the tube
        glow->SetActive(false);

        Image* remind = Figure("Remind", tube, {0, 130}, {70, 80}, Rgb(255, 214, 64), "arrow_up");
        Anchor(remind->gameObject(), {0.5f, 1});
        remind->gameObject()->SetActive(false);

        // Holder and icon are separate objects: the holder keeps its animator running while
        // LockController switches the icon. The ad button below is built the same way.
        GameObject* lock = SceneKit::MakeRect("IMG_Lock", tube, {0, 0}, {90, 90});
        Anchor(lock, {0.5f, 0.5f});
        Image* padlock = Figure("IMG_Icon", lock, {0, 0}, {80, 80}, Rgb(250, 246, 238), "lock");
        padlock->gameObject()->SetActive(false);
        auto* lockAnimator = lock->AddComponent<Animator>();
        lockAnimator->SetController(LockController());
        // Placed 70 below the centre, the ad icon spans -93 to -47 and so stays under the padlock,
        // which ends at -40.
        GameObject* ad = SceneKit::MakeRect("IMG_UnlockAd", tube, {0, -70}, {64, 50});
        Anchor(ad, {0.5f, 0.5f});
        Image* adIcon = Figure("IMG_Icon", ad, {0, 0}, {64, 46}, Rgb(86, 204, 120), "button");
        // As a child of the icon, the play mark comes and goes with it.
        Figure("IMG_Play", adIcon->gameObject(), {2, 0}, {24, 24}, Color::white(), "play");
        adIcon->gameObject()->SetActive(false);
        auto* adAnimator = ad->AddComponent<Animator>();
        adAnimator->SetController(AdIconController());

        // TubeController finds IMG_Cap and IMG_Highlight below this object by name, so renaming
        // either one above breaks its clips.
        tube->AddComponent<Animator>()->SetController(TubeController());
        tube->AddComponent<EventTrigger>();
        auto* ctrl = tube->AddComponent<ContainerCtrl>();
        // This stores a prefab and creates no effect yet.
        ctrl->completionEffect = CompletionEffectTemplate();
        ctrl->capTrans = cap->transform();
        ctrl->topPlaceHolderTrans = top->transform();
        ctrl->bottomPlaceHolderTrans = bottom->transform();
        ctrl->rainbowOverlayTrans = overlay->transform();
        ctrl->rainbowHightlightTrans = rainbowHighlight->transform();
        ctrl->rainbowCountTrans = badge->transform();
        ctrl->rainbowCountText = badgeCount;
        ctrl->rainbowGlowTrans = glow->transform();
        ctrl->rainbowGlowEmitter = glowEmitter;
        ctrl->remindTrans = remind->transform();
        ctrl->lockAtor = lockAnimator;
        ctrl->adAtor = adAnimator;
        return tube;
    }};
}

// Two bursts on two objects play together: 26 larger pieces and 12 smaller, faster streamers. The
// object is meant to end itself through the clip's event.
Prefab CompletionEffectTemplate() {
    return Prefab{"Effect_ContainerFix", [](GameObject* parent) {
                      GameObject* fx = SceneKit::MakeRect("Effect_ContainerFix", parent, {0, 0}, {10, 10});
                      Burst(fx, 26, 420, 16, 0.9f, Color::white());
                      GameObject* streamers = SceneKit::MakeRect("Streamers", fx, {0, 0}, {10, 10});
                      Burst(streamers, 12, 620, 10, 1.1f, Color::white());
                      fx->AddComponent<ContainerFixVisual>();
                      auto clip = Clip("EffectPlay", 1.2f);
                      // The event comes at 1.2 s, after the longest particle life of 1.1 s, so no
                      // piece is cut off in view.
                      clip->AddEvent(1.2f, "DestroyOneself");
                      auto ctrl = std::make_shared<AnimatorController>("Effect");
                      ctrl->AddLayer("Base Layer").AddState("EffectPlay", clip);
                      fx->AddComponent<Animator>()->SetController(ctrl);
                      return fx;
                  }};
}

Prefab WinEffectTemplate() {
    return Prefab{"Effect_LevelWin", [](GameObject* parent) {
                      GameObject* fx = SceneKit::MakeRect("Effect_LevelWin", parent, {0, 0}, {10, 10});
                      auto* ps = Burst(fx, 60, 700, 20, 1.6f, Color::white());
                      const auto& colors = BallColors();
                      // Replaces the plain white from Burst with a range between the third and the
                      // eighth ball colour, yellow and pink.
                      ps->main.startColor = MinMaxGradient(colors[2], colors[7]);
                      ps->shape.radius = 40;
                      // Burst has already started the system with white and a radius of 10.
                      // Particles keep the start colour they were born with, so the system has to
                      // be emptied and played again for the new settings to show.
                      ps->Stop(false);
                      ps->Clear(false);
                      ps->Play(false);
                      auto clip = Clip("WinPlay", 1.8f);
                      // The value stays 1 up to the last key and drops to 0 at 1.8 s, later than
                      // the longest particle life of 1.6 s.
                      clip->SetCurve("", AnimatedProperty::Active, AnimationCurve({{0, 1, CurveInterpolation::Constant}, {1.8f, 0}}));
                      clip->AddEvent(1.8f, "DestroyOneself");
                      auto ctrl = std::make_shared<AnimatorController>("WinEffect");
                      ctrl->AddLayer("Base Layer").AddState("WinPlay", clip);
                      fx->AddComponent<Animator>()->SetController(ctrl);
                      fx->AddComponent<LevelWinVisual>();
                      return fx;
                  }};
}

// ---------------------------------------------------------------- skins

void AddBallThemes(GameObject* host) { BallThemeCatalogue::AddTo(host); }

}  // namespace BoardTemplates
