/*
 * Loads the service identifiers from a JSON file in the content folder and keeps them for the run.
 * Get reads the file on first use and Reload replaces the kept values; both go through Read, which
 * yields empty strings for whatever it can't find.
 */
#include "game/_Orrin3rd/ServicesSettings.h"

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <optional>
#include <sstream>

namespace {

std::optional<ServicesSettings>& Cached() {
    static std::optional<ServicesSettings> cached;
    return cached;
}

// A null section looks the key up at the top level. A missing section, a missing key or a value
// that isn't a string gives empty text, so an id written as the number 123 reads as empty.
std::string Text(const nlohmann::json& j, const char* section, const char* key) {
    const nlohmann::json* node = &j;
    if (section) {
        auto it = j.find(section);
        if (it == j.end() || !it->is_object())
            return {};
        node = &*it;
    }
    auto it = node->find(key);
    return it != node->end() && it->is_string() ? it->get<std::string>() : std::string();
}

ServicesSettings Read() {
    ServicesSettings s;
    const auto file = eng::Assets::ContentDir() / "settings" / "services.json";
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        eng::Log::Error("ServicesSettings: cannot read " + file.string() + "; the services run without keys");
        return s;
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
        const auto j = nlohmann::json::parse(text.str());
        s.applicationIdentifier = Text(j, nullptr, "applicationIdentifier");
        s.attributionDevKey = Text(j, "attribution", "devKey");
        s.attributionAppId = Text(j, "attribution", "appID");
        s.androidStorePackage = Text(j, "store", "androidPackage");
        s.storeWebHost = Text(j, "store", "webHost");
        s.iosStoreAppId = Text(j, "store", "iosAppId");
    } catch (const std::exception& e) {
        eng::Log::Error("ServicesSettings: " + file.string() + " is not JSON (" + e.what() +
                        "); the services run without keys");
    }
    return s;
}

} // namespace

const ServicesSettings& ServicesSettings::Get() {
    // A failed read is kept too, so its error is logged once and not at each call.
    if (!Cached())
        Cached() = Read();
    return *Cached();
}

void ServicesSettings::Reload() {
    // Assigns into the kept object, so references obtained from Get stay valid and show the new
    // values.
    Cached() = Read();
}
