/*
 * Keeps one process-wide table of 32 layer names, filled with the defaults on first use, that
 * lookup, renaming and Reset share.
 */
#include "engine/core/Layers.h"

#include <array>

namespace engine {
namespace {

std::array<std::string, 32> DefaultNames() {
    std::array<std::string, 32> n;
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    n[8] = "TackleTrigger";
    n[9] = "SkinPreview";
    return n;
}

std::array<std::string, 32>& Names() {
    static std::array<std::string, 32> names = DefaultNames();
    return names;
}

const std::string& Empty() {
    static const std::string e;
    return e;
}

}  // namespace

int Layers::NameToLayer(std::string_view name) {
    // Unnamed slots hold empty strings, so without this check an empty name would match the first
    // gap, layer 3 in the defaults.
    if (name.empty()) return -1;
    auto& n = Names();
    // When two layers share a name, the lowest index wins.
    for (int i = 0; i < 32; ++i)
        if (n[i] == name) return i;
    return -1;
}

const std::string& Layers::LayerToName(int layer) { return layer >= 0 && layer < 32 ? Names()[layer] : Empty(); }

bool Layers::SetName(int layer, std::string name) {
    if (layer < 0 || layer >= 32) return false;
    Names()[layer] = std::move(name);
    return true;
}

void Layers::Reset() { Names() = DefaultNames(); }

}  // namespace engine
