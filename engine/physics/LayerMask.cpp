/*
 * Turns layer names into bit masks and forwards the name table's reads and writes to Layers. Names
 * are resolved at the moment of the call, so a mask built earlier keeps its old bits when the
 * table is renamed. Both GetMask overloads combine the results of MaskOf.
 */
#include "engine/physics/LayerMask.h"

#include "engine/core/Layers.h"
#include "engine/core/Log.h"

namespace eng {

static_assert(LayerMask::kLayerCount == Layers::kCount, "one layer table for the whole engine");

namespace {

int MaskOf(std::string_view name) {
    int layer = Layers::NameToLayer(name);
    if (layer < 0) {
        Log::Warning("LayerMask::GetMask: no layer is named \"" + std::string(name) + "\"; it adds nothing");
        return 0;
    }
    // Layer 4 gives 16. The shift is unsigned because layer 31 needs the top bit, which makes the
    // int negative but keeps the bit pattern.
    return static_cast<int>(1u << layer);
}

} // namespace

int LayerMask::NameToLayer(std::string_view name) {
    return Layers::NameToLayer(name);
}

std::string LayerMask::LayerToName(int layer) {
    return Layers::LayerToName(layer);
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    // OR makes repeated names harmless, and an empty list gives 0.
    int mask = 0;
    for (std::string_view n : names)
        mask |= MaskOf(n);
    return mask;
}

int LayerMask::GetMask(const std::vector<std::string>& names) {
    int mask = 0;
    for (const std::string& n : names)
        mask |= MaskOf(n);
    return mask;
}

void LayerMask::SetNames(const std::vector<std::string>& names) {
    // Visits every slot, so a short list also clears the old names beyond its end.
    for (int i = 0; i < kLayerCount; ++i)
        Layers::SetName(i, static_cast<size_t>(i) < names.size() ? names[static_cast<size_t>(i)]
                                                                 : std::string());
}

void LayerMask::SetName(int layer, std::string name) {
    Layers::SetName(layer, std::move(name));
}

} // namespace eng
