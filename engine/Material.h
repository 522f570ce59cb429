#pragma once
// Materials: a shader name and its properties (floats, colours, vectors) set by shader property
// name or by the id of that name.  Headless nothing is drawn with them; the values are kept, and
// every write is counted, so tests read what was set.  A private copy is made with the copy
// constructor (`std::make_shared<Material>(*shared)`).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Math.h"

namespace engine {

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_ = 0, float w_ = 0) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr bool operator==(const Vector4&) const = default;
};

// Whether an object is kept out of saved data (a runtime copy is marked DontSave).
enum class HideFlags : uint32_t { None = 0, DontSave = 52, HideAndDontSave = 61 };

class Shader {
public:
    // A stable id per property name, the same for every material.
    static int PropertyToID(std::string_view name);
    // The name behind an id ("" when unknown).
    static std::string PropertyName(int id);
};

class Material {
public:
    explicit Material(std::string shaderName = "UI/Default", std::string name = {});
    Material(const Material& other) = default;
    Material& operator=(const Material& other) = default;

    std::string name;
    std::string shaderName;
    HideFlags hideFlags = HideFlags::None;

    void SetFloat(std::string_view property, float value) { SetFloat(Shader::PropertyToID(property), value); }
    void SetFloat(int id, float value);
    // 0 when never set.
    float GetFloat(std::string_view property) const { return GetFloat(Shader::PropertyToID(property)); }
    float GetFloat(int id) const;

    void SetColor(std::string_view property, Color value) { SetColor(Shader::PropertyToID(property), value); }
    void SetColor(int id, Color value);
    // Opaque white when never set.
    Color GetColor(std::string_view property) const { return GetColor(Shader::PropertyToID(property)); }
    Color GetColor(int id) const;

    void SetVector(std::string_view property, Vector4 value) { SetVector(Shader::PropertyToID(property), value); }
    void SetVector(int id, Vector4 value);
    Vector4 GetVector(std::string_view property) const { return GetVector(Shader::PropertyToID(property)); }
    Vector4 GetVector(int id) const;

    // Whether any value has been set under the property.
    bool HasProperty(std::string_view property) const { return HasProperty(Shader::PropertyToID(property)); }
    bool HasProperty(int id) const;

    // Writes of the property so far (a copy starts with the counts of its original).
    int WriteCount(std::string_view property) const;

private:
    std::map<int, float> floats_;
    std::map<int, Color> colors_;
    std::map<int, Vector4> vectors_;
    std::map<int, int> writes_;
};

using MaterialPtr = std::shared_ptr<Material>;

// The shaders the software renderer knows how to draw on an image; any other draws the image as
// it would look without a material.
//   RainbowPolarEdge  rainbow bands turning around "_PolarCenter" (uv), "_AngularRepeat" bands a
//                     turn, "_RotateSpeed" turns a second, strongest at the image's edge
//                     ("_EdgeOnly" 0..1 fades the inside), "_Brightness", "_BandContrast", all
//                     scaled by "_RainbowOpacity" and never below "_MinAlpha".
//   Dissolve          the image with the parts whose noise lies below "_DissolveThreshold" cut
//                     away and a "_LineWidth" band of "_DissolveColor" along the cut.
namespace Shaders {
constexpr const char* RainbowPolarEdge = "UI/RainbowPolarEdge";
constexpr const char* Dissolve = "UI/Dissolve";
}  // namespace Shaders

}  // namespace engine
