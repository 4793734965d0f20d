#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

namespace eng {

using Json = nlohmann::ordered_json;

/// What a kind's loader is given for one address.
struct AssetSource {
    /// The main address ("SpriteUI", never "SpriteUI[name]").
    std::string address;
    std::string kind;
    /// The entry's "file" inside the content folder (a full path), or empty when the entry names none.
    std::filesystem::path file;
    /// The catalogue entry as written: {"kind": ..., "file": ..., options...}.
    Json entry;
};

} // namespace eng
