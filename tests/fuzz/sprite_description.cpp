// Fuzzes the sprite-description reader: whatever a sprite sheet's description holds, reading it and drawing
// its sprites must not crash, and reading its text (as the loader does) gives the sheet of its parsed
// document. Descriptions asking for sprites larger than 256 pixels are passed over, only
// so that each run stays quick (the reader caps sizes at 2048 itself).
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteSheet.h"
#include "engine/render/Texture.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool AsksForLargeSprites(const eng::Json& j) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "size" && it->is_array())
                for (auto& v : *it)
                    if (v.is_number() && !(v.get<double>() <= 256.0))
                        return true;
            if (AsksForLargeSprites(*it))
                return true;
        }
    } else if (j.is_array()) {
        for (auto& e : j)
            if (AsksForLargeSprites(e))
                return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    static const bool quiet = [] {
        eng::Log::SetConsoleEnabled(false);
        return true;
    }();
    (void)quiet;
    std::string_view text(reinterpret_cast<const char*>(bytes), size);
    eng::Json doc;
    std::string error;
    if (!eng::ParseContentJson(text, doc, error)) {
        if (error.empty() || error.find('\n') != std::string::npos)
            std::abort();
        std::string textError;
        if (eng::SpriteSheet::FromText(std::string(text), "fuzz.json", textError) ||
            textError != "fuzz.json: " + error)
            std::abort();
        return 0;
    }
    if (AsksForLargeSprites(doc))
        return 0;
    auto sheet = eng::SpriteSheet::FromJson(doc, "fuzz.json", error);
    std::string textError;
    auto fromText = eng::SpriteSheet::FromText(std::string(text), "fuzz.json", textError);
    if (!sheet) {
        if (error.empty() || fromText || textError != error)
            std::abort();
        return 0;
    }
    // The sprites are drawn when the sheet's texture is first read.
    if (sheet->texture &&
        sheet->texture->pixels().size() != static_cast<std::size_t>(sheet->texture->width()) *
                                               static_cast<std::size_t>(sheet->texture->height()))
        std::abort();
    if (!fromText || fromText->names != sheet->names ||
        fromText->texture->pixels() != sheet->texture->pixels())
        std::abort();
    return 0;
}
