// Where the grass near the eye grows: on the ground of its tile, only on grass and meadow, the
// same tufts each time, and a steady share of them at a lower density.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/physics.hpp"
#include "engine/terrain/terrain.hpp"
#include "frontend/render/grass.hpp"
#include "tests/support/runtime_fixture.hpp"

namespace {

using engine::TerrainMaterial;
using engine::Vec3;
using frontend::GrassPass;
using frontend::GrassTuft;

// Gentle ground in the west, a steep rocky peak in the east (the terrain stands at x 100,
// so its local x 40 is world x 140).
const char* kGround = R"(
size: [200, 120]
cell: 2
seed: 4
noise: [{wavelength: 80, amplitude: 1}]
features:
  - {peak: [40, 0], height: 70, width: 50}
)";

class GrassTest : public testing_support::RuntimeFixture {
  protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        engine::Physics::install();
        engine::Terrain::clear_cache();
        auto& o = make_object("Ground");
        o.set_active(false);
        o.set_position({100, 5, 0});
        terrain = o.add_component<engine::Terrain>();
        terrain->recipe = std::make_shared<engine::TerrainRecipe>(engine::read_terrain_recipe(
            engine::Data::parse_text(kGround, "terrain/grass.yaml"), "grass"));
        o.set_active(true);
        ASSERT_FALSE(terrain->ground().empty());
    }
    /// Tile (i, j) counted in tiles from the world's origin.
    std::vector<GrassTuft> tile(int i, int j, float density = 1.0f) {
        return GrassPass::tile(*terrain, i, j, density);
    }
    engine::Terrain* terrain = nullptr;
};

TEST_F(GrassTest, TuftsStandOnTheGroundOfTheirTileAndOnlyOnGrassOrMeadow) {
    int flat = 0, steep_ground = 0, steep_tufts = 0;
    // A row of tiles through the middle: the gentle west, the peak, and off the terrain.
    for (int i = 0; i < 30; ++i) {
        const std::vector<GrassTuft> tufts = tile(i, -1);
        const float x0 = static_cast<float>(i) * GrassPass::kTile;
        for (const GrassTuft& g : tufts) {
            EXPECT_GE(g.position.x, x0);
            EXPECT_LT(g.position.x, x0 + GrassPass::kTile);
            EXPECT_GE(g.position.z, -GrassPass::kTile);
            EXPECT_LT(g.position.z, 0.0f);
            EXPECT_NEAR(g.position.y, terrain->height_at(g.position), 1e-3f);
            const TerrainMaterial m = terrain->material_at(g.position);
            EXPECT_TRUE(m == TerrainMaterial::Grass || m == TerrainMaterial::Meadow);
        }
        const Vec3 middle(x0 + 4.0f, 0.0f, -4.0f);
        if (!terrain->covers(middle)) {
            EXPECT_TRUE(tufts.empty()) << "tile " << i << " is off the terrain";
        } else if (middle.x < 80.0f) {
            flat += static_cast<int>(tufts.size());
        } else if (terrain->material_at(middle) == TerrainMaterial::Rock ||
                   terrain->material_at(middle) == TerrainMaterial::Dirt) {
            ++steep_ground;
            steep_tufts += static_cast<int>(tufts.size());
        }
    }
    // A full tile of gentle ground grows a tuft in each of its cells.
    EXPECT_EQ(flat, 10 * GrassPass::kCells * GrassPass::kCells);
    EXPECT_GT(steep_ground, 0);
    EXPECT_LT(steep_tufts, steep_ground * GrassPass::kCells * GrassPass::kCells / 4);
}

TEST_F(GrassTest, TheSameTuftsComeBackAndALowerDensityKeepsAShareOfThem) {
    auto same = [](const GrassTuft& a, const GrassTuft& b) {
        return a.position == b.position && a.yaw == b.yaw && a.scale == b.scale && a.tint == b.tint;
    };
    const std::vector<GrassTuft> full = tile(2, 1), again = tile(2, 1);
    ASSERT_EQ(full.size(), again.size());
    EXPECT_TRUE(std::equal(full.begin(), full.end(), again.begin(), same));
    EXPECT_TRUE(tile(2, 1, 0.0f).empty());
    // Half the density: about half the tufts, every one of them one of the full tile's.
    int kept = 0;
    for (int j = 0; j < 4; ++j) {
        const std::vector<GrassTuft> all = tile(3, j), half = tile(3, j, 0.5f);
        for (const GrassTuft& g : half) {
            ++kept;
            EXPECT_TRUE(std::any_of(all.begin(), all.end(),
                                    [&](const GrassTuft& f) { return same(f, g); }));
        }
    }
    EXPECT_NEAR(kept, 4 * GrassPass::kCells * GrassPass::kCells / 2, 40);
}

}  // namespace
