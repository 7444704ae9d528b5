#pragma once
// A set of the 32 physics layers, one bit each; layers may be given names. Shared by physics
// queries and by content files, which write masks as lists of layer names.

#include <initializer_list>
#include <string>
#include <string_view>

struct LayerMask {
    static constexpr int kLayerCount = 32;
    static constexpr int kEverything = -1;

    int value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(int bits) : value(bits) {}  // NOLINT: a mask is its bits
    constexpr operator int() const { return value; }
    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < kLayerCount && ((value >> layer) & 1) != 0;
    }
    // The mask of the numbered layers; numbers outside 0..31 are left out.
    static constexpr LayerMask Of(std::initializer_list<int> layers) {
        unsigned bits = 0;
        for (int layer : layers) {
            if (layer >= 0 && layer < kLayerCount)
                bits |= 1u << layer;
        }
        return LayerMask(static_cast<int>(bits));
    }

    // --- layer names ("Default" is layer 0; the others are unnamed until set)
    static void SetLayerName(int layer, std::string name);
    static std::string LayerToName(int layer);
    // -1 for an unknown name.
    static int NameToLayer(std::string_view name);
    // The mask of the named layers; unknown names are left out.
    static int GetMask(std::initializer_list<std::string_view> names);
};
