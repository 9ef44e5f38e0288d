// ridgeline-icon OUT_DIR SIZE...: draws the game's icon — a rifle scope's view of a ridge at dusk
// — at each SIZE and writes it as OUT_DIR/SIZExSIZE.png (RGBA). Run at build time; the icons are
// ours and made by code, like the rest of the game's art.
//
// Every pixel is the average of a grid of samples of one picture, so edges stay smooth at any
// size; the reticle's lines and the scope's rim keep a width of at least one pixel, so the icon
// still reads at 16 px.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Colour {
    float r = 0, g = 0, b = 0, a = 0;
};

Colour mix(Colour x, Colour y, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
}

Colour rgb(unsigned hex) {
    return {((hex >> 16) & 0xff) / 255.0f, ((hex >> 8) & 0xff) / 255.0f, (hex & 0xff) / 255.0f,
            1.0f};
}

// The picture, on a unit square (x right, y down), with px the size of one pixel on it.
class Icon {
  public:
    explicit Icon(float px)
        : rim_(std::max(0.055f, 1.5f * px)),
          line_(std::max(0.016f, 1.0f * px)),
          post_(std::max(0.05f, 2.0f * px)),
          dot_(std::max(0.024f, 0.75f * px)) {}

    Colour at(float x, float y) const {
        const float dx = x - 0.5f, dy = y - 0.5f;
        const float r = std::sqrt(dx * dx + dy * dy);
        if (r > kOuter) return {};
        if (r > kOuter - rim_) {
            // The scope's tube: dark metal, lit from the top left.
            return mix(rgb(0x50565e), rgb(0x1f2226), (x + y) * 0.6f);
        }
        if (on_reticle(dx, dy, r)) return r < dot_ ? rgb(0xd8322a) : rgb(0x0c0d0e);
        return view(x, y);
    }

  private:
    static constexpr float kOuter = 0.48f;

    // Through the glass: a dusk sky, a low sun, a far ridge and the near one.
    Colour view(float x, float y) const {
        Colour c = y < 0.62f ? mix(rgb(0x1c2a52), rgb(0xf2903e), std::pow(y / 0.62f, 1.6f))
                             : rgb(0xf2903e);
        const float sx = x - 0.66f, sy = y - 0.55f;
        if (sx * sx + sy * sy < 0.075f * 0.075f) c = rgb(0xffd98a);
        const float far = 0.60f + 0.05f * std::sin(x * 9.0f + 1.0f) + 0.025f * std::sin(x * 23.0f);
        if (y > far) c = rgb(0x6b3f57);
        const float near =
            0.70f + 0.07f * std::sin(x * 5.5f + 2.3f) + 0.02f * std::sin(x * 17.0f + 0.4f);
        if (y > near) c = rgb(0x1a2019);
        return c;
    }

    // The crosshair: thin lines with a gap round the centre, thick posts toward the rim, and
    // the aiming dot.
    bool on_reticle(float dx, float dy, float r) const {
        if (r < dot_) return true;
        const float ax = std::fabs(dx), ay = std::fabs(dy);
        const float gap = 0.07f;
        const float along = std::max(ax, ay), across = std::min(ax, ay);
        if (along < gap) return false;
        const float half = along > 0.30f ? post_ * 0.5f : line_ * 0.5f;
        return across < half;
    }

    float rim_, line_, post_, dot_;
};

std::vector<unsigned char> draw(int size) {
    const float px = 1.0f / static_cast<float>(size);
    const int grid = size <= 32 ? 8 : 4;  // samples per pixel along each side
    const Icon icon(px);
    std::vector<unsigned char> pixels(static_cast<size_t>(size) * size * 4);
    for (int j = 0; j < size; ++j) {
        for (int i = 0; i < size; ++i) {
            // Premultiplied sums, so a half-covered edge pixel keeps its colour.
            float r = 0, g = 0, b = 0, a = 0;
            for (int sj = 0; sj < grid; ++sj) {
                for (int si = 0; si < grid; ++si) {
                    const Colour c =
                        icon.at((i + (si + 0.5f) / grid) * px, (j + (sj + 0.5f) / grid) * px);
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            }
            unsigned char* out = &pixels[(static_cast<size_t>(j) * size + i) * 4];
            const float n = static_cast<float>(grid * grid);
            auto byte = [](float v) {
                return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
            };
            out[0] = a > 0 ? byte(r / a) : 0;
            out[1] = a > 0 ? byte(g / a) : 0;
            out[2] = a > 0 ? byte(b / a) : 0;
            out[3] = byte(a / n);
        }
    }
    return pixels;
}

bool write_png(const std::string& path, int size, const std::vector<unsigned char>& pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr)) {
        std::fprintf(stderr, "ridgeline-icon: cannot write %s: %s\n", path.c_str(), image.message);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: ridgeline-icon OUT_DIR SIZE...\n");
        return 2;
    }
    const std::string dir = argv[1];
    for (int k = 2; k < argc; ++k) {
        char* end = nullptr;
        const long size = std::strtol(argv[k], &end, 10);
        if (*end != '\0' || size < 8 || size > 1024) {
            std::fprintf(stderr, "ridgeline-icon: a size is 8 to 1024 pixels, not %s\n", argv[k]);
            return 2;
        }
        const int s = static_cast<int>(size);
        if (!write_png(dir + "/" + std::to_string(s) + "x" + std::to_string(s) + ".png", s,
                       draw(s)))
            return 1;
    }
    return 0;
}
