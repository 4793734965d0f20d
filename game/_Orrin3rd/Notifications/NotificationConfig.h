#pragma once

#include "engine/core/Asset.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

/// One notification text: its title and its body.
struct NotiContent {
    std::string Tittle;
    std::string Des;
};

/// The notification texts: asset kind "notificationconfig", a JSON file
///     { "notiContents": [ { "Tittle": "...", "Des": "..." }, ... ] }
/// An entry without both texts is logged (file, entry) and left out.
class NotificationConfig : public eng::Asset {
public:
    static constexpr const char* kKind = "notificationconfig";

    const std::vector<NotiContent>& NotiContents() const { return _notiContents; }

    static std::shared_ptr<NotificationConfig> FromJson(const nlohmann::ordered_json& doc, const std::string& origin);

private:
    std::vector<NotiContent> _notiContents;
};
