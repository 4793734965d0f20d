// Shared set-up of the fuzz targets that read content files: quiet logging, and an asset resolver that
// serves one small nested prefab so nesting paths are reached too.
#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/Prefab.h"

#include <memory>
#include <string>

namespace fuzzing {

inline void QuietContent() {
    static const bool done = [] {
        eng::Log::SetConsoleEnabled(false);
        eng::SetAssetResolver([](const std::string& address, std::string& error) -> eng::AssetPtr {
            static std::shared_ptr<eng::Prefab> leaf = [] {
                std::string why;
                return eng::Prefab::FromText(
                    R"({"name": "Leaf", "children": [{"name": "Puff", "components": [{"type": "SpriteRenderer"}]}]})",
                    "Leaf.json", why, "Leaf");
            }();
            if (address == "Leaf")
                return leaf;
            error = "no such address";
            return nullptr;
        });
        return true;
    }();
    (void)done;
}

} // namespace fuzzing
