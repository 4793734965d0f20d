#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// The remote-configuration keys. The member's name is the key: the remote parameter, the table key and
/// the suffix of the cache key "RemoteVariable_" + name.
enum class EnumRemoteVarible : std::int32_t {
    open_ad_on_off = 0,
    inter_ad_on_off = 1,
    mrec_ad_on_off = 2,
    banner_ad_on_off = 3,
    native_ad_on_off = 4,
    offline_play_on_off = 5,
    inter_ad_capping_time = 100,
    open_ad_capping_time = 101,
    time_pause_to_show_AOA = 102,
    level_show_rate = 103,
    time_refresh_banner = 104,
    time_auto_hide_collap_banner = 105,
    OPEN_AD_UNIT_ID = 1000,
    OPEN_AD_UNIT_ID_IOS = 1001,
    NATIVE_AD_UNIT_ID = 1002,
    NATIVE_AD_UNIT_ID_IOS = 1003,
    MREC_AD_UNIT_ID = 1004,
    MREC_AD_UNIT_ID_IOS = 1005,
    INTER_IMAGE_AD_UNIT_ID = 1006,
    BANNER_AD_UNIT_ID_COLLAPSIBLE = 1007,
    BANNER_AD_UNIT_ID_NORMAL = 1008,
};

/// The member name of a key ("inter_ad_capping_time"); empty for a value that is no member.
std::string_view ToString(EnumRemoteVarible key);
/// The key of a member name; nullopt for any other text.
std::optional<EnumRemoteVarible> RemoteVaribleFromName(std::string_view name);
