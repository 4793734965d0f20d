#pragma once

#include <string_view>

namespace AddressableImpl {

/// Asset addresses of templates, sprites and materials loaded on demand. "Sheet[name]" names the
/// sprite `name` inside the sprite sheet at the address `Sheet`.
class AddressableConstant {
public:
    static constexpr std::string_view MAT_GRADIENT = "Gradient";
    static constexpr std::string_view SPRITE_PASSED_LEVEL = "SpriteUI[BT_White_level]";
    static constexpr std::string_view SPRITE_CUR_LEVEL = "SpriteUI[BT_yellow_level]";
    static constexpr std::string_view SPRITE_LOCKED_LEVEL = "SpriteUI[BT_locked_level]";
    static constexpr std::string_view SPRITE_LOCKED_LEVEL_GIFT = "SpriteUI[BT_locked_special_level]";
    static constexpr std::string_view LEVEL_CONTAINER = "LevelContainer";
    static constexpr std::string_view DOT_LEVEL_COUNTER = "togDotCounter";
    static constexpr std::string_view SHOP_ITEM = "ShopItem";
    static constexpr std::string_view NOTI = "txtNoti";
    static constexpr std::string_view SHIELD = "Shield";
    static constexpr std::string_view BOMB = "Bomb";
};

} // namespace AddressableImpl
