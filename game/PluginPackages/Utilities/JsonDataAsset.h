#pragma once

#include "engine/assets/AssetSource.h"
#include "engine/assets/Assets.h"
#include "engine/assets/JsonAsset.h"

#include <memory>
#include <string>

/// Registers a data asset kept as a JSON file: T names its kind (T::kKind) and builds itself from the
/// parsed document with T::FromJson(document, file name), logging what it leaves out.
///     const bool registered = RegisterJsonDataAsset<NotificationConfig>();
template <class T> bool RegisterJsonDataAsset() {
    eng::Assets::RegisterKind(T::kKind, [](const eng::AssetSource& source, std::string& error) -> eng::AssetPtr {
        auto json = std::dynamic_pointer_cast<eng::JsonAsset>(eng::JsonAsset::Load(source, error));
        if (!json)
            return nullptr;
        return T::FromJson(json->data, source.file.filename().string());
    });
    return true;
}
