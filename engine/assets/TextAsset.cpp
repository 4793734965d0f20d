/*
 * Reads a file's bytes unchanged into a string, for TextAsset itself and for other loaders that
 * parse the text.
 */
#include "engine/assets/TextAsset.h"

#include "engine/assets/AssetSource.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace eng {

bool ReadWholeFile(const std::filesystem::path& file, std::string& out, std::string& error) {
    std::error_code ec;
    // Checked before opening because some platforms can open a folder as a stream; the message
    // tells a folder from a missing path.
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = std::filesystem::exists(file, ec) ? "\"" + file.string() + "\" is not a file"
                                                  : "no file \"" + file.string() + "\"";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open \"" + file.string() + "\": " + std::strerror(errno);
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    // An empty file does not set bad(), so it succeeds with an empty string. `out` is assigned
    // only after this test and keeps its value on failure.
    if (in.bad()) {
        error = "cannot read \"" + file.string() + "\"";
        return false;
    }
    out = std::move(buffer).str();
    return true;
}

AssetPtr TextAsset::Load(const AssetSource& source, std::string& error) {
    if (source.file.empty())
        return error = "the entry names no \"file\"", nullptr;
    auto asset = std::make_shared<TextAsset>();
    if (!ReadWholeFile(source.file, asset->text, error))
        return nullptr;
    return asset;
}

} // namespace eng
