/*
 * Converts remote-configuration keys to their names and back through one constant table. Both
 * functions search that table from the start, so the two directions cannot disagree.
 */
#include "game/_Orrin3rd/Firebase/EnumRemoteVarible.h"

#include <array>
#include <utility>

namespace {

using Entry = std::pair<EnumRemoteVarible, std::string_view>;
// The # operator makes the text from the enumerator itself, so the name and the key cannot drift
// apart. A new enumerator still needs its own row here; without one, ToString gives empty text for
// it and RemoteVaribleFromName does not find it.
#define BG_REMOTE_KEY(name) Entry{EnumRemoteVarible::name, #name}
constexpr std::array kKeys = {
    BG_REMOTE_KEY(open_ad_on_off),
    BG_REMOTE_KEY(inter_ad_on_off),
    BG_REMOTE_KEY(mrec_ad_on_off),
    BG_REMOTE_KEY(banner_ad_on_off),
    BG_REMOTE_KEY(native_ad_on_off),
    BG_REMOTE_KEY(offline_play_on_off),
    BG_REMOTE_KEY(inter_ad_capping_time),
    BG_REMOTE_KEY(open_ad_capping_time),
    BG_REMOTE_KEY(time_pause_to_show_AOA),
    BG_REMOTE_KEY(level_show_rate),
    BG_REMOTE_KEY(time_refresh_banner),
    BG_REMOTE_KEY(time_auto_hide_collap_banner),
    BG_REMOTE_KEY(OPEN_AD_UNIT_ID),
    BG_REMOTE_KEY(OPEN_AD_UNIT_ID_IOS),
    BG_REMOTE_KEY(NATIVE_AD_UNIT_ID),
    BG_REMOTE_KEY(NATIVE_AD_UNIT_ID_IOS),
    BG_REMOTE_KEY(MREC_AD_UNIT_ID),
    BG_REMOTE_KEY(MREC_AD_UNIT_ID_IOS),
    BG_REMOTE_KEY(INTER_IMAGE_AD_UNIT_ID),
    BG_REMOTE_KEY(BANNER_AD_UNIT_ID_COLLAPSIBLE),
    BG_REMOTE_KEY(BANNER_AD_UNIT_ID_NORMAL),
};
#undef BG_REMOTE_KEY

} // namespace

std::string_view ToString(EnumRemoteVarible key) {
    for (const auto& [k, name] : kKeys)
        if (k == key)
            return name;
    return {};
}

std::optional<EnumRemoteVarible> RemoteVaribleFromName(std::string_view name) {
    // The match is exact, including case: "OPEN_AD_UNIT_ID" gives the key 1000, "open_ad_unit_id"
    // gives nullopt.
    for (const auto& [k, n] : kKeys)
        if (n == name)
            return k;
    return std::nullopt;
}
