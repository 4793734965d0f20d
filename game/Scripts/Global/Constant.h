#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// Shared ids, addresses and defaults. Text and number values are compile-time constants; the two
/// lists are built once, at start-up, and never change.
struct Constant {
    /// Name of the balloon template; kept for completeness, nothing reads it.
    static constexpr std::string_view BALLOON_PREFAB = "Balloon";
    /// Tag of the protector object; booster pickups react only to it.
    static constexpr std::string_view TAG_PROTECTOR = "Player";

    /// The gift balloons in the order the gift bar awards them (not id order).
    static inline const std::vector<std::string> GIFT{"BALL009", "BALL005", "BALL010", "BALL015", "BALL020"};
    /// Interstitial counts at which analytics reports a milestone.
    static inline const std::vector<std::int32_t> interDisplayPoint{3, 5, 6, 8, 9};

    struct Default {
        static constexpr std::string_view PROTECTOR = "PROT001";
        static constexpr std::string_view BALL = "BALL001";
        static constexpr std::string_view LEVEL = "LVL001";
        /// Reference orthographic camera size, world units.
        static constexpr float CAMERA_SIZE = 5.4f;
        /// Address (and level id) of the start stage spawned ahead of a level's own stages.
        static constexpr std::string_view FIRST_STAGE_ADDRESS = "StartStage0001";
        /// Address (and level id) of the empty stage that closes the stream after the last level.
        static constexpr std::string_view EMPTY_STAGE_ADDRESS = "EmptyStage";
        /// Scroll speed used when no level row is known.
        static constexpr float LEVEL_SPEED = 1.0f;
    };
};

struct ResourcesKey {
    /// Resource id of coins.
    static constexpr std::string_view COIN = "RE001";
};
