#pragma once

#include "engine/core/Asset.h"
#include "engine/math/Color.h"

#include <map>
#include <memory>
#include <string>

namespace eng {

struct AssetSource;

/// How a material shades what it draws.
enum class ShaderKind {
    Sprite,   ///< texture x colour, alpha blended (the default)
    Gradient, ///< texture x a vertical blend from "_ColorA" (bottom) to "_ColorB" (top), x colour
    Additive  ///< texture x colour, added to what is below (glows, sparks)
};

/// Named colours and floats, looked up by a material. Used as a material's own values and as the
/// per-renderer block that lets renderers share one material with colours of their own.
class MaterialPropertyBlock {
public:
    void SetColor(const std::string& name, Color value) { colors[name] = value; }
    void SetFloat(const std::string& name, float value) { floats[name] = value; }
    bool HasColor(const std::string& name) const { return colors.count(name) != 0; }
    bool HasFloat(const std::string& name) const { return floats.count(name) != 0; }
    /// The colour, or `fallback` when it is not set.
    Color GetColor(const std::string& name, Color fallback = Color::White()) const;
    float GetFloat(const std::string& name, float fallback = 0.0f) const;
    void Clear() {
        colors.clear();
        floats.clear();
    }
    bool isEmpty() const { return colors.empty() && floats.empty(); }

private:
    std::map<std::string, Color> colors;
    std::map<std::string, float> floats;
};

/// A shader choice with default property values. Kind "material": the catalogue entry itself describes it,
/// {"kind": "material", "shader": "gradient", "colors": {"_ColorA": "#..", "_ColorB": "#.."},
/// "floats": {...}}, or its "file" holds the same object. Renderers share materials; per-renderer values go
/// in a MaterialPropertyBlock.
class Material : public Asset {
public:
    explicit Material(ShaderKind shader = ShaderKind::Sprite) : shader(shader) {}

    ShaderKind shader;
    /// Colour of the gradient's bottom edge.
    static constexpr const char* kGradientBottom = "_ColorA";
    /// Colour of the gradient's top edge.
    static constexpr const char* kGradientTop = "_ColorB";
    /// Tint multiplied into everything the material draws.
    static constexpr const char* kTint = "_Color";

    MaterialPropertyBlock properties;
    void SetColor(const std::string& name, Color value) { properties.SetColor(name, value); }
    Color GetColor(const std::string& name, Color fallback = Color::White()) const {
        return properties.GetColor(name, fallback);
    }
    void SetFloat(const std::string& name, float value) { properties.SetFloat(name, value); }
    float GetFloat(const std::string& name, float fallback = 0.0f) const {
        return properties.GetFloat(name, fallback);
    }

    static AssetPtr Load(const AssetSource& source, std::string& error);
};

using MaterialPtr = std::shared_ptr<Material>;

} // namespace eng
