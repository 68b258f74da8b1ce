#pragma once
// Named layers 0..31. The engine's defaults are present from the start; data may name more.
#include <string>
#include <string_view>

namespace engine {

class Layers {
public:
    /// Index of a named layer, or -1.
    static int NameToLayer(std::string_view name);
    /// Name of a layer, or "" when unnamed or out of range.
    static const std::string& LayerToName(int layer);
    /// Name a layer (index 0..31); false when out of range.
    static bool SetName(int layer, std::string name);
    /// Bit mask of the named layers; unknown names are skipped.
    template <class... N>
    static unsigned GetMask(N... names) {
        unsigned m = 0;
        ((m |= MaskOf(names)), ...);
        return m;
    }
    static unsigned MaskOf(std::string_view name) {
        int l = NameToLayer(name);
        return l < 0 ? 0u : (1u << l);
    }
    /// Back to the engine's defaults.
    static void Reset();

    static constexpr int Default = 0;
    static constexpr unsigned AllLayers = 0xFFFFFFFFu;
};

}  // namespace engine
