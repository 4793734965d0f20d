// Fuzzes the scene reader: whatever a scene file holds, compiling it and the trial build of all its roots
// must not crash; a file refused as a whole says so in one line that starts with its name.
#include "content_common.h"

#include "engine/core/SceneAsset.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    fuzzing::QuietContent();
    std::string_view text(reinterpret_cast<const char*>(bytes), size);
    std::string error;
    auto scene = eng::SceneAsset::FromText(text, "fuzz.json", error);
    if (!scene && (error.rfind("fuzz.json: ", 0) != 0 || error.find('\n') != std::string::npos))
        std::abort();
    return 0;
}
