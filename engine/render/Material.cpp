/*
 * Builds a Material from a JSON description and answers lookups of named colours and floats. At
 * static initialisation Load is registered for the kind "material"; it reads the catalogue entry
 * or the file it names, then checks the shader, the colours and the floats in that order. The
 * first problem sets the error and returns null, so a half-filled material never gets out.
 */
#include "engine/render/Material.h"

#include "engine/assets/AssetSource.h"
#include "engine/assets/Assets.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace eng {

namespace {

const bool registered = [] {
    Assets::RegisterKind("material", &Material::Load);
    return true;
}();

} // namespace

Color MaterialPropertyBlock::GetColor(const std::string& name, Color fallback) const {
    auto it = colors.find(name);
    return it == colors.end() ? fallback : it->second;
}

float MaterialPropertyBlock::GetFloat(const std::string& name, float fallback) const {
    auto it = floats.find(name);
    return it == floats.end() ? fallback : it->second;
}

AssetPtr Material::Load(const AssetSource& source, std::string& error) {
    Json desc = source.entry;
    // A named file replaces the entry as a whole; values in the two are not merged.
    if (!source.file.empty()) {
        std::ifstream in(source.file, std::ios::binary);
        if (!in)
            return error = "cannot open " + source.file.string(), nullptr;
        std::stringstream text;
        text << in.rdbuf();
        // Parsing with exceptions turned off gives a discarded value for malformed text, which the
        // next test turns into an error.
        desc = Json::parse(text.str(), nullptr, false);
        if (desc.is_discarded() || !desc.is_object())
            return error = source.file.string() + " is not a JSON object", nullptr;
    }
    auto material = std::make_shared<Material>();
    std::string shader = desc.value("shader", std::string("sprite"));
    if (shader == "sprite")
        material->shader = ShaderKind::Sprite;
    else if (shader == "gradient")
        material->shader = ShaderKind::Gradient;
    else if (shader == "additive")
        material->shader = ShaderKind::Additive;
    else
        return error = "unknown shader \"" + shader + "\" (sprite, gradient, additive)", nullptr;
    // A missing block is fine: lookups then give the caller's fallback.
    if (auto it = desc.find("colors"); it != desc.end()) {
        if (!it->is_object())
            return error = "\"colors\" must be an object of name: \"#RRGGBB[AA]\"", nullptr;
        for (auto c = it->begin(); c != it->end(); ++c) {
            Color value;
            if (!c->is_string() || !Color::FromHex(c->get<std::string>().c_str(), value))
                return error = "colors." + c.key() + ": expected \"#RRGGBB[AA]\"", nullptr;
            material->SetColor(c.key(), value);
        }
    }
    if (auto it = desc.find("floats"); it != desc.end()) {
        if (!it->is_object())
            return error = "\"floats\" must be an object of name: number", nullptr;
        for (auto f = it->begin(); f != it->end(); ++f) {
            // The test is made after narrowing to float: 1e39 is a valid JSON number, but it is
            // too large for a float and is refused.
            if (!f->is_number() || !std::isfinite(f->get<float>()))
                return error = "floats." + f.key() + ": expected a number", nullptr;
            material->SetFloat(f.key(), f->get<float>());
        }
    }
    return material;
}

} // namespace eng
