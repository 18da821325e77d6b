#pragma once

#include <initializer_list>
#include <string_view>

namespace hs::physics {

// A set of the 32 object layers as bits (bit n is layer n), the form every
// query takes. Converts to and from int, as the masks of templates are kept.
struct LayerMask {
    int value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(int mask) : value(mask) {}
    constexpr operator int() const { return value; }
    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < 32 && (static_cast<unsigned>(value) >> layer & 1u) != 0;
    }

    // The mask of the named layers of the current World (unknown names add
    // nothing).
    static LayerMask GetMask(std::initializer_list<std::string_view> layerNames);
};

}  // namespace hs::physics
