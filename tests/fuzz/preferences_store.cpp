// Fuzzes the preferences store (prefs.json): whatever the file holds, opening the store must not crash; a
// value then written must read back, after a save and a reload, as written. Each run works in a folder of
// its own, emptied before the next input.
#include "engine/core/Log.h"
#include "engine/storage/KeyValueStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    static const fs::path dir = [] {
        eng::Log::SetConsoleEnabled(false);
        fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        return base / ("bg-fuzz-prefs-" + std::to_string(::getpid()));
    }();
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    const fs::path file = dir / "prefs.json";
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    }
    {
        eng::KeyValueStore store(file);
        // Every getter on a key the input may hold, as the game reads its settings.
        (void)store.GetInt("musicVolume");
        (void)store.GetLong("firstLaunch");
        (void)store.GetBool("sound");
        (void)store.GetFloat("sfxVolume");
        (void)store.GetDouble("balance");
        (void)store.GetString("language");
        (void)store.GetDateTime("lastGift", {});
        store.SetString("fuzz", "written");
        store.SetDouble("fuzzNumber", 0.25);
        if (!store.Save())
            std::abort();
        store.Reload();
        if (store.GetString("fuzz") != "written" || store.GetDouble("fuzzNumber") != 0.25)
            std::abort();
    }
    // The text of a date-time reads back as the moment it names.
    std::string text(reinterpret_cast<const char*>(bytes), size);
    eng::KeyValueStore::DateTime moment;
    if (eng::KeyValueStore::ParseDateTime(text, moment)) {
        eng::KeyValueStore::DateTime again;
        if (!eng::KeyValueStore::ParseDateTime(eng::KeyValueStore::FormatDateTime(moment), again) ||
            again != moment)
            std::abort();
    }
    return 0;
}
