#pragma once

#include "engine/assets/Assets.h"

#include <nlohmann/json.hpp>

#include <string>

namespace eng {

/// Kind "json": a content file parsed as JSON, keys in the order they are written.
class JsonAsset : public Asset {
public:
    Json data;

    static AssetPtr Load(const AssetSource& source, std::string& error);
};

} // namespace eng
