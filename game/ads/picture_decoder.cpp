/*
 * Turns PNG bytes into RGBA pixels through libpng's simplified API, and those pixels into a
 * texture. The signature and the header's size are checked before the pixel buffer is allocated,
 * and a failure ends in an empty result with an optional reason.
 */
#include "game/ads/picture_decoder.hpp"

#include <png.h>

#include <cstring>

namespace WexAdSdk {

std::optional<DecodedPicture> decode_png(std::string_view bytes, std::string* error) {
    auto fail = [error](std::string why) -> std::optional<DecodedPicture> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // The length test comes first because the signature check reads eight bytes; empty input ends
    // here too.
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8)) {
        return fail("not a PNG picture");
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        // The message lives inside image, so it is copied before the struct is released.
        const std::string why = image.message;
        png_image_free(&image);
        return fail("bad PNG picture: " + why);
    }
    // The header alone is read so far: refuse a huge picture before allocating for it.
    if (image.width == 0 || image.height == 0 || image.width > kMaxPictureSide ||
        image.height > kMaxPictureSide) {
        const std::string size = std::to_string(image.width) + "x" + std::to_string(image.height);
        png_image_free(&image);
        return fail("PNG picture of " + size + " pixels refused (at most " +
                    std::to_string(kMaxPictureSide) + " on a side)");
    }
    image.format = PNG_FORMAT_RGBA;
    DecodedPicture out;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    // Both size macros depend on the format set above. A 2x3 picture takes 24 bytes with a stride
    // of -8; the largest accepted one, 4096x4096, takes 64 MiB.
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    // A negative stride writes the rows bottom first, as textures keep them.
    const png_int_32 stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), stride, nullptr)) {
        const std::string why = image.message;
        png_image_free(&image);
        return fail("bad PNG picture: " + why);
    }
    return out;
}

engine::TextureRef decode_png_texture(std::string_view bytes, std::string* error) {
    std::optional<DecodedPicture> picture = decode_png(bytes, error);
    // error has already been filled by decode_png.
    if (!picture) return nullptr;
    return engine::Texture2D::create(picture->width, picture->height, std::move(picture->rgba));
}

}  // namespace WexAdSdk
