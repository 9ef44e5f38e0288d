/*
 * Answers height, slope and material questions about a grid of ground samples. Point queries go
 * through locate, which turns a position into a cell and a fraction inside it, and then read that
 * cell's corner samples. Height and normal choose the triangle by the same test, so both describe
 * one surface, and the material follows from the two. Positions outside the grid are clamped to
 * its edge, so a caller that must tell them apart asks covers first.
 */
#include "engine/terrain/height_field.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

// Negative sizes become 0 before the cast to size_t, which would otherwise ask for an enormous
// array. heights_ is sized from width_ and depth_, so it must stay declared after them.
HeightField::HeightField(int width, int depth, float cell, Vec2 origin)
    : width_(std::max(width, 0)),
      depth_(std::max(depth, 0)),
      cell_(cell > 0.0f ? cell : 1.0f),
      origin_(origin),
      heights_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(depth_), 0.0f) {}

Vec2 HeightField::extent_max() const {
    return origin_ + Vec2(static_cast<float>(width_ - 1), static_cast<float>(depth_ - 1)) * cell_;
}

float HeightField::sample(int i, int j) const {
    if (heights_.empty()) return 0.0f;
    i = std::clamp(i, 0, width_ - 1);
    j = std::clamp(j, 0, depth_ - 1);
    return heights_[static_cast<std::size_t>(j) * width_ + i];
}

std::pair<float, float> HeightField::range() const {
    if (heights_.empty()) return {0.0f, 0.0f};
    const auto [lo, hi] = std::minmax_element(heights_.begin(), heights_.end());
    return {*lo, *hi};
}

bool HeightField::covers(float x, float z) const {
    if (empty()) return false;
    const Vec2 hi = extent_max();
    return x >= origin_.x && z >= origin_.y && x <= hi.x && z <= hi.y;
}

namespace {

/// The cell under (x, z) and the position inside it (0..1), clamped to the grid.
struct CellPoint {
    int i, j;
    float fx, fz;
};

CellPoint locate(const HeightField& f, float x, float z) {
    const float gx =
        std::clamp((x - f.origin().x) / f.cell(), 0.0f, static_cast<float>(f.width() - 1));
    const float gz =
        std::clamp((z - f.origin().y) / f.cell(), 0.0f, static_cast<float>(f.depth() - 1));
    // The far edge belongs to the last cell: with 5 samples 2 m apart, x = 8 from the origin gives
    // gx = 4, held to i = 3 with fx = 1, so i + 1 is still a sample. This needs at least two
    // samples each way.
    const int i = std::min(static_cast<int>(gx), f.width() - 2);
    const int j = std::min(static_cast<int>(gz), f.depth() - 2);
    return {i, j, gx - static_cast<float>(i), gz - static_cast<float>(j)};
}

}  // namespace

// The two triangles of a cell: (i, j), (i, j + 1), (i + 1, j) below the diagonal, and
// (i + 1, j), (i, j + 1), (i + 1, j + 1) above it.
float HeightField::height_at(float x, float z) const {
    if (empty()) return heights_.empty() ? 0.0f : heights_.front();
    const CellPoint c = locate(*this, x, z);
    const float h00 = sample(c.i, c.j), h10 = sample(c.i + 1, c.j);
    const float h01 = sample(c.i, c.j + 1), h11 = sample(c.i + 1, c.j + 1);
    // With h00 = 0, h10 = 2, h01 = 4 and the point at (0.25, 0.5), the height is 0 + 0.5 + 2 =
    // 2.5. On the diagonal both formulas agree, so the surface has no step there.
    if (c.fx + c.fz <= 1.0f) return h00 + c.fx * (h10 - h00) + c.fz * (h01 - h00);
    return h11 + (1.0f - c.fx) * (h01 - h11) + (1.0f - c.fz) * (h10 - h11);
}

Vec3 HeightField::normal_at(float x, float z) const {
    if (empty()) return Vec3(0.0f, 1.0f, 0.0f);
    const CellPoint c = locate(*this, x, z);
    const float h00 = sample(c.i, c.j), h10 = sample(c.i + 1, c.j);
    const float h01 = sample(c.i, c.j + 1), h11 = sample(c.i + 1, c.j + 1);
    // The gradient of the triangle's plane, per metre.
    float dx, dz;
    if (c.fx + c.fz <= 1.0f) {
        dx = (h10 - h00) / cell_;
        dz = (h01 - h00) / cell_;
    } else {
        dx = (h11 - h01) / cell_;
        dz = (h11 - h10) / cell_;
    }
    return glm::normalize(Vec3(-dx, 1.0f, -dz));
}

Vec3 HeightField::sample_normal(int i, int j) const {
    const float dx = (sample(i + 1, j) - sample(i - 1, j)) / (2.0f * cell_);
    const float dz = (sample(i, j + 1) - sample(i, j - 1)) / (2.0f * cell_);
    return glm::normalize(Vec3(-dx, 1.0f, -dz));
}

TerrainMaterial classify_ground(float slope, float height, const MaterialRules& r) {
    // Snow is tested first: with the default slopes, ground of slope 0.3 above the snow line is
    // snow although it is past the dirt limit.
    if (height > r.snow_line && slope < r.snow_slope) return TerrainMaterial::Snow;
    if (slope >= r.rock_slope) return TerrainMaterial::Rock;
    if (slope >= r.dirt_slope) return TerrainMaterial::Dirt;
    if (slope < r.meadow_slope && height < r.meadow_line) return TerrainMaterial::Meadow;
    return TerrainMaterial::Grass;
}

TerrainMaterial HeightField::material_at(float x, float z, const MaterialRules& rules) const {
    return classify_ground(1.0f - normal_at(x, z).y, height_at(x, z), rules);
}

}  // namespace engine
