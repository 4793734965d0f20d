// Fuzzes the scripted-input reader (--input files): whatever the text holds, parsing must not crash, the
// events come out in frame order, and taking them frame by frame hands out each one exactly once.
#include "engine/core/Log.h"
#include "engine/input/InputScript.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    static const bool quiet = [] {
        eng::Log::SetConsoleEnabled(false);
        return true;
    }();
    (void)quiet;
    eng::InputScript script;
    script.Parse(std::string_view(reinterpret_cast<const char*>(bytes), size), "fuzz.input");
    const auto& all = script.allEvents();
    for (std::size_t i = 1; i < all.size(); ++i)
        if (all[i].frame < all[i - 1].frame)
            std::abort();
    const std::size_t total = all.size();
    std::size_t taken = 0;
    long long previous = -1;
    // Walk the frames that have events, not every frame up to the last.
    while (!script.finished()) {
        long long frame = script.allEvents()[taken].frame;
        if (frame < previous)
            std::abort();
        taken += script.TakeDue(frame).size();
        previous = frame;
    }
    if (taken != total)
        std::abort();
    return 0;
}
