// Fuzzes the table loader: five sheets separated by NUL bytes (Balls, Protectors, Stages, Levels,
// Resources). Whatever they hold, baking must not crash, every row that bakes must have an id, and
// every reference must point at a row of the right sheet.
#include "engine/core/Log.h"
#include "game/PluginPackages/TabulaImpl/SheetImporter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    static const bool quiet = [] {
        eng::Log::SetConsoleEnabled(false);
        return true;
    }();
    (void)quiet;

    const std::string_view input(reinterpret_cast<const char*>(bytes), size);
    TabulaImpl::SheetTexts sheets;
    std::size_t start = 0;
    for (const std::string& name : TabulaImpl::SheetImporter::SheetFileNames()) {
        if (start > input.size())
            break;
        std::size_t end = input.find('\0', start);
        if (end == std::string_view::npos)
            end = input.size();
        sheets[name] = std::string(input.substr(start, end - start));
        start = end + 1;
    }

    TabulaImpl::SheetContainer tables;
    TabulaImpl::SheetImporter importer;
    const bool ok = importer.Bake(sheets, tables);
    for (std::size_t i = 0; i < tables.Levels.Count(); ++i) {
        const TabulaImpl::Level& level = tables.Levels[i];
        if (level.Id.empty())
            std::abort();
        if (level.IsHasGift() && level.GetGift() != tables.Balls.Find(level.Gift.Id()))
            std::abort();
        for (const auto& stage : level.Stages)
            if (!stage.Get() || stage.Get() != tables.Stages.Find(stage.Id()))
                std::abort();
    }
    if (ok) {
        try {
            (void)tables.CacheData();
        } catch (...) {
            std::abort(); // the importer already refuses repeated ids
        }
    }
    return 0;
}
