#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

/// A set of layers as a bit mask (bit n = layer n), with the name look-ups of the engine's layer table
/// (engine/core/Layers.h, filled from content/settings/physics.json). GameObject::layer holds the index.
struct LayerMask {
    static constexpr int kLayerCount = 32;

    int value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(int bits) : value(bits) {}
    constexpr operator int() const { return value; }

    /// The index of a named layer, or -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    /// The name of a layer index, or an empty string for an unnamed or out-of-range index.
    static std::string LayerToName(int layer);
    /// The mask of the named layers; unknown names add nothing (and are logged).
    static int GetMask(std::initializer_list<std::string_view> names);
    static int GetMask(const std::vector<std::string>& names);

    /// Replaces the whole name table (missing or empty names leave a layer unnamed).
    static void SetNames(const std::vector<std::string>& names);
    /// Names a single layer (0..31).
    static void SetName(int layer, std::string name);
};

} // namespace eng
