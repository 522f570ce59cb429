/*
 * Turns a JSON description of interface objects into a checked template, and builds live object
 * trees from it. Parse walks the document once, refuses it at the first fault found, and checks
 * references between objects after the walk. Building relies on those checks: the property readers
 * convert values without testing their types again. Component types come from a shared registry,
 * and a template holds on to the definitions it found when parsed. Objects are keyed by their
 * slash-separated path from the template's root, which is itself ".", and the same paths serve
 * references, lookups and partial builds.
 */
#include "services/ViewTemplate.h"

#include <cmath>
#include <mutex>

#include "engine/Json.h"
#include "engine/Utf8.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace services {

using nlohmann::json;
using engine::GameObject;

namespace {

// The one table behind both the check in CheckProp and the reading in ViewProps::Alignment, so a
// name accepted at parsing is also found when building.
const std::map<std::string, engine::TextAnchor>& Alignments() {
    using engine::TextAnchor;
    static const std::map<std::string, TextAnchor> m{
        {"UpperLeft", TextAnchor::UpperLeft},     {"UpperCenter", TextAnchor::UpperCenter},
        {"UpperRight", TextAnchor::UpperRight},   {"MiddleLeft", TextAnchor::MiddleLeft},
        {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
        {"LowerLeft", TextAnchor::LowerLeft},     {"LowerCenter", TextAnchor::LowerCenter},
        {"LowerRight", TextAnchor::LowerRight}};
    return m;
}

// Numbers of a view are sizes, positions, alphas and the like: finite and within a million, so
// that every one converts to float exactly enough and draws somewhere sensible.
constexpr double kMaxMagnitude = 1e6;
// The type is tested first because get<double> throws on a value that is not a number. The limit
// itself is allowed: 1000000 passes and 1000001 does not.
bool IsNumber(const json& v) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    return std::isfinite(d) && std::fabs(d) <= kMaxMagnitude;
}
// Both bounds count as allowed lengths, so 3 and 4 accept a list of three or four numbers.
bool IsNumberList(const json& v, size_t min, size_t max) {
    if (!v.is_array() || v.size() < min || v.size() > max) return false;
    for (auto& x : v)
        if (!IsNumber(x)) return false;
    return true;
}
// Expects a list that IsNumberList has already accepted; it tests neither the length nor the
// types.
engine::Vector2 ToPoint(const json& v) { return {v[0].get<float>(), v[1].get<float>()}; }

using Def = ViewComponentSpec;
using Kind = ViewPropKind;

void AddLayoutProps(std::vector<ViewPropSpec>& p) {
    p.insert(p.end(), {{"spacing", Kind::Number, ""},
                       {"padding", Kind::Color, ""},  // four numbers: left, right, top, bottom
                       {"childAlignment", Kind::Alignment, ""},
                       {"childControlWidth", Kind::Bool, ""},
                       {"childControlHeight", Kind::Bool, ""},
                       {"childForceExpandWidth", Kind::Bool, ""},
                       {"childForceExpandHeight", Kind::Bool, ""}});
}
// Padding travels as a colour because that kind already carries four numbers: [10, 20, 5, 6]
// arrives as r, g, b, a and becomes left 10, right 20, top 5, bottom 6. Fractions are cut off by
// the conversion to int.
template <class Group>
void BuildLayout(GameObject& go, const ViewProps& p) {
    auto* g = go.AddComponent<Group>();
    g->spacing = p.Number("spacing", 0);
    if (p.Has("padding")) {
        engine::Color pad = p.Color("padding", {});
        g->padding.left = static_cast<int>(pad.r);
        g->padding.right = static_cast<int>(pad.g);
        g->padding.top = static_cast<int>(pad.b);
        g->padding.bottom = static_cast<int>(pad.a);
    }
    g->childAlignment = p.Alignment("childAlignment", engine::TextAnchor::UpperLeft);
    g->childControlWidth = p.Bool("childControlWidth", true);
    g->childControlHeight = p.Bool("childControlHeight", true);
    g->childForceExpandWidth = p.Bool("childForceExpandWidth", true);
    g->childForceExpandHeight = p.Bool("childForceExpandHeight", true);
}

// Definitions by type name, with the built-in ones added on construction. Each is held as a shared
// pointer to const, so replacing an entry leaves the old definition alive for the templates that
// hold it. The mutex guards the map, not the build functions, which run without it.
struct Registry {
    std::mutex m;
    std::map<std::string, std::shared_ptr<const Def>> defs;
    Registry() {
        auto add = [&](Def s) {
            // The name is copied first because the right side of the assignment is evaluated
            // before the index, and by then s has been moved from.
            std::string type = s.type;
            defs[type] = std::make_shared<const Def>(std::move(s));
        };
        add({"Image",
             {{"color", Kind::Color, ""}, {"sprite", Kind::String, ""}, {"raycastTarget", Kind::Bool, ""},
              {"preserveAspect", Kind::Bool, ""}},
             [](GameObject& go, const ViewProps& p) {
                 auto* img = go.AddComponent<engine::Image>();
                 img->SetColor(p.Color("color", engine::Color::white()));
                 img->SetSprite(p.String("sprite"));
                 img->SetRaycastTarget(p.Bool("raycastTarget", true));
                 img->SetPreserveAspect(p.Bool("preserveAspect", false));
             }});
        add({"RawImage",
             {{"color", Kind::Color, ""}, {"picture", Kind::Picture, ""}, {"raycastTarget", Kind::Bool, ""}},
             [](GameObject& go, const ViewProps& p) {
                 auto* raw = go.AddComponent<engine::RawImage>();
                 raw->SetColor(p.Color("color", engine::Color::white()));
                 raw->SetTexture(p.Picture("picture"));
                 raw->SetRaycastTarget(p.Bool("raycastTarget", false));
             }});
        add({"Text",
             {{"text", Kind::Text, ""}, {"color", Kind::Color, ""}, {"fontSize", Kind::Number, ""},
              {"alignment", Kind::Alignment, ""}, {"bold", Kind::Bool, ""}},
             [](GameObject& go, const ViewProps& p) {
                 auto* t = go.AddComponent<engine::Text>();
                 t->SetText(p.String("text"));
                 t->SetColor(p.Color("color", engine::Color::black()));
                 // Clamped before the conversion, so 500 gives 400, -5 gives 0 and 32.9 gives 32.
                 t->SetFontSize(static_cast<int>(std::clamp(p.Number("fontSize", 32), 0.f, 400.f)));
                 t->SetAlignment(p.Alignment("alignment", engine::TextAnchor::MiddleCenter));
                 t->SetFontStyle(p.Bool("bold", false) ? engine::FontStyle::Bold : engine::FontStyle::Normal);
                 t->SetRaycastTarget(false);
             }});
        add({"Button", {{"interactable", Kind::Bool, ""}}, [](GameObject& go, const ViewProps& p) {
                 auto* b = go.AddComponent<engine::Button>();
                 // Finds only a graphic that is already on the object, so a view must list the
                 // Image or Text before the Button for it to become the target.
                 if (auto* g = go.GetComponent<engine::Graphic>()) b->SetTargetGraphic(g);
                 b->SetInteractable(p.Bool("interactable", true));
             }});
        add({"CanvasGroup",
             {{"alpha", Kind::Number, ""}, {"interactable", Kind::Bool, ""}, {"blocksRaycasts", Kind::Bool, ""}},
             [](GameObject& go, const ViewProps& p) {
                 auto* g = go.AddComponent<engine::CanvasGroup>();
                 g->SetAlpha(p.Number("alpha", 1));
                 g->SetInteractable(p.Bool("interactable", true));
                 g->SetBlocksRaycasts(p.Bool("blocksRaycasts", true));
             }});
        Def vertical{"VerticalLayoutGroup", {}, BuildLayout<engine::VerticalLayoutGroup>};
        // Both layout groups take the same properties, and BuildLayout reads exactly the names
        // added here; a new one has to go into both functions.
        AddLayoutProps(vertical.props);
        add(vertical);
        Def horizontal{"HorizontalLayoutGroup", {}, BuildLayout<engine::HorizontalLayoutGroup>};
        AddLayoutProps(horizontal.props);
        add(horizontal);
        add({"LayoutElement",
             {{"preferredWidth", Kind::Number, ""}, {"preferredHeight", Kind::Number, ""}, {"minWidth", Kind::Number, ""},
              {"minHeight", Kind::Number, ""}, {"flexibleWidth", Kind::Number, ""}, {"flexibleHeight", Kind::Number, ""}},
             [](GameObject& go, const ViewProps& p) {
                 auto* e = go.AddComponent<engine::LayoutElement>();
                 e->SetPreferredWidth(p.Number("preferredWidth", -1));
                 e->SetPreferredHeight(p.Number("preferredHeight", -1));
                 e->SetMinWidth(p.Number("minWidth", -1));
                 e->SetMinHeight(p.Number("minHeight", -1));
                 e->SetFlexibleWidth(p.Number("flexibleWidth", -1));
                 e->SetFlexibleHeight(p.Number("flexibleHeight", -1));
             }});
    }
};
// Built on first use, so a component may be registered during static initialisation, whatever the
// order of the source files.
Registry& Defs() {
    static Registry r;
    return r;
}
// Returns a share in the definition, so the caller can go on using it after the lock is released,
// even if the type is registered anew meanwhile. Null means the type is unknown.
std::shared_ptr<const Def> FindSpec(const std::string& type) {
    auto& r = Defs();
    std::lock_guard l(r.m);
    auto it = r.defs.find(type);
    return it == r.defs.end() ? nullptr : it->second;
}
// Decides when a component is built: the types named here at once, as their object is made, all
// others after the whole tree exists. It goes by name alone, so a built-in type added to the
// registry but not here is built in the late pass.
bool IsInterfaceType(const std::string& t) {
    static const std::set<std::string> kTypes{"Image", "RawImage", "Text", "Button", "CanvasGroup",
                                              "VerticalLayoutGroup", "HorizontalLayoutGroup", "LayoutElement"};
    return kTypes.count(t) != 0;
}

// Reading and checking, in one walk.
struct Reader {
    // Refers to the caller's set, so a reader must not outlive the Parse call that made it.
    const std::set<std::string>& pictures;
    std::string error;
    int objects = 0;
    std::set<std::string> usedPictures;
    // Every object's path with the component types it carries; references checked at the end.
    std::map<std::string, std::set<std::string>> typesAt;
    // A reference may name an object that the walk has not reached yet, so it is noted here with
    // what an error message needs and judged in CheckReferences.
    struct PendingRef {
        std::string from, prop, path, requiredType;
    };
    std::vector<PendingRef> refs;

    // Keeps the first reason and ignores later ones. It returns false so that a check can end with
    // "return condition || Fail(...)", where the message is recorded only if the condition does
    // not hold.
    bool Fail(std::string why) {
        if (error.empty()) error = std::move(why);
        return false;
    }

    bool CheckProp(const ViewPropSpec& def, const json& v, const std::string& where) {
        const std::string at = where + " property '" + def.name + "'";
        switch (def.kind) {
            case Kind::Number:
                if (!v.is_number()) return Fail(at + " is not a number");
                if (!IsNumber(v)) return Fail(at + " is not a finite number within a million");
                return true;
            case Kind::Bool: return v.is_boolean() || Fail(at + " is not true or false");
            case Kind::String:
                if (!v.is_string()) return Fail(at + " is not a string");
                // This limit counts bytes, while the one for Text below counts characters: an
                // accented letter of two UTF-8 bytes takes two of the 256 here but one there.
                if (v.get_ref<const std::string&>().size() > 256) return Fail(at + " is too long");
                return true;
            case Kind::Text:
                if (!v.is_string()) return Fail(at + " is not a string");
                if (engine::Utf8CharacterCount(v.get_ref<const std::string&>()) > ViewTemplate::kMaxTextChars)
                    return Fail(at + " is over " + std::to_string(ViewTemplate::kMaxTextChars) + " characters");
                return true;
            case Kind::Color:
                if (!v.is_array()) return Fail(at + " is not a list of numbers");
                // Looks for numbers out of range first, to give them a message of their own;
                // entries that are not numbers are left to the list check that follows.
                for (auto& x : v)
                    if (x.is_number() && !IsNumber(x)) return Fail(at + " holds a number that is not finite");
                return IsNumberList(v, 3, 4) || Fail(at + " is not 3 or 4 numbers");
            case Kind::Point:
                if (v.is_array())
                    for (auto& x : v)
                        if (x.is_number() && !IsNumber(x)) return Fail(at + " holds a number that is not finite");
                return IsNumberList(v, 2, 2) || Fail(at + " is not 2 numbers");
            case Kind::Alignment:
                return (v.is_string() && Alignments().count(v.get<std::string>())) || Fail(at + " is not an alignment");
            case Kind::Picture: {
                if (!v.is_string()) return Fail(at + " is not a catalog key");
                const auto& key = v.get_ref<const std::string&>();
                if (!pictures.count(key)) return Fail(at + " names '" + key + "', which is not a picture of this view");
                // Collects the keys that the view really uses, which may be fewer than the
                // pictures it was offered.
                usedPictures.insert(key);
                return true;
            }
            case Kind::Reference:
                if (!v.is_string()) return Fail(at + " is not a path");
                refs.push_back({where, def.name, v.get<std::string>(), def.requiredType});
                return true;
        }
        return Fail(at + " has an unknown kind");
    }

    // Refuses unknown keys, so a misspelt property is reported instead of being silently left out.
    // Scale may be one number or a list of 2 or 3; the other properties are pairs.
    bool ReadRect(const json& rect, const std::string& where) {
        if (!rect.is_object()) return Fail(where + " rect is not an object");
        for (auto& [k, v] : rect.items()) {
            if (k == "scale") {
                if (v.is_number()) {
                    if (!IsNumber(v)) return Fail(where + " rect scale is not a finite number");
                    continue;
                }
                if (v.is_array())
                    for (auto& x : v)
                        if (x.is_number() && !IsNumber(x)) return Fail(where + " rect scale is not finite");
                if (!IsNumberList(v, 2, 3)) return Fail(where + " rect scale is not a number or 2 to 3 numbers");
                continue;
            }
            if (k != "anchorMin" && k != "anchorMax" && k != "pivot" && k != "position" && k != "size")
                return Fail(where + " rect has an unknown property '" + k + "'");
            if (v.is_array())
                for (auto& x : v)
                    if (x.is_number() && !IsNumber(x)) return Fail(where + " rect " + k + " is not finite");
            if (!IsNumberList(v, 2, 2)) return Fail(where + " rect " + k + " is not 2 numbers");
        }
        return true;
    }

    // Reads one object and then its children, moving the rect and the component properties out of
    // the document, which is used up by this. The path is empty for the root and leaves out the
    // root's name: a Title inside a child Panel has the path "Panel/Title".
    bool ReadNode(json& j, ViewTemplate::Node& node, const std::string& path, int depth) {
        // Tested before anything else, so the recursion stops one level past the limit however
        // deep the document goes. The root counts as depth 1.
        if (depth > ViewTemplate::kMaxDepth)
            return Fail("objects nest deeper than " + std::to_string(ViewTemplate::kMaxDepth));
        // Counts the object before comparing, so exactly kMaxObjects are accepted.
        if (++objects > ViewTemplate::kMaxObjects)
            return Fail("more than " + std::to_string(ViewTemplate::kMaxObjects) + " objects");
        if (!j.is_object()) return Fail("an object at '" + path + "' is not a JSON object");
        for (auto& [k, v] : j.items()) {
            (void)v;
            if (k != "name" && k != "active" && k != "rect" && k != "components" && k != "children")
                return Fail("object '" + path + "' has an unknown key '" + k + "'");
        }
        // A slash would make the name read as two steps of a path, and an empty name would give a
        // path that no lookup can tell apart. The type test comes first, since get<std::string>
        // throws on other types.
        auto name = j.find("name");
        if (name == j.end() || !name->is_string() || name->get<std::string>().empty() ||
            name->get<std::string>().find('/') != std::string::npos || name->get<std::string>().size() > 128)
            return Fail("an object under '" + path + "' has no usable name");
        node.name = name->get<std::string>();
        const std::string self = path.empty() ? "." : path;
        const std::string where = "object '" + self + "'";
        if (auto a = j.find("active"); a != j.end()) {
            if (!a->is_boolean()) return Fail(where + " active is not true or false");
            node.active = a->get<bool>();
        }
        if (auto r = j.find("rect"); r != j.end()) {
            if (!ReadRect(*r, where)) return false;
            node.rect = std::move(*r);
        }
        // Catches two siblings of the same name, and also a child of the root named ".", whose
        // path would be that of the root itself. Unique paths are what references and subtree
        // builds rely on.
        if (typesAt.count(self)) return Fail("two objects share the path '" + self + "'");
        auto& types = typesAt[self];
        if (auto cs = j.find("components"); cs != j.end()) {
            if (!cs->is_array()) return Fail(where + " components is not a list");
            for (auto& c : *cs) {
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                    return Fail(where + " has a component without a type");
                ViewTemplate::Component comp;
                comp.type = c["type"].get<std::string>();
                // The definition is fixed at parsing: registering the type again later affects
                // only views parsed after that.
                comp.def = FindSpec(comp.type);
                if (!comp.def) return Fail(where + " has an unknown component type '" + comp.type + "'");
                comp.registered = !IsInterfaceType(comp.type);
                // With one component of a type per object, a path and a type together name a
                // single component, which is what a reference asks for.
                if (types.count(comp.type)) return Fail(where + " carries two " + comp.type + " components");
                const std::string cw = where + " " + comp.type;
                for (auto& [k, v] : c.items()) {
                    if (k == "type") continue;
                    const ViewPropSpec* ps = nullptr;
                    for (auto& s : comp.def->props)
                        if (s.name == k) ps = &s;
                    if (!ps) return Fail(cw + " has an unknown property '" + k + "'");
                    if (!CheckProp(*ps, v, cw)) return false;
                }
                // Taken out only after the loop, because erasing a key while iterating would
                // invalidate the iterator. What remains is the checked properties alone.
                c.erase("type");
                comp.props = std::move(c);
                types.insert(comp.type);
                node.components.push_back(std::move(comp));
            }
        }
        if (auto ch = j.find("children"); ch != j.end()) {
            if (!ch->is_array()) return Fail(where + " children is not a list");
            for (auto& c : *ch) {
                ViewTemplate::Node child;
                // The name is looked at ahead of the child's own checks because its path depends
                // on it. A missing name gives an empty string here, and ReadNode then refuses the
                // child.
                const std::string childName = c.is_object() && c.contains("name") && c["name"].is_string()
                                                  ? c["name"].get<std::string>()
                                                  : std::string();
                if (!ReadNode(c, child, path.empty() ? childName : path + "/" + childName, depth + 1)) return false;
                node.children.push_back(std::move(child));
            }
        }
        return true;
    }

    bool CheckReferences() {
        for (auto& r : refs) {
            auto it = typesAt.find(r.path);
            if (it == typesAt.end())
                return Fail(r.from + " property '" + r.prop + "' names '" + r.path + "', which is not in the view");
            // Every built object gets a RectTransform from Builder::Make, although the view does
            // not list it as a component, so asking for one is met by any object. An empty
            // required type accepts any object as well.
            if (!r.requiredType.empty() && r.requiredType != "RectTransform" && !it->second.count(r.requiredType))
                return Fail(r.from + " property '" + r.prop + "' names '" + r.path + "', which has no " + r.requiredType);
        }
        return true;
    }
};

// Sets only the properties that the view gives and leaves the others as the new component has
// them. ReadRect has already checked the lengths and types read here.
void ApplyRect(engine::RectTransform& rt, const json& rect) {
    if (!rect.is_object()) return;
    if (auto v = rect.find("anchorMin"); v != rect.end()) rt.SetAnchorMin(ToPoint(*v));
    if (auto v = rect.find("anchorMax"); v != rect.end()) rt.SetAnchorMax(ToPoint(*v));
    if (auto v = rect.find("pivot"); v != rect.end()) rt.SetPivot(ToPoint(*v));
    if (auto v = rect.find("size"); v != rect.end()) rt.SetSizeDelta(ToPoint(*v));
    if (auto v = rect.find("position"); v != rect.end()) rt.SetAnchoredPosition(ToPoint(*v));
    if (auto v = rect.find("scale"); v != rect.end()) {
        // One number scales all three axes, so 2 gives (2, 2, 2); a pair leaves depth alone, so
        // [2, 3] gives (2, 3, 1).
        if (v->is_number()) {
            float s = v->get<float>();
            rt.SetLocalScale({s, s, s});
        } else {
            rt.SetLocalScale({(*v)[0].get<float>(), (*v)[1].get<float>(), v->size() > 2 ? (*v)[2].get<float>() : 1.f});
        }
    }
}

// Makes the objects of one build and gathers the components that have to wait. The waiting list
// points into the template's nodes, which therefore must stay alive and unmoved until the list has
// been worked through.
struct Builder {
    ViewBuild& build;
    std::vector<std::pair<GameObject*, const ViewTemplate::Component*>> later;

    GameObject* Make(const ViewTemplate::Node& node, GameObject* parent, const std::string& path, bool isRoot) {
        GameObject* go = GameObject::Create(node.name, parent);
        // The root stays off while the tree is put together; BuildSubtree switches it on once the
        // last component is built.
        if (isRoot) go->SetActive(false);
        auto* rt = go->AddComponent<engine::RectTransform>();
        ApplyRect(*rt, node.rect);
        build.objects[path.empty() ? "." : path] = go;
        for (auto& c : node.components) {
            // Registered components may refer to objects anywhere in the tree, and objects further
            // on do not exist yet; a root component naming "Panel/Title" would find nothing now.
            if (c.registered)
                later.emplace_back(go, &c);
            else
                c.def->build(*go, ViewProps(c.props, build));
        }
        // Joins paths by the same rule as ReadNode, so a reference checked at parsing has the same
        // key here.
        for (auto& child : node.children)
            Make(child, go, path.empty() ? child.name : path + "/" + child.name, false);
        // The root's own flag is left to BuildSubtree, which applies it at the very end.
        if (!isRoot && !node.active) go->SetActive(false);
        return go;
    }
};

}  // namespace

// Takes the full path from the template's root, even in a build of a subtree. Objects outside the
// built part are not found and give null.
engine::GameObject* ViewBuild::Find(const std::string& path) const {
    auto it = objects.find(path);
    return it == objects.end() ? nullptr : it->second;
}

engine::TexturePtr ViewBuild::Texture(const std::string& key) const {
    if (!textures) return nullptr;
    auto it = textures->find(key);
    return it == textures->end() ? nullptr : it->second;
}

// As in the readers below, the fallback covers only a property that the view left out. A value of
// the wrong type would throw in get, which is why CheckProp must accept a value before it gets
// here.
float ViewProps::Number(const std::string& name, float fallback) const {
    auto it = values_.find(name);
    return it == values_.end() ? fallback : it->get<float>();
}
bool ViewProps::Bool(const std::string& name, bool fallback) const {
    auto it = values_.find(name);
    return it == values_.end() ? fallback : it->get<bool>();
}
std::string ViewProps::String(const std::string& name, const std::string& fallback) const {
    auto it = values_.find(name);
    return it == values_.end() ? fallback : it->get<std::string>();
}
engine::Color ViewProps::Color(const std::string& name, const engine::Color& fallback) const {
    auto it = values_.find(name);
    if (it == values_.end()) return fallback;
    const json& v = *it;
    // Without a fourth number the colour is opaque: [1, 0, 0] reads as (1, 0, 0, 1).
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() > 3 ? v[3].get<float>() : 1.f};
}
engine::Vector2 ViewProps::Point(const std::string& name, engine::Vector2 fallback) const {
    auto it = values_.find(name);
    return it == values_.end() ? fallback : ToPoint(*it);
}
engine::TextAnchor ViewProps::Alignment(const std::string& name, engine::TextAnchor fallback) const {
    auto it = values_.find(name);
    return it == values_.end() ? fallback : Alignments().at(it->get<std::string>());
}
// Null has three causes: the property is left out, the build was given no textures, or they lack
// this key. Parsing checks the key against the allowed pictures, not against loaded textures.
engine::TexturePtr ViewProps::Picture(const std::string& name) const {
    auto it = values_.find(name);
    return it == values_.end() ? nullptr : build_.Texture(it->get<std::string>());
}
// Null also when the object exists in the view but lies outside the subtree being built, so a
// component must allow for that even though parsing accepted the reference.
engine::GameObject* ViewProps::Reference(const std::string& name) const {
    auto it = values_.find(name);
    return it == values_.end() ? nullptr : build_.Find(it->get<std::string>());
}
// Gives a prefab that builds the named part of the view on demand. Its function holds the view,
// the textures and the path by value, so it still works after this build and its properties are
// gone. A property left out gives an empty prefab.
engine::Prefab ViewProps::Subtree(const std::string& name) const {
    auto it = values_.find(name);
    if (it == values_.end() || !build_.view) return {};
    std::string path = it->get<std::string>();
    auto view = build_.view;
    auto textures = build_.textures;
    return engine::Prefab{path, [view, textures, path](GameObject* parent) { return view->BuildSubtree(path, parent, textures); }};
}

// Adds a type or replaces the one of the same name. It must happen before a view using the type is
// parsed, since an unknown type refuses the whole view.
void ViewTemplate::RegisterComponent(ViewComponentSpec def) {
    auto& r = Defs();
    std::lock_guard l(r.m);
    std::string type = def.type;
    r.defs[type] = std::make_shared<const ViewComponentSpec>(std::move(def));
}

bool ViewTemplate::IsKnownType(const std::string& type) { return FindSpec(type) != nullptr; }

// Returns the finished template, or null with the reason in error if the caller passed one; on
// success error is left untouched.
std::shared_ptr<const ViewTemplate> ViewTemplate::Parse(std::string_view text, const std::set<std::string>& pictures,
                                                        std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<const ViewTemplate> {
        if (error) *error = "view refused: " + why;
        return nullptr;
    };
    json doc;
    std::string why;
    if (!engine::Json::TryParseFormat(text, kFormat, doc, &why)) return fail(why);
    for (auto& [k, v] : doc.items()) {
        (void)v;
        if (k != "format" && k != "root") return fail("unknown key '" + k + "'");
    }
    auto root = doc.find("root");
    if (root == doc.end()) return fail("no root object");
    // The initialisers follow the order of the members: pictures, error, object count, used
    // pictures, types by path, references.
    Reader reader{pictures, {}, 0, {}, {}, {}};
    auto t = std::make_shared<ViewTemplate>();
    // References are checked only when the whole tree has been read, because until then the table
    // of paths is incomplete.
    if (!reader.ReadNode(*root, t->root_, "", 1) || !reader.CheckReferences()) return fail(reader.error);
    t->objectCount_ = reader.objects;
    t->usedPictures_ = std::move(reader.usedPictures);
    return t;
}

engine::GameObject* ViewTemplate::Build(engine::GameObject* parent, ViewTextures textures) const {
    return BuildSubtree(".", parent, std::move(textures));
}

// Follows the path one name at a time: "Panel/Title" first looks for Panel among the root's
// children, then for Title among Panel's. Returns null if a step finds no child; "." stands for
// the whole view.
engine::GameObject* ViewTemplate::BuildSubtree(const std::string& path, engine::GameObject* parent,
                                               ViewTextures textures) const {
    const Node* node = &root_;
    if (path != ".") {
        size_t start = 0;
        // Allowing start to equal the length makes a trailing slash count as one more, empty name:
        // "Panel/" looks for a child without a name, finds none and gives null.
        while (node && start <= path.size()) {
            size_t end = path.find('/', start);
            std::string name = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
            const Node* next = nullptr;
            for (auto& c : node->children)
                if (c.name == name) next = &c;
            node = next;
            if (end == std::string::npos) break;
            start = end + 1;
        }
        if (!node) return nullptr;
    }
    ViewBuild build;
    build.textures = std::move(textures);
    // Needs the template to be owned by a shared pointer, as Parse makes it. Prefabs taken from
    // this build share that ownership and so keep the view alive.
    build.view = shared_from_this();
    Builder b{build, {}};
    // Passes the full path of the starting object, so that the keys in the build match the
    // references, which are written from the view's root.
    GameObject* root = b.Make(*node, parent, path == "." ? "" : path, true);
    // Objects were queued parent before child, so going backwards builds the children's components
    // first: a queue of root, Panel, Title runs as Title, Panel, root. A parent's component can
    // thus find the registered components of its children. Within one object the last listed is
    // built first.
    for (auto it = b.later.rbegin(); it != b.later.rend(); ++it) it->second->def->build(*it->first, ViewProps(it->second->props, build));
    if (node->active) root->SetActive(true);
    return root;
}

}  // namespace services
