#pragma once

#include <string>
#include <string_view>

namespace eng {

/// The names of the 32 object layers (GameObject::layer is an index 0..31). The physics module fills the
/// table from content/settings/physics.json at start-up; prefabs and scenes name layers through it.
class Layers {
public:
    static constexpr int kCount = 32;

    /// The lowest layer with this name, or -1 when no layer has it.
    static int NameToLayer(std::string_view name);
    /// The layer's name, or "" when the layer is unnamed or out of 0..31.
    static const std::string& LayerToName(int layer);
    /// Names a layer (an empty name clears it). Returns false for an index outside 0..31.
    static bool SetName(int layer, std::string name);
    /// Back to the built-in names: 0 "Default" and 5 "UI".
    static void Reset();
};

} // namespace eng
