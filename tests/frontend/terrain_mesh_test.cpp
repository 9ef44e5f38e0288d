// The terrain's meshes. The playable ground's chunks: what each level of detail strays from
// the finest surface (a view picks levels by it), and the skirts a view draws between chunks at
// different levels, which must close every gap. The far ground in blocks: a view draws only the
// blocks it sees, so together they must hold every triangle once, none inside the playable
// ground's hole, each inside its bounds.
#include "frontend/render/terrain_mesh.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using engine::Vec3;

engine::HeightField hills(int n, float cell, engine::Vec2 origin) {
    engine::HeightField f(n, n, cell, origin);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) f.at(i, j) = 30.0f * std::sin(i * 0.3f) * std::cos(j * 0.2f);
    return f;
}

float y_of(const frontend::TerrainGeometry& g, const frontend::TerrainChunk& c, int i, int j) {
    const int row = g.chunk_cells + 1;
    return g.vertices[static_cast<std::size_t>(c.base_vertex + j * row + i)].position[1];
}

TEST(TerrainChunks, LevelsStrayByTheirErrorAndAPlaneByNothing) {
    // A sloping plane: every level lies on it (away from the field's border, whose normals
    // come from one side only).
    engine::HeightField plane(70, 70, 2.5f, {0.0f, 0.0f});
    for (int j = 0; j < 70; ++j)
        for (int i = 0; i < 70; ++i) plane.at(i, j) = 0.4f * i - 0.25f * j;
    const frontend::TerrainGeometry flat = frontend::build_terrain_chunks(plane, 16);
    ASSERT_EQ(flat.lods.size(), 5u);  // strides 1, 2, 4, 8, 16
    ASSERT_EQ(flat.columns, 5);
    for (int cj = 1; cj < 4; ++cj)
        for (int ci = 1; ci < 4; ++ci) {
            const frontend::TerrainChunk& c = flat.chunks[static_cast<std::size_t>(cj * 5 + ci)];
            for (float e : c.error) EXPECT_NEAR(e, 0.0f, 1e-3f);
            EXPECT_EQ(frontend::terrain_lod_within(c, 0.01f), flat.lods.size() - 1);
        }

    const engine::HeightField rough = hills(40, 2.5f, {0.0f, 0.0f});
    const frontend::TerrainGeometry g = frontend::build_terrain_chunks(rough, 16);
    for (const frontend::TerrainChunk& c : g.chunks) {
        ASSERT_EQ(c.error.size(), g.lods.size());
        EXPECT_EQ(c.error[0], 0.0f);
        for (std::size_t l = 1; l < g.lods.size(); ++l) {
            EXPECT_GE(c.error[l], c.error[l - 1]);
            // The sample in the middle of the first coarse quad lies on its split, halfway
            // between the split's two ends.
            const int s = g.lods[l].stride, m = s / 2;
            const float coarse = 0.5f * (y_of(g, c, s, 0) + y_of(g, c, 0, s));
            EXPECT_GE(c.error[l] + 1e-4f, std::abs(y_of(g, c, m, m) - coarse)) << l;
        }
        EXPECT_EQ(frontend::terrain_lod_within(c, 0.0f), 0u);
        const std::size_t picked = frontend::terrain_lod_within(c, c.error[2]);
        EXPECT_GE(picked, 2u);
        EXPECT_LE(c.error[picked], c.error[2]);
    }
}

TEST(TerrainChunks, SkirtsCloseEveryGapBetweenChunksAtDifferentLevels) {
    // Sides that are not a multiple of the chunk leave cut chunks along two edges.
    engine::HeightField f(58, 41, 2.5f, {-30.0f, 10.0f});
    for (int j = 0; j < 41; ++j)
        for (int i = 0; i < 58; ++i)
            f.at(i, j) = 12.0f * std::sin(i * 0.7f) * std::cos(j * 0.45f) + 3.0f * std::sin(i * j);
    const frontend::TerrainGeometry g = frontend::build_terrain_chunks(f, 16);
    ASSERT_EQ(g.columns, 4);
    ASSERT_EQ(g.rows, 3);
    ASSERT_EQ(g.chunks.size(), 12u);
    const int n = g.chunk_cells;
    const int levels = static_cast<int>(g.lods.size());
    // The height of chunk c's edge at level l, sample k along side `side`.
    auto edge_at = [&](const frontend::TerrainChunk& c, int l, int side, int k) {
        auto grid = [&](int m) {
            const int i = side == 0 || side == 1 ? m : side == 2 ? 0 : n;
            const int j = side == 2 || side == 3 ? m : side == 0 ? 0 : n;
            return y_of(g, c, i, j);
        };
        const int s = g.lods[static_cast<std::size_t>(l)].stride, k0 = std::min(k / s * s, n - s);
        return glm::mix(grid(k0), grid(k0 + s), static_cast<float>(k - k0) / s);
    };
    for (int seed = 0; seed < 24; ++seed) {
        std::vector<int> level(g.chunks.size());
        for (std::size_t k = 0; k < level.size(); ++k)
            level[k] = static_cast<int>((k * 7 + seed * 13 + k * k * seed) % (levels + 1)) - 1;
        for (std::size_t a = 0; a < g.chunks.size(); ++a) {
            if (level[a] < 0) continue;
            const std::array<bool, 4> need = frontend::terrain_skirts_needed(g, level, a);
            const frontend::TerrainChunk& ca = g.chunks[a];
            const frontend::TerrainLod& lod = g.lods[static_cast<std::size_t>(level[a])];
            const int ci = static_cast<int>(a) % g.columns, cj = static_cast<int>(a) / g.columns;
            const int ni[4] = {ci, ci, ci - 1, ci + 1}, nj[4] = {cj - 1, cj + 1, cj, cj};
            for (int side = 0; side < 4; ++side) {
                SCOPED_TRACE(testing::Message()
                             << "seed " << seed << " chunk " << a << " side " << side);
                const bool edge =
                    ni[side] < 0 || nj[side] < 0 || ni[side] >= g.columns || nj[side] >= g.rows;
                const std::size_t b =
                    edge ? 0 : static_cast<std::size_t>(nj[side] * g.columns + ni[side]);
                EXPECT_EQ(need[side], edge || level[b] != level[a]);
                if (!need[side]) continue;
                // The skirt hangs from this side's edge: every vertex it uses lies on that edge's
                // line, at the edge's height or a skirt's depth below it.
                const float line = side == 0   ? ca.lo.z
                                   : side == 1 ? ca.hi.z
                                   : side == 2 ? ca.lo.x
                                               : ca.hi.x;
                for (std::uint32_t q = lod.skirt_first[side];
                     q < lod.skirt_first[side] + lod.skirt_count; ++q) {
                    const float* p =
                        g.vertices[static_cast<std::size_t>(ca.base_vertex) + g.indices[q]]
                            .position;
                    EXPECT_FLOAT_EQ(side < 2 ? p[2] : p[0], line);
                }
                if (edge || level[b] < 0) continue;
                // Where the neighbour's edge lies below this one, this skirt reaches down to it.
                const int opposite = side ^ 1;
                for (int k = 0; k <= n; ++k) {
                    const float here = edge_at(ca, level[a], side, k);
                    const float there = edge_at(g.chunks[b], level[b], opposite, k);
                    EXPECT_GE(there, here - ca.skirt - 1e-3f) << k;
                }
            }
        }
    }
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
