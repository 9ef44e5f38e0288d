#pragma once
// PNG pictures of the cross-promotion icons: decoded into RGBA textures, with a size limit so
// a hostile file cannot ask for a huge allocation.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/ui.hpp"

namespace WexAdSdk {

/// Largest width and height accepted, in pixels.
inline constexpr int kMaxPictureSide = 4096;

struct DecodedPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width*height*4 bytes, bottom row first
};

/// Decodes PNG bytes to RGBA8; nullopt (with the reason in error when given) for anything that
/// is not a complete PNG, or is wider or taller than kMaxPictureSide.
std::optional<DecodedPicture> decode_png(std::string_view bytes, std::string* error = nullptr);

/// decode_png into a texture; nullptr when the bytes are refused.
engine::TextureRef decode_png_texture(std::string_view bytes, std::string* error = nullptr);

}  // namespace WexAdSdk
