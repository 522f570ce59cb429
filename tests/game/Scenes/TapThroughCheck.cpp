// The tap-through check: every registered screen (ScreenRegistry.cpp), opened in a fresh world,
// has each of its visible, interactable controls tapped in turn, each tap in a world of its own
// opened the same way, and a few frames run.  A tap fails the check when
//   (a) a screen or popup it made visible has a control whose centre another object takes: the
//       popup opened beneath something that was already there (the popup stack put it below);
//   (b) it changed nothing a player could notice: the frame draws exactly as in a world where
//       nobody tapped, no screen or popup opened or closed, no report reached the analytics
//       service, no sound played but the button's click, no link opened; unless the control is
//       listed below with its reason.
// The worlds start from the same random seed and the same hand-driven clock, so the world nobody
// tapped is the measure of "nothing changed".
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Scripts/ContainerCtrl.h"
#include "Scripts/DataManager.h"
#include "Scripts/PopupView.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/ui/SoftwareRenderer.h"
#include "engine/ui/TestInput.h"
#include "engine/ui/UI.h"
#include "support/ObjectPath.h"
#include "support/ScreenRegistry.h"
#include "support/ScreenStageFixture.h"

namespace {

using engine::GameObject;

// Controls whose tap changes nothing a player can see, on purpose: on a screen (any when null),
// the control's path, and when it holds (always when null).
struct Quiet {
    const char* screen;
    const char* path;
    bool (*when)(const GameObject* control);
    const char* reason;
};
const Quiet kQuiet[] = {
    {nullptr, "Canvas/Board/Container",
     [](const GameObject* go) {
         auto* tube = go->GetComponent<ContainerCtrl>();
         return tube && tube->IsEmpty();
     },
     "an empty tube, with no ball lifted, has nothing to give and nothing to take"},
    {nullptr, "Canvas/IMG_Setting/IMG_Panel/TEXT_Title", nullptr,
     "the settings title opens the level panel on the fifth tap, and only while the remote switch "
     "allow_cheat_button is on: a single tap counts silently"},
    {"level set panel", "Canvas/IMG_LevelSet/IMG_Panel/BUT_Ad", nullptr,
     "it opens the ad-mediation service's own debugging screen, which the local stand-in does not have"},
    {"mega rewards: gift box opening", "Canvas/IMG_MegaRewardsGift/IMG_Gift", nullptr,
     "the box is already opening: a second tap waits for it"},
    {"adventure panel", "Canvas/IMG_AdventurePanel/IMG_Dots/IMG_Dot0", nullptr, "the dot of the page on show: that page stays"},
};

bool IsQuiet(const std::string& screen, const std::string& path, const GameObject* control) {
    return std::any_of(std::begin(kQuiet), std::end(kQuiet), [&](const Quiet& q) {
        return (!q.screen || screen == q.screen) && path == q.path && (!q.when || q.when(control));
    });
}

using ObjectPath::IsInside;
using ObjectPath::PathOf;

// An object the player taps: an interactable selectable, or an event trigger with a press or
// click entry.
bool IsControl(const GameObject* go) {
    for (auto& c : go->components()) {
        if (!c->isActiveAndEnabled()) continue;
        if (auto* s = dynamic_cast<const engine::Selectable*>(c.get())) return s->IsInteractable();
        if (auto* t = dynamic_cast<const engine::EventTrigger*>(c.get()))
            for (auto& e : t->triggers)
                if (e.eventID == engine::EventTriggerType::PointerClick || e.eventID == engine::EventTriggerType::PointerDown) return true;
    }
    return false;
}

// The control a tap at a canvas point reaches (else the object hit, or null).
GameObject* TapTarget(engine::Vector2 p, GameObject** hitOut = nullptr) {
    engine::Canvas::ForceUpdateCanvases();
    GameObject* hit = engine::EventSystem::current().Raycast(p).gameObject.Get();
    if (hitOut) *hitOut = hit;
    for (GameObject* g = hit; g; g = g->parent())
        if (IsControl(g)) return g;
    return hit;
}

bool Visible(const GameObject* go) {
    if (!go->activeInHierarchy() || !engine::IsInEnabledCanvas(go)) return false;
    if (engine::CanvasGroup::GroupAlpha(go) <= 0.05f) return false;
    if (auto* g = go->GetComponent<engine::Graphic>(); g && g->color().a * g->tint().a <= 0.05f) return false;
    return true;
}

engine::Vector2 Centre(const GameObject* go) { return engine::ui::TestInput::CenterOf(go); }

void CollectControls(GameObject* go, std::vector<GameObject*>& out) {
    if (!go->activeInHierarchy()) return;
    if (IsControl(go) && Visible(go)) out.push_back(go);
    for (auto& ch : go->children()) CollectControls(ch.get(), out);
}

std::vector<GameObject*> AllControls() {
    std::vector<GameObject*> out;
    for (engine::Canvas* c : engine::Canvas::CanvasesInDrawOrder())
        if (c->isRootCanvas()) CollectControls(c->gameObject(), out);
    return out;
}

// Screens and popups on show: the popup stack's open members, and whatever else covers the whole
// canvas and takes taps (a popup shown outside the stack), each counted once at its outermost.
bool CoversCanvas(const GameObject* go) {
    auto* rt = dynamic_cast<const engine::RectTransform*>(go->transform());
    if (!rt) return false;
    const engine::Rect r = rt->worldRect();
    return r.width >= engine::Canvas::kReferenceWidth - 1 && r.height >= engine::Canvas::kReferenceHeight - 1;
}
bool IsDim(const GameObject* go) {
    auto* g = go->GetComponent<engine::Graphic>();
    return g && g->isActiveAndEnabled() && g->raycastTarget() && CoversCanvas(go) && !go->GetComponent<engine::Canvas>();
}
// A popup's root outside the stack: a dim, or a full-canvas holder whose first child is its dim.
bool IsUntrackedPanel(const GameObject* go) {
    if (IsDim(go)) return true;
    return CoversCanvas(go) && !go->GetComponent<engine::Graphic>() && !go->children().empty() &&
           go->children().front()->activeSelf() && IsDim(go->children().front().get());
}
// Every open member of the stack; outside them, the outermost untracked popups.
void CollectPanels(GameObject* go, bool insideOne, std::set<GameObject*>& out) {
    if (!go->activeInHierarchy()) return;
    if (PopupStack::IsTracked(go)) {
        out.insert(go);
        insideOne = true;
    } else if (!insideOne && go->parent() && IsUntrackedPanel(go)) {
        out.insert(go);
        insideOne = true;
    }
    for (auto& ch : go->children()) CollectPanels(ch.get(), insideOne, out);
}
std::set<GameObject*> ShownPanels() {
    std::set<GameObject*> out;
    for (engine::Canvas* c : engine::Canvas::CanvasesInDrawOrder())
        if (c->isRootCanvas()) CollectPanels(c->gameObject(), false, out);
    return out;
}

// What draws, in the renderer's order (canvases by their key, each tree parents first): the
// objects with a visible graphic or live particles.
void CollectDrawn(GameObject* go, bool rootOfPass, float alpha, std::vector<GameObject*>& out) {
    if (!go->activeInHierarchy()) return;
    if (auto* c = go->GetComponent<engine::Canvas>(); c && (!c->enabled() || (!rootOfPass && c->overrideSorting()))) return;
    for (auto* g : go->GetComponents<engine::CanvasGroup>())
        if (g->enabled()) alpha *= g->alpha();
    if (alpha <= 0.02f) return;
    bool draws = false;
    for (auto& comp : go->components()) {
        if (!comp->enabled()) continue;
        if (auto* g = dynamic_cast<const engine::Graphic*>(comp.get()); g && g->color().a * g->tint().a * alpha > 0.02f) draws = true;
        if (auto* ps = dynamic_cast<const engine::ParticleSystem*>(comp.get()); ps && ps->particleCount() > 0) draws = true;
    }
    if (auto* t = go->GetComponent<engine::Text>(); t && t->VisibleText().empty()) draws = false;
    if (draws) out.push_back(go);
    for (auto& ch : go->children()) CollectDrawn(ch.get(), false, alpha, out);
}
std::vector<GameObject*> DrawnInOrder() {
    engine::Canvas::ForceUpdateCanvases();
    std::vector<GameObject*> out;
    for (engine::Canvas* c : engine::Canvas::CanvasesInDrawOrder())
        CollectDrawn(c->gameObject(), true, engine::CanvasGroup::GroupAlpha(c->gameObject()->parent()), out);
    return out;
}
// In the overlay layer (toasts, the banner, the purchase overlay): drawn over everything.
bool InOverlayLayer(const GameObject* go) {
    for (const GameObject* g = go; g; g = g->parent())
        if (auto* c = g->GetComponent<engine::Canvas>(); c && c->drawsSeparately())
            return c->sortingLayer() == static_cast<int>(PopupLayer::Overlay);
    return false;
}

// A control named so that another world finds the same one: its path and its place among the
// controls of that path.
struct ControlId {
    std::string path;
    int ordinal = 0;
    std::string Name() const { return ordinal ? path + " #" + std::to_string(ordinal + 1) : path; }
};

std::vector<ControlId> Ids(const std::vector<GameObject*>& controls) {
    std::vector<ControlId> out;
    std::map<std::string, int> seen;
    for (GameObject* c : controls) {
        const std::string path = PathOf(c);
        out.push_back({path, seen[path]++});
    }
    return out;
}

GameObject* FindControl(const ControlId& id) {
    int n = 0;
    for (GameObject* c : AllControls())
        if (PathOf(c) == id.path && n++ == id.ordinal) return c;
    return nullptr;
}

// What a player could notice of the world after a few frames.
struct Noticed {
    uint64_t picture = 0;
    std::vector<std::string> open;  // the popup stack, bottom first
    std::vector<std::string> events;
    std::vector<std::string> sounds;  // but the button's click
    std::vector<std::string> links;
    bool operator==(const Noticed&) const = default;
};

class TapThroughCheck : public ScreenStageTest, public ::testing::WithParamInterface<size_t> {
protected:
    static constexpr int kFramesAfterTap = 30;
    static constexpr const char* kClickClip = "ButtonPress";

    // Every world draws the same random numbers.
    void BeforeScene() override { engine::Random::InitState(kScreenSeed); }

    // A new world with the screen opened, as the layout check opens it; answers what was on show
    // before the screen opened.
    std::set<GameObject*> OpenFresh(const ScreenEntry& screen, bool again) {
        if (again) {
            TearDown();
            SetUp();
        }
        engine::Application::ClearOpenedUrls();
        DataManager::Instance().SetDiamond(12345);
        std::set<GameObject*> shown = ShownPanels();
        screen.open(*this);
        return shown;
    }

    Noticed Notice() {
        Noticed n;
        engine::SoftwareRenderer renderer;
        engine::PixelBuffer target(450, 800);
        n.picture = renderer.Signature(target);
        for (GameObject* go : PopupStack::OpenAll()) n.open.push_back(PathOf(go));
        n.events = EventNames();
        for (const std::string& clip : engine::AudioLog::StartedClips())
            if (clip != kClickClip) n.sounds.push_back(clip);
        n.links = engine::Application::OpenedUrls();
        return n;
    }

    // The pointer leaves the screen and nothing stays selected, as after a finger lifts away: a
    // control's hover and selection tints are not an answer.  A text field keeps its focus (its
    // caret is the answer to the tap, and typing goes there next).
    static void LiftFinger() {
        engine::EventSystem& events = engine::EventSystem::current();
        events.PointerLeave();
        GameObject* selected = events.currentSelectedGameObject();
        const auto* field = selected ? selected->GetComponent<engine::InputField>() : nullptr;
        if (!field || !field->isFocused()) events.SetSelectedGameObject(nullptr);
    }

    // Controls of what the tap opened whose centre something that was already open takes.
    static std::vector<std::string> Buried(const std::set<GameObject*>& before, const std::string& cause) {
        std::vector<std::string> faults;
        std::vector<GameObject*> opened;
        for (GameObject* go : ShownPanels())
            if (!before.count(go)) opened.push_back(go);
        for (GameObject* popup : opened) {
            std::vector<GameObject*> controls;
            CollectControls(popup, controls);
            for (GameObject* c : controls) {
                GameObject* hit = nullptr;
                TapTarget(Centre(c), &hit);
                if (!hit) continue;
                // Its own parts, or another screen the same tap opened (a tutorial over its chooser).
                const bool fine = std::any_of(opened.begin(), opened.end(), [hit](GameObject* o) { return IsInside(hit, o); });
                if (fine) continue;
                faults.push_back(cause + " opened " + PathOf(popup) + ", but a tap on the centre of its " + PathOf(c) + " reaches " +
                                 PathOf(hit));
            }
        }
        for (const std::string& f : DrawnOver(opened)) faults.push_back(cause + " opened " + f);
        return faults;
    }

    // Panels over which something else is drawn that is neither theirs, nor another of `panels`,
    // nor an overlay (an effect of the screen beneath drawn over a popup, say).
    static std::vector<std::string> DrawnOver(const std::vector<GameObject*>& panels) {
        std::vector<std::string> faults;
        const std::vector<GameObject*> drawn = DrawnInOrder();
        for (GameObject* panel : panels) {
            auto first = std::find_if(drawn.begin(), drawn.end(), [panel](GameObject* d) { return IsInside(d, panel); });
            std::set<std::string> named;
            for (auto it = first; it != drawn.end(); ++it) {
                GameObject* d = *it;
                if (InOverlayLayer(d) || std::any_of(panels.begin(), panels.end(), [d](GameObject* p) { return IsInside(d, p); })) continue;
                const std::string path = PathOf(d);
                if (named.insert(path).second) faults.push_back(PathOf(panel) + ", but " + path + " is drawn over it");
            }
        }
        return faults;
    }
};

TEST_P(TapThroughCheck, EveryControlAnswersAndWhatItOpensIsOnTop) {
    const ScreenEntry& screen = ShippedScreens().at(GetParam());
    std::cout << "tapping through screen: " << screen.name << std::endl;
    // What opening the screen showed is on top already.
    for (const std::string& fault : Buried(OpenFresh(screen, false), "opening the screen")) ADD_FAILURE() << "[" << screen.name << "] " << fault;
    // The controls a player can tap: visible, interactable, and the top-most at their centre.
    std::vector<GameObject*> reachable;
    for (GameObject* c : AllControls())
        if (TapTarget(Centre(c)) == c) reachable.push_back(c);
    const std::vector<ControlId> ids = Ids(reachable);
    std::cout << "controls tapped:";
    for (const ControlId& id : ids) std::cout << "\n  " << id.Name();
    std::cout << std::endl;
    LiftFinger();
    Frames(kFramesAfterTap);
    const Noticed untouched = Notice();

    for (const ControlId& id : ids) {
        SCOPED_TRACE(screen.name + ": " + id.Name());
        OpenFresh(screen, true);
        GameObject* control = FindControl(id);
        if (!control) {
            ADD_FAILURE() << "[" << screen.name << "] " << id.Name() << " is not there in a second world opened the same way";
            continue;
        }
        const std::set<GameObject*> before = ShownPanels();
        const bool quiet = IsQuiet(screen.name, id.path, control);
        engine::ui::TestInput::Click(control);
        LiftFinger();
        Frames(kFramesAfterTap);
        for (const std::string& fault : Buried(before, "a tap on " + id.Name())) ADD_FAILURE() << "[" << screen.name << "] " << fault;
        if (Notice() == untouched && !quiet)
            ADD_FAILURE() << "[" << screen.name << "] a tap on " << id.Name() << " changes nothing a player could notice";
    }
}

std::vector<size_t> AllScreens() {
    std::vector<size_t> out;
    for (size_t s = 0; s < ShippedScreens().size(); ++s) out.push_back(s);
    return out;
}

std::string ScreenParamName(const ::testing::TestParamInfo<size_t>& info) {
    std::string out;
    for (char ch : ShippedScreens().at(info.param).name) out += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return std::to_string(info.param) + "_" + out;
}

INSTANTIATE_TEST_SUITE_P(Shipped, TapThroughCheck, ::testing::ValuesIn(AllScreens()), ScreenParamName);

}  // namespace
