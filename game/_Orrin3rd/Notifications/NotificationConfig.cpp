/*
 * Turns a parsed JSON document into the list of notification texts and registers the asset kind
 * that uses this reader. Bad input is logged and never yields a null config: a missing list gives
 * an empty one.
 */
#include "game/_Orrin3rd/Notifications/NotificationConfig.h"

#include "engine/core/Log.h"
#include "game/PluginPackages/Utilities/JsonDataAsset.h"


std::shared_ptr<NotificationConfig> NotificationConfig::FromJson(const nlohmann::ordered_json& doc,
                                                                 const std::string& origin) {
    auto config = std::make_shared<NotificationConfig>();
    const auto list = doc.is_object() ? doc.find("notiContents") : doc.end();
    // The order of the tests matters: `list` is dereferenced only after it is known to point at an
    // element.
    if (!doc.is_object() || list == doc.end() || !list->is_array()) {
        eng::Log::Error(origin + ": no \"notiContents\" list; no notification can be planned");
        return config;
    }
    std::size_t index = 0;
    for (const auto& e : *list) {
        // The index also advances for rejected entries, so the log gives the position in the file,
        // not in _notiContents.
        const std::string where = origin + ": notiContents[" + std::to_string(index++) + "]";
        const auto title = e.is_object() ? e.find("Tittle") : e.end();
        const auto text = e.is_object() ? e.find("Des") : e.end();
        if (!e.is_object() || title == e.end() || text == e.end() || !title->is_string() || !text->is_string()) {
            eng::Log::Error(where + " needs the texts \"Tittle\" and \"Des\"; left out");
            continue;
        }
        config->_notiContents.push_back({title->get<std::string>(), text->get<std::string>()});
    }
    return config;
}


namespace {
const bool registered = RegisterJsonDataAsset<NotificationConfig>();
} // namespace
