#pragma once
// A set of object layers (0..31), as cameras draw them and physics queries see them.
#include <cstdint>
#include <string>

#include "engine/core/type_registry.hpp"

namespace engine {

/// Bit i set = layer i is included. Built from bits explicitly so that an integer field is
/// never read as a mask by accident.
class LayerMask {
  public:
    constexpr LayerMask() = default;
    constexpr explicit LayerMask(std::uint32_t bits) : bits_(bits) {}

    /// Every layer.
    static constexpr LayerMask everything() { return LayerMask(0xFFFFFFFFu); }
    /// No layer.
    static constexpr LayerMask nothing() { return LayerMask(0u); }

    constexpr std::uint32_t bits() const { return bits_; }
    /// True when layer (0..31) is in the set; false for any other number.
    constexpr bool contains(int layer) const {
        return layer >= 0 && layer < 32 && ((bits_ >> layer) & 1u) != 0;
    }
    /// True when the two sets share a layer.
    constexpr bool intersects(LayerMask o) const { return (bits_ & o.bits_) != 0; }
    constexpr bool empty() const { return bits_ == 0; }
    constexpr bool is_everything() const { return bits_ == 0xFFFFFFFFu; }

    constexpr LayerMask operator~() const { return LayerMask(~bits_); }
    constexpr LayerMask operator|(LayerMask o) const { return LayerMask(bits_ | o.bits_); }
    constexpr LayerMask operator&(LayerMask o) const { return LayerMask(bits_ & o.bits_); }
    constexpr bool operator==(const LayerMask&) const = default;

  private:
    std::uint32_t bits_ = 0xFFFFFFFFu;
};

inline constexpr LayerMask kAllLayers = LayerMask::everything();

/// The mask of a single layer (0..31; other numbers wrap).
constexpr LayerMask layer_bit(int layer) {
    return LayerMask(std::uint32_t{1} << (layer & 31));
}

/// A layer mask field: an integer (decimal or 0x hex), -1 or "everything" for all layers,
/// "nothing" for none. Written as its decimal bits.
template <>
struct Codec<LayerMask> {
    static void read(const Data& d, LayerMask& v, LoadContext& ctx);
    static std::string write(LayerMask v) { return std::to_string(v.bits()); }
};

}  // namespace engine
