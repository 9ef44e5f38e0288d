/*
 * Keeps pictures as packed RGBA8 bytes and moves them to and from PNG files through libpng's
 * simplified API. Pixel lookup and row flipping rely on rgba holding width * height * 4 bytes,
 * which writing checks first and reading sets up. A picture read bottom row first has to be
 * flipped before it is written, since rows are stored in the order they lie in memory.
 */
#include "frontend/screenshot.hpp"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace frontend {

std::uint32_t Picture::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    // Widened before multiplying, so the index cannot overflow int; at width 10, pixel (1, 2)
    // starts at byte (2 * 10 + 1) * 4 = 84.
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(x)) *
                          4;
    return (static_cast<std::uint32_t>(rgba[i]) << 24) |
           (static_cast<std::uint32_t>(rgba[i + 1]) << 16) |
           (static_cast<std::uint32_t>(rgba[i + 2]) << 8) | rgba[i + 3];
}

int Picture::channel(int x, int y, int c) const {
    // Red sits in the top byte, so c = 0 shifts by 24 and c = 3 by 0; c must stay within 0..3 for
    // a valid shift.
    return static_cast<int>((at(x, y) >> (8 * (3 - c))) & 0xffu);
}

void flip_rows(Picture& p) {
    const std::size_t row = static_cast<std::size_t>(p.width) * 4;
    // Stops at the middle: with 5 rows, 0 and 4 then 1 and 3 swap, and row 2 stays.
    for (int y = 0; y < p.height / 2; ++y) {
        std::uint8_t* a = p.rgba.data() + static_cast<std::size_t>(y) * row;
        std::uint8_t* b = p.rgba.data() + static_cast<std::size_t>(p.height - 1 - y) * row;
        std::swap_ranges(a, a + row, b);
    }
}

bool write_png(const std::string& path, const Picture& p, std::string& error) {
    // libpng gets a bare pointer with no length, so a short buffer would be read past its end.
    if (p.width <= 0 || p.height <= 0 ||
        p.rgba.size() !=
            static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 4) {
        error = "the picture is empty or its pixels do not match its size";
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(p.width);
    image.height = static_cast<png_uint_32>(p.height);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, path.c_str(), 0, p.rgba.data(), 0, nullptr)) {
        error = image.message[0] ? image.message : "cannot write the file";
        png_image_free(&image);
        return false;
    }
    return true;
}

std::optional<Picture> read_png(const std::string& path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    // Set between the two read calls: the first fills in the file's own format, and this asks for
    // conversion to four channels, which PNG_IMAGE_SIZE below also counts on.
    image.format = PNG_FORMAT_RGBA;
    Picture p;
    p.width = static_cast<int>(image.width);
    p.height = static_cast<int>(image.height);
    p.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, p.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return p;
}

}  // namespace frontend
