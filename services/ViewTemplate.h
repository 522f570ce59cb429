#pragma once
// ViewTemplate: a downloadable view ("offer-view/1") read as data only, checked, and built into
// a tree of interface objects as often as needed.
//
// A template is a tree of named objects; each object has a rectangle, an activity flag and a list
// of components whose types come from a fixed list: the interface types below, plus the types the
// game registers (RegisterComponent: the offer views).  Properties are numbers, flags, strings,
// colours, points, picture keys (catalog keys of the template's picture dependencies) and
// references to other objects of the same template given as paths ("IMG_Panel/BUT_Close"; "."
// is the root).  There are no scripts, method names, animation events or file paths.
//
//   {"format": "offer-view/1",
//    "root": {"name": "Popup", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1]},
//             "components": [{"type": "CanvasGroup"}, {"type": "Image", "color": [0, 0, 0, 0.6]}],
//             "children": [{"name": "TEXT_Title", "rect": {"size": [500, 80]},
//                           "components": [{"type": "Text", "text": "Play now", "fontSize": 48}]}]}}
//
// The whole template is refused, with the reason, for: malformed JSON, another format, an
// unknown component type or property, a property of the wrong kind, a number that is not finite,
// a reference to a path that is not in the template (or whose object lacks the component the
// property asks for), a picture key that is not one of the template's pictures, more than
// kMaxObjects objects, nesting deeper than kMaxDepth, a text longer than kMaxTextChars, or an
// object name that is empty or holds '/'.
//
// Interface types: "Image" (color, sprite: a look by name, raycastTarget, preserveAspect),
// "RawImage" (color, picture), "Text" (text, color, fontSize, alignment, bold), "Button"
// (interactable), "CanvasGroup" (alpha, interactable, blocksRaycasts), "VerticalLayoutGroup"
// and "HorizontalLayoutGroup" (spacing, padding [left, right, top, bottom], childAlignment,
// childControlWidth/Height, childForceExpandWidth/Height), "LayoutElement" (preferredWidth,
// preferredHeight, minWidth, minHeight, flexibleWidth, flexibleHeight).
//
// Rect properties (all optional): anchorMin, anchorMax, pivot, position, size (points), scale
// (a number or a point).  Alignments are the names "UpperLeft" .. "LowerRight".
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/ui/Font.h"
#include "engine/ui/Texture.h"

namespace services {

// One copy being built: its objects by path and the pictures by key.
class ViewTemplate;
using ViewTextures = std::shared_ptr<const std::map<std::string, engine::TexturePtr>>;
class ViewBuild {
public:
    engine::GameObject* Find(const std::string& path) const;
    engine::TexturePtr Texture(const std::string& key) const;
    std::map<std::string, engine::GameObject*> objects;
    ViewTextures textures;
    std::shared_ptr<const ViewTemplate> view;
};

// What one property of a component type holds.
enum class ViewPropKind { Number, Bool, String, Text, Color, Point, Alignment, Picture, Reference };

struct ViewPropSpec {
    std::string name;
    ViewPropKind kind = ViewPropKind::Number;
    // For a reference: a component type the target object must carry ("" for any object).
    std::string requiredType;
};

// The properties of one component as the template gives them (already checked).
class ViewProps {
public:
    ViewProps(const nlohmann::json& values, const ViewBuild& build) : values_(values), build_(build) {}
    bool Has(const std::string& name) const { return values_.contains(name); }
    float Number(const std::string& name, float fallback) const;
    bool Bool(const std::string& name, bool fallback) const;
    std::string String(const std::string& name, const std::string& fallback = {}) const;
    engine::Color Color(const std::string& name, const engine::Color& fallback) const;
    engine::Vector2 Point(const std::string& name, engine::Vector2 fallback) const;
    engine::TextAnchor Alignment(const std::string& name, engine::TextAnchor fallback) const;
    engine::TexturePtr Picture(const std::string& name) const;
    // The object a reference names in the copy being built, or null when the property is absent.
    engine::GameObject* Reference(const std::string& name) const;
    // A template that makes fresh copies of the referenced object's subtree (for rows cloned at
    // run time); empty when the property is absent.
    engine::Prefab Subtree(const std::string& name) const;

private:
    const nlohmann::json& values_;
    const ViewBuild& build_;
};

struct ViewComponentSpec {
    std::string type;
    std::vector<ViewPropSpec> props;
    // Adds the component to `go` and applies the properties.  Registered types run after every
    // object and interface component of the copy exists, children before parents, so references
    // can be followed (also to the registered components of objects below).
    std::function<void(engine::GameObject& go, const ViewProps& props)> build;
};

class ViewTemplate : public std::enable_shared_from_this<ViewTemplate> {
public:
    static constexpr const char* kFormat = "offer-view/1";
    static constexpr int kMaxObjects = 256;
    static constexpr int kMaxDepth = 16;
    static constexpr size_t kMaxTextChars = 1000;

    // Adds (or replaces) a component type the game's templates may use.
    static void RegisterComponent(ViewComponentSpec def);
    static bool IsKnownType(const std::string& type);

    // Reads and checks a template.  `pictures` are the catalog keys a picture property may name.
    static std::shared_ptr<const ViewTemplate> Parse(std::string_view json, const std::set<std::string>& pictures,
                                                     std::string* error = nullptr);

    // A copy of the tree under `parent` (its root active as the template says; it is built
    // inactive and switched on at the end, so components wake with every property set).
    // `textures` holds the decoded pictures by catalog key.
    engine::GameObject* Build(engine::GameObject* parent, ViewTextures textures) const;
    // The same for the subtree at `path` (paths inside it keep their full form); null when absent.
    engine::GameObject* BuildSubtree(const std::string& path, engine::GameObject* parent, ViewTextures textures) const;

    const std::string& rootName() const { return root_.name; }
    int objectCount() const { return objectCount_; }
    const std::set<std::string>& pictureKeys() const { return usedPictures_; }

    struct Component {
        std::string type;
        nlohmann::json props;
        std::shared_ptr<const ViewComponentSpec> def;
        bool registered = false;
    };
    struct Node {
        std::string name;
        bool active = true;
        nlohmann::json rect;
        std::vector<Component> components;
        std::vector<Node> children;
    };

private:
    Node root_;
    int objectCount_ = 0;
    std::set<std::string> usedPictures_;
};

}  // namespace services
