#include "frontend/render/terrain_mesh.hpp"

#include <algorithm>

namespace frontend {

using engine::Vec3;

namespace {

TerrainVertex vertex(const engine::HeightField& f, int i, int j, float drop = 0.0f) {
    const engine::Vec2 p =
        f.origin() + engine::Vec2(static_cast<float>(i), static_cast<float>(j)) * f.cell();
    const Vec3 n = f.sample_normal(i, j);
    return {{p.x, f.sample(i, j) - drop, p.y}, {n.x, n.y, n.z}};
}

/// The two triangles of a quad of corners (i, j) .. (i + s, j + s) in a grid of row vertices,
/// split as the height field splits its cells: along (i + s, j) - (i, j + s).
void quad(std::vector<std::uint32_t>& out, int row, int i, int j, int s) {
    auto at = [&](int x, int z) { return static_cast<std::uint32_t>(z * row + x); };
    out.insert(out.end(), {at(i, j), at(i, j + s), at(i + s, j), at(i + s, j), at(i, j + s),
                           at(i + s, j + s)});
}

}  // namespace

TerrainGeometry build_terrain_chunks(const engine::HeightField& f, int n, float skirt) {
    TerrainGeometry g;
    g.chunk_cells = n;
    if (f.empty()) return g;
    const int row = n + 1;
    // The shared index lists: the grid at each stride, then its skirt (a wall hanging from
    // the chunk's four edges, made of the 4 * row vertices after the grid).
    for (int s = 1; s <= n; s *= 2) {
        TerrainLod lod;
        lod.stride = s;
        lod.first = static_cast<std::uint32_t>(g.indices.size());
        for (int j = 0; j < n; j += s)
            for (int i = 0; i < n; i += s) quad(g.indices, row, i, j, s);
        const std::uint32_t skirt0 = static_cast<std::uint32_t>(row * row);
        auto edge_vertex = [&](int side, int k) {  // grid vertex k along side 0..3
            switch (side) {
                case 0:
                    return static_cast<std::uint32_t>(k);  // z = 0
                case 1:
                    return static_cast<std::uint32_t>(n * row + k);  // z = n
                case 2:
                    return static_cast<std::uint32_t>(k * row);  // x = 0
                default:
                    return static_cast<std::uint32_t>(k * row + n);  // x = n
            }
        };
        for (int side = 0; side < 4; ++side)
            for (int k = 0; k < n; k += s) {
                const std::uint32_t a = edge_vertex(side, k), b = edge_vertex(side, k + s);
                const std::uint32_t la = skirt0 + side * row + k, lb = skirt0 + side * row + k + s;
                g.indices.insert(g.indices.end(), {a, la, b, b, la, lb});
            }
        lod.count = static_cast<std::uint32_t>(g.indices.size()) - lod.first;
        g.lods.push_back(lod);
    }
    // The chunks: each its own (n + 1)^2 grid plus four skirt rows. Samples past the field's
    // edge repeat its last row (a thin sliver at the far edge, never seen from inside).
    for (int cj = 0; cj * n < f.depth() - 1; ++cj)
        for (int ci = 0; ci * n < f.width() - 1; ++ci) {
            TerrainChunk c;
            c.base_vertex = static_cast<std::int32_t>(g.vertices.size());
            c.lo = Vec3(1e30f);
            c.hi = Vec3(-1e30f);
            auto add = [&](int i, int j, float drop) {
                const TerrainVertex v =
                    vertex(f, std::min(i, f.width() - 1), std::min(j, f.depth() - 1), drop);
                g.vertices.push_back(v);
                const Vec3 p(v.position[0], v.position[1], v.position[2]);
                c.lo = glm::min(c.lo, p);
                c.hi = glm::max(c.hi, p);
            };
            const int i0 = ci * n, j0 = cj * n;
            for (int j = 0; j <= n; ++j)
                for (int i = 0; i <= n; ++i) add(i0 + i, j0 + j, 0.0f);
            for (int k = 0; k <= n; ++k) add(i0 + k, j0, skirt);
            for (int k = 0; k <= n; ++k) add(i0 + k, j0 + n, skirt);
            for (int k = 0; k <= n; ++k) add(i0, j0 + k, skirt);
            for (int k = 0; k <= n; ++k) add(i0 + n, j0 + k, skirt);
            g.chunks.push_back(c);
        }
    return g;
}

void build_far_mesh(const engine::HeightField& f, engine::Vec4 hole,
                    std::vector<TerrainVertex>& vertices, std::vector<std::uint32_t>& indices,
                    std::vector<FarBlock>& blocks, int block_cells) {
    vertices.clear();
    indices.clear();
    blocks.clear();
    if (f.empty()) return;
    const float c = f.cell();
    for (int j = 0; j < f.depth(); ++j)
        for (int i = 0; i < f.width(); ++i) {
            TerrainVertex v = vertex(f, i, j);
            const float x = v.position[0], z = v.position[2];
            // Inside or on the hole's edge: tucked under the playable ground's skirt.
            if (x >= hole.x - 0.5f * c && x <= hole.z + 0.5f * c && z >= hole.y - 0.5f * c &&
                z <= hole.w + 0.5f * c)
                v.position[1] -= 3.0f;
            vertices.push_back(v);
        }
    const int row = f.width();
    const int n = std::max(block_cells, 1);
    for (int bj = 0; bj + 1 < f.depth(); bj += n)
        for (int bi = 0; bi + 1 < f.width(); bi += n) {
            FarBlock b;
            b.first = static_cast<std::uint32_t>(indices.size());
            b.lo = Vec3(1e30f);
            b.hi = Vec3(-1e30f);
            for (int j = bj; j < std::min(bj + n, f.depth() - 1); ++j)
                for (int i = bi; i < std::min(bi + n, f.width() - 1); ++i) {
                    const float x0 = f.origin().x + i * c, z0 = f.origin().y + j * c;
                    if (x0 >= hole.x && x0 + c <= hole.z && z0 >= hole.y && z0 + c <= hole.w)
                        continue;
                    quad(indices, row, i, j, 1);
                    for (int k :
                         {j * row + i, j * row + i + 1, (j + 1) * row + i, (j + 1) * row + i + 1}) {
                        const float* p = vertices[static_cast<std::size_t>(k)].position;
                        b.lo = glm::min(b.lo, Vec3(p[0], p[1], p[2]));
                        b.hi = glm::max(b.hi, Vec3(p[0], p[1], p[2]));
                    }
                }
            b.count = static_cast<std::uint32_t>(indices.size()) - b.first;
            if (b.count > 0) blocks.push_back(b);
        }
}

}  // namespace frontend
