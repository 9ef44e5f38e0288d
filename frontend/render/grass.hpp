#pragma once
// Grass near the eye (private to frontend/render): tufts of blades on the grass and meadow
// ground within a short reach of the eye, drawn instanced, one call per terrain. The tufts stand
// on a fixed grid of the world (tiles of kTile metres, each scattered from its own coordinates),
// so they stay put while the eye moves and come back the same when it returns. Render only:
// nothing collides with grass, and nothing headless makes it.
#include <epoxy/gl.h>

#include <map>
#include <tuple>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {
class Terrain;
}

namespace frontend {

/// One tuft: where its root stands (world), which way it turns, its size and shade, and
/// whether it grows on meadow (a lighter green) or grass.
struct GrassTuft {
    engine::Vec3 position;
    float yaw = 0.0f, scale = 1.0f, tint = 0.0f, meadow = 0.0f;
};

class GrassPass {
  public:
    static constexpr float kTile = 8.0f;  // metres a side of a tile of the grid
    static constexpr int kCells = 10;     // a tile's cells a side: one tuft each at full density

    /// The tufts of tile (i, j), the square from (i, j) * kTile to (i + 1, j + 1) * kTile in x
    /// and z: one in each cell at density 1, a steady share of the same ones below (0: none),
    /// only where the terrain covers grass or meadow.
    static std::vector<GrassTuft> tile(const engine::Terrain& t, int i, int j, float density);

    /// Compiles the shader and makes the tuft's blades; needs a current GL context.
    GrassPass();
    ~GrassPass();
    GrassPass(const GrassPass&) = delete;
    GrassPass& operator=(const GrassPass&) = delete;

    /// The program draw() uses: the caller puts it in use and sets the light's uniforms first.
    GLuint program() const { return program_; }
    /// Draws the terrain's grass within reach metres of the eye that vp sees, off the roads and
    /// the water of its surface mask (red: roads, green: water). Returns the draw calls made.
    int draw(const engine::Terrain& t, GLuint mask, engine::Vec4 mask_rect, const engine::Mat4& vp,
             engine::Vec3 eye, float density, float reach, float time);
    /// Tufts drawn by the last draw().
    int last_tufts() const { return last_tufts_; }
    /// Triangles drawn by the last draw().
    long last_triangles() const { return static_cast<long>(last_tufts_) * (blade_vertices_ / 3); }

  private:
    struct Tile {
        std::vector<GrassTuft> tufts;
        float lo = 0.0f, hi = 0.0f;  // the roots' lowest and highest y
        long used = 0;
    };
    using Key = std::tuple<const void*, int, int>;

    GLuint program_ = 0, vao_ = 0, blades_ = 0, instances_ = 0;
    GLsizei blade_vertices_ = 0;
    std::map<Key, Tile> tiles_;
    float density_ = -1.0f;  // the density the cached tiles were made at
    long frame_ = 0;
    int last_tufts_ = 0;
    std::vector<float> upload_;
};

}  // namespace frontend
