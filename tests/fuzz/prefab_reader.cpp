// Fuzzes the prefab reader: whatever a prefab file holds, compiling it, the trial build that checks it and
// later builds must not crash; a file refused as a whole says so in one line that starts with its name.
#include "content_common.h"

#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    fuzzing::QuietContent();
    std::string_view text(reinterpret_cast<const char*>(bytes), size);
    std::string error;
    auto prefab = eng::Prefab::FromText(text, "fuzz.json", error, "Fuzz");
    if (!prefab) {
        if (error.rfind("fuzz.json: ", 0) != 0 || error.find('\n') != std::string::npos)
            std::abort();
        return 0;
    }
    // Built twice: the second build skips what the first found bad.
    auto first = prefab->BuildDetached();
    auto second = prefab->BuildDetached();
    if (!first || !second)
        std::abort();
    return 0;
}
