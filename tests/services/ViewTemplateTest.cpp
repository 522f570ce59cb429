// Offer views as data: what a template may hold, what refuses it, and what a copy is made of.
#include "services/ViewTemplate.h"

#include <gtest/gtest.h>

#include "engine/ui/UI.h"
#include "support/EngineFixture.h"

using services::ViewTemplate;
using nlohmann::json;

namespace {
// A game type with references, the way the offer views register theirs.
struct Linked : engine::Component {
    engine::GameObject* target = nullptr;
    engine::Button* button = nullptr;
};
void RegisterLinked() {
    // Makes "TestLinked" known to the parser: its two properties are references, written as object
    // paths, and "Button" demands that the object named by the second one carries that component.
    // The function at the end runs for each copy built and receives the references as objects of
    // that copy.
    ViewTemplate::RegisterComponent({"TestLinked",
                                     {{"target", services::ViewPropKind::Reference, ""},
                                      {"button", services::ViewPropKind::Reference, "Button"}},
                                     [](engine::GameObject& go, const services::ViewProps& p) {
                                         auto* l = go.AddComponent<Linked>();
                                         l->target = p.Reference("target");
                                         if (auto* b = p.Reference("button")) l->button = b->GetComponent<engine::Button>();
                                     }});
}

json Object(const std::string& name, json components = json::array(), json children = json::array()) {
    return {{"name", name}, {"components", components}, {"children", children}};
}
json View(json root) { return {{"format", "offer-view/1"}, {"root", root}}; }

// Five objects, whose order the tests rely on: root component 0 is the CanvasGroup and 1 the
// TestLinked, and under Panel the children 0, 1 and 2 are BUT_Go, TEXT_Title and RAW_Banner. The
// refusal cases edit by these positions, so new parts belong at the end of a list.
json Valid() {
    return View(Object("Popup", {{{"type", "CanvasGroup"}, {"alpha", 1}}, {{"type", "TestLinked"}, {"target", "Panel"}, {"button", "Panel/BUT_Go"}}},
                       {Object("Panel", {{{"type", "Image"}, {"color", {1, 1, 1, 1}}, {"sprite", "panel"}}},
                               {Object("BUT_Go", {{{"type", "Image"}}, {{"type", "Button"}}}),
                                Object("TEXT_Title", {{{"type", "Text"}, {"text", "Play now"}, {"alignment", "MiddleCenter"}}}),
                                Object("RAW_Banner", {{{"type", "RawImage"}, {"picture", "demo.banner"}}})})}));
}

// A chain of `depth` objects, or a root with `count - 1` children.
json Chain(int depth) {
    json node = Object("N" + std::to_string(depth));
    // Builds from the bottom up: for depth 3 it starts with N3, wraps it in N2 and that in N1, the
    // root.
    for (int i = depth - 1; i >= 1; --i) node = Object("N" + std::to_string(i), json::array(), {node});
    return View(node);
}
json Wide(int count) {
    json children = json::array();
    // Starts at 1 because the root counts as an object too: Wide(3) gives Root, C1 and C2.
    for (int i = 1; i < count; ++i) children.push_back(Object("C" + std::to_string(i)));
    return View(Object("Root", json::array(), children));
}
}  // namespace

class ViewTemplateTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterLinked();
    }
    // The picture keys a template may use. Parse refuses any other, and the template reports the
    // ones it uses through pictureKeys.
    std::set<std::string> pictures{"demo.banner"};
};

TEST_F(ViewTemplateTest, BuildsACopyWithReferencesIntoTheCopy) {
    std::string why;
    auto t = ViewTemplate::Parse(Valid().dump(), pictures, &why);
    ASSERT_TRUE(t) << why;
    EXPECT_EQ(t->objectCount(), 5);
    EXPECT_EQ(t->pictureKeys(), pictures);
    auto textures = std::make_shared<const std::map<std::string, engine::TexturePtr>>(std::map<std::string, engine::TexturePtr>{
        {"demo.banner", engine::Texture2D::FromPixels(engine::PixelBuffer(2, 2, 0xffffffffu))}});
    auto* parent = engine::GameObject::Create("Parent");
    auto* a = t->Build(parent, textures);
    // A second copy from the same template shows that references are resolved anew in each build:
    // both targets are called Panel, yet they are different objects, so changing one popup leaves
    // the other alone.
    auto* b = t->Build(parent, textures);
    ASSERT_NE(a, b);
    EXPECT_EQ(a->parent(), parent);
    EXPECT_TRUE(a->activeSelf());
    auto* link = a->GetComponent<Linked>();
    ASSERT_TRUE(link);
    EXPECT_EQ(link->target, a->Find("Panel"));
    EXPECT_EQ(link->button, a->Find("Panel/BUT_Go")->GetComponent<engine::Button>());
    EXPECT_NE(b->GetComponent<Linked>()->target, link->target);
    EXPECT_EQ(a->Find("Panel/TEXT_Title")->GetComponent<engine::Text>()->text(), "Play now");
    EXPECT_TRUE(a->Find("Panel/RAW_Banner")->GetComponent<engine::RawImage>()->texture());
    EXPECT_EQ(a->Find("Panel")->GetComponent<engine::Image>()->sprite(), "panel");
}

TEST_F(ViewTemplateTest, RefusesWhatIsNotPlainData) {
    // Each call starts from a fresh Valid(), so a case holds one fault only and edits do not add
    // up.
    auto with = [](auto edit) {
        json j = Valid();
        edit(j);
        return j.dump();
    };
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    };
    // The two CanvasGroup numbers are written as raw text and fail at different steps: 1e999
    // overflows a double while the JSON is read, whereas 1e39 fits a double but exceeds the
    // largest float, about 3.4e38. The size cases go one past each limit: 17 levels, 257 objects
    // and 1001 characters.
    const std::vector<Case> cases{
        {"malformed", "{\"format\": ", ""},
        {"another format", with([](json& j) { j["format"] = "offer-view/2"; }), "format"},
        {"unknown component", with([](json& j) { j["root"]["components"].push_back({{"type", "Script"}, {"code", "x()"}}); }),
         "unknown component type 'Script'"},
        {"unknown property", with([](json& j) { j["root"]["components"][0]["onOpen"] = "Method"; }), "unknown property 'onOpen'"},
        {"missing reference", with([](json& j) { j["root"]["components"][1]["target"] = "Panel/Nope"; }), "not in the view"},
        {"reference without the asked component",
         with([](json& j) { j["root"]["components"][1]["button"] = "Panel/TEXT_Title"; }), "has no Button"},
        {"overflowing number", R"({"format":"offer-view/1","root":{"name":"R","components":[{"type":"CanvasGroup","alpha":1e999}]}})",
         "overflow"},
        {"number beyond float", R"({"format":"offer-view/1","root":{"name":"R","components":[{"type":"CanvasGroup","alpha":1e39}]}})",
         "not a finite number"},
        {"huge rect", R"({"format":"offer-view/1","root":{"name":"R","rect":{"size":[1e300,1]}}})", "not finite"},
        {"too deep", Chain(ViewTemplate::kMaxDepth + 1).dump(), "deeper than 16"},
        {"too many objects", Wide(ViewTemplate::kMaxObjects + 1).dump(), "more than 256 objects"},
        {"long text", with([](json& j) {
             j["root"]["children"][0]["children"][1]["components"][0]["text"] = std::string(1001, 'a');
         }),
         "over 1000 characters"},
        {"unknown picture", with([](json& j) {
             j["root"]["children"][0]["children"][2]["components"][0]["picture"] = "other.key";
         }),
         "not a picture of this view"},
        {"path-like picture", with([](json& j) {
             j["root"]["children"][0]["children"][2]["components"][0]["picture"] = "../demo.banner";
         }),
         "not a picture of this view"},
        {"name with a slash", with([](json& j) { j["root"]["children"][0]["name"] = "a/b"; }), "no usable name"},
        {"wrong kind", with([](json& j) { j["root"]["components"][0]["alpha"] = "1"; }), "not a number"},
        {"unknown key", with([](json& j) { j["root"]["script"] = "x"; }), "unknown key 'script'"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(ViewTemplate::Parse(c.text, pictures, &why)) << c.what;
        // The reason must name the fault, so a template refused for another cause fails the case.
        // The malformed text has an empty reason, which find matches anywhere, so there only the
        // refusal counts.
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    }
    std::string why;
    // Templates exactly at the limits of 16 levels, 256 objects and 1000 characters still pass.
    // Together with the refusals one step above, this pins each limit from both sides.
    EXPECT_TRUE(ViewTemplate::Parse(Chain(ViewTemplate::kMaxDepth).dump(), pictures, &why)) << why;
    EXPECT_TRUE(ViewTemplate::Parse(Wide(ViewTemplate::kMaxObjects).dump(), pictures, &why)) << why;
    EXPECT_TRUE(ViewTemplate::Parse(with([](json& j) {
        j["root"]["children"][0]["children"][1]["components"][0]["text"] = std::string(1000, 'a');
    }), pictures, &why)) << why;
}
