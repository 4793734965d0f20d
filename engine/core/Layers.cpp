/*
 * Keeps one process-wide table of layer names, built on first use, which lookups read and SetName
 * and Reset change without a lock.
 */
#include "engine/core/Layers.h"

#include <array>

namespace eng {

namespace {

using Table = std::array<std::string, Layers::kCount>;

Table BuiltIn() {
    Table t;
    t[0] = "Default";
    t[5] = "UI";
    return t;
}

Table& Names() {
    static Table table = BuiltIn();
    return table;
}

} // namespace

int Layers::NameToLayer(std::string_view name) {
    // Unnamed layers hold an empty string, so a search for "" would otherwise find layer 1 of the
    // built-in table.
    if (name.empty())
        return -1;
    const Table& t = Names();
    for (int i = 0; i < kCount; ++i)
        if (t[static_cast<size_t>(i)] == name)
            return i;
    return -1;
}

const std::string& Layers::LayerToName(int layer) {
    static const std::string none;
    if (layer < 0 || layer >= kCount)
        return none;
    return Names()[static_cast<size_t>(layer)];
}

bool Layers::SetName(int layer, std::string name) {
    if (layer < 0 || layer >= kCount)
        return false;
    Names()[static_cast<size_t>(layer)] = std::move(name);
    return true;
}

void Layers::Reset() {
    Names() = BuiltIn();
}

} // namespace eng
