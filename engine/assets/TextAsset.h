#pragma once

#include "engine/assets/Assets.h"

#include <filesystem>
#include <string>

namespace eng {

/// Kind "text": a content file's bytes as they are, for data that its owner parses itself.
class TextAsset : public Asset {
public:
    std::string text;

    static AssetPtr Load(const AssetSource& source, std::string& error);
};

/// Reads a whole file. Returns false and says why in `error` when it cannot be read.
bool ReadWholeFile(const std::filesystem::path& file, std::string& out, std::string& error);

} // namespace eng
