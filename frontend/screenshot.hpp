#pragma once
// Pictures of the window as PNG files, and reading them back (for the tests that look at them).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace frontend {

/// An RGBA8 picture, rows from the top.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    /// The pixel at x, y from the top-left as 0..255 RGBA (zero outside).
    std::uint32_t at(int x, int y) const;
    /// One channel (0 red .. 3 alpha) of the pixel at x, y from the top-left (0 outside).
    int channel(int x, int y, int c) const;
};

/// Writes a picture as a PNG file; false, with a reason in error, when it cannot.
bool write_png(const std::string& path, const Picture& picture, std::string& error);
/// Reads a PNG file as RGBA8; nullopt when it cannot be read.
std::optional<Picture> read_png(const std::string& path);

/// Flips rows (GL reads pictures bottom row first).
void flip_rows(Picture& picture);

}  // namespace frontend
