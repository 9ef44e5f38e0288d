#pragma once
// A regular grid of ground heights and what the ground is made of. The physics collider, the
// renderer and every "where is the ground" question read the same samples and the same
// triangles, so what is seen is what is hit and walked on.
//
// Sample (i, j) sits at (origin.x + i * cell, height, origin.z + j * cell) in the terrain's own
// space; i runs along x (width samples), j along z (depth samples). Each cell is split into two
// triangles along the diagonal from (i + 1, j) to (i, j + 1), the split the physics height field
// uses.
#include <cstdint>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

/// What a piece of ground is, by its slope and its height in metres.
enum class TerrainMaterial : std::uint8_t { Grass, Meadow, Dirt, Rock, Snow };

/// The limits that pick a material, in world units (shared with the renderer's blend).
struct MaterialRules {
    float meadow_slope =
        0.08f;  // 1 - normal.y below which open ground is meadow (about 23 degrees)
    float meadow_line = 1.0e6f;  // meadow grows below this height, grass above it
    float rock_slope = 0.55f;    // 1 - normal.y above which bare rock shows (about 63 degrees)
    float dirt_slope = 0.22f;    // 1 - normal.y above which the ground is dirt (about 39 degrees)
    float snow_line = 1.0e6f;    // height above which flat enough ground holds snow
    float snow_slope = 0.35f;    // steeper than this, snow does not stay
};

class HeightField {
  public:
    HeightField() = default;
    /// width x depth samples, cell metres apart, sample (0, 0) at origin (x, z).
    HeightField(int width, int depth, float cell, Vec2 origin);

    int width() const { return width_; }
    int depth() const { return depth_; }
    float cell() const { return cell_; }
    Vec2 origin() const { return origin_; }
    /// The far corner (x, z) of the grid.
    Vec2 extent_max() const;
    bool empty() const { return width_ < 2 || depth_ < 2; }

    float& at(int i, int j) { return heights_[static_cast<std::size_t>(j) * width_ + i]; }
    /// The sample at (i, j), clamped to the grid.
    float sample(int i, int j) const;
    const std::vector<float>& heights() const { return heights_; }
    std::vector<float>& heights() { return heights_; }
    /// Lowest and highest sample.
    std::pair<float, float> range() const;

    /// True when (x, z) lies over the grid.
    bool covers(float x, float z) const;
    /// The surface height at (x, z) on the cell's triangles (clamped to the grid's edge).
    float height_at(float x, float z) const;
    /// The unit surface normal of the triangle under (x, z).
    Vec3 normal_at(float x, float z) const;
    /// The normal at sample (i, j) from its neighbours (smooth shading).
    Vec3 sample_normal(int i, int j) const;
    /// The ground's material at (x, z).
    TerrainMaterial material_at(float x, float z, const MaterialRules& rules) const;

  private:
    int width_ = 0, depth_ = 0;
    float cell_ = 1.0f;
    Vec2 origin_{0.0f};
    std::vector<float> heights_;
};

/// The material for a slope (1 - normal.y) at a height, by the rules.
TerrainMaterial classify_ground(float slope, float height, const MaterialRules& rules);

}  // namespace engine
