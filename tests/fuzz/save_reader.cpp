// Fuzzes the save-file reader: whatever bytes a save file holds, reading it must not crash, and any
// record it accepts must write back to text that reads as the same record.
#include "engine/core/Log.h"
#include "game/Scripts/DataPersistence/FileDataHandler.h"
#include "game/Scripts/DataPersistence/GameData.h"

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
    if (size == 0)
        return 0;

    // The first byte picks the scramble switch, as the settings would; the rest is the file.
    static const FileDataHandler handler("unused", "data.game", true);
    const bool scrambled = (bytes[0] & 1) != 0;
    std::string text(reinterpret_cast<const char*>(bytes + 1), size - 1);
    if (scrambled) {
        text = handler.EncryptDecrypt(text);
        if (handler.EncryptDecrypt(handler.EncryptDecrypt(text)) != text)
            std::abort();
    }

    std::string why;
    const auto data = GameData::FromJson(text, why);
    if (!data)
        return 0;
    const std::string written = data->ToJson();
    const auto again = GameData::FromJson(written, why);
    if (!again || !(*again == *data) || again->ToJson() != written)
        std::abort();
    return 0;
}
