// The far ground's mesh in blocks: a view draws only the blocks it sees, so together they must
// hold every triangle once, none inside the playable ground's hole, each inside its bounds.
#include "frontend/render/terrain_mesh.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Vec3;

engine::HeightField hills(int n, float cell, engine::Vec2 origin) {
    engine::HeightField f(n, n, cell, origin);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) f.at(i, j) = 30.0f * std::sin(i * 0.3f) * std::cos(j * 0.2f);
    return f;
}

TEST(FarGround, BlocksHoldEveryTriangleOnceOutsideTheHoleWithinTheirBounds) {
    struct Case {
        int samples, block_cells;
    };
    // Blocks that divide the grid evenly, that leave a cut block at the edge, and one block.
    for (const Case c : {Case{33, 8}, Case{30, 7}, Case{12, 64}}) {
        const engine::HeightField far = hills(c.samples, 50.0f, {-800.0f, -800.0f});
        const engine::Vec4 hole(-200.0f, -150.0f, 200.0f, 250.0f);
        std::vector<frontend::TerrainVertex> v;
        std::vector<std::uint32_t> idx;
        std::vector<frontend::FarBlock> blocks;
        frontend::build_far_mesh(far, hole, v, idx, blocks, c.block_cells);
        SCOPED_TRACE(c.samples);
        ASSERT_FALSE(blocks.empty());
        // The blocks' ranges follow one another and cover the index list exactly.
        std::uint32_t next = 0;
        for (const frontend::FarBlock& b : blocks) {
            EXPECT_EQ(b.first, next);
            EXPECT_GT(b.count, 0u);
            next = b.first + b.count;
        }
        EXPECT_EQ(next, idx.size());
        // The grid's cells, less those wholly inside the hole, two triangles each.
        int cells = 0;
        for (int j = 0; j + 1 < c.samples; ++j)
            for (int i = 0; i + 1 < c.samples; ++i) {
                const float x0 = -800.0f + i * 50.0f, z0 = -800.0f + j * 50.0f;
                cells +=
                    !(x0 >= hole.x && x0 + 50.0f <= hole.z && z0 >= hole.y && z0 + 50.0f <= hole.w);
            }
        EXPECT_EQ(idx.size(), static_cast<std::size_t>(cells) * 6);
        for (const frontend::FarBlock& b : blocks)
            for (std::uint32_t k = b.first; k < b.first + b.count; k += 3) {
                Vec3 centre(0.0f);
                for (std::uint32_t e = 0; e < 3; ++e) {
                    const float* p = v[idx[k + e]].position;
                    const Vec3 q(p[0], p[1], p[2]);
                    EXPECT_TRUE(glm::all(glm::greaterThanEqual(q, b.lo)) &&
                                glm::all(glm::lessThanEqual(q, b.hi)));
                    centre += q / 3.0f;
                }
                EXPECT_FALSE(centre.x > hole.x && centre.x < hole.z && centre.z > hole.y &&
                             centre.z < hole.w);
            }
    }
}

}  // namespace
