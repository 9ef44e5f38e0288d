#include "frontend/render/terrain_mesh.hpp"

#include <algorithm>
#include <utility>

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

/// How far the level of stride s strays from the finest surface over the chunk whose first
/// sample is (i0, j0) (TerrainChunk::error), and the greatest height between them alone. A
/// fine sample at (u, v) within its coarse quad lies on the quad's triangle on its side of
/// the split, (i + s, j) - (i, j + s).
std::pair<float, float> chunk_error(const engine::HeightField& f, int i0, int j0, int n, int s) {
    auto h = [&](int i, int j) {
        return f.sample(std::min(i0 + i, f.width() - 1), std::min(j0 + j, f.depth() - 1));
    };
    auto nrm = [&](int i, int j) {
        return f.sample_normal(std::min(i0 + i, f.width() - 1), std::min(j0 + j, f.depth() - 1));
    };
    const float span = static_cast<float>(s) * f.cell();
    float worst = 0.0f, highest = 0.0f;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const int qi = std::min(i / s * s, n - s), qj = std::min(j / s * s, n - s);
            const float u = static_cast<float>(i - qi) / s, v = static_cast<float>(j - qj) / s;
            float height;
            Vec3 normal;
            if (u + v <= 1.0f) {
                const float a = h(qi, qj);
                height = a + u * (h(qi + s, qj) - a) + v * (h(qi, qj + s) - a);
                const Vec3 na = nrm(qi, qj);
                normal = na + u * (nrm(qi + s, qj) - na) + v * (nrm(qi, qj + s) - na);
            } else {
                const float d = h(qi + s, qj + s);
                height = d + (1.0f - u) * (h(qi, qj + s) - d) + (1.0f - v) * (h(qi + s, qj) - d);
                const Vec3 nd = nrm(qi + s, qj + s);
                normal =
                    nd + (1.0f - u) * (nrm(qi, qj + s) - nd) + (1.0f - v) * (nrm(qi + s, qj) - nd);
            }
            highest = std::max(highest, std::abs(height - h(i, j)));
            worst = std::max({worst, highest, glm::length(normal - nrm(i, j)) * span});
        }
    return {worst, highest};
}

}  // namespace

std::size_t terrain_lod_within(const TerrainChunk& chunk, float allowed) {
    std::size_t level = 0;
    while (level + 1 < chunk.error.size() && chunk.error[level + 1] <= allowed) ++level;
    return level;
}

std::array<bool, 4> terrain_skirts_needed(const TerrainGeometry& g, const std::vector<int>& level,
                                          std::size_t k) {
    const int ci = static_cast<int>(k) % g.columns, cj = static_cast<int>(k) / g.columns;
    const int side_ci[4] = {ci, ci, ci - 1, ci + 1}, side_cj[4] = {cj - 1, cj + 1, cj, cj};
    std::array<bool, 4> out{};
    for (int side = 0; side < 4; ++side) {
        const int ni = side_ci[side], nj = side_cj[side];
        const bool inside = ni >= 0 && nj >= 0 && ni < g.columns && nj < g.rows;
        out[side] = !inside || level[static_cast<std::size_t>(nj * g.columns + ni)] != level[k];
    }
    return out;
}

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
        lod.count = static_cast<std::uint32_t>(g.indices.size()) - lod.first;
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
        for (int side = 0; side < 4; ++side) {
            lod.skirt_first[side] = static_cast<std::uint32_t>(g.indices.size());
            for (int k = 0; k < n; k += s) {
                const std::uint32_t a = edge_vertex(side, k), b = edge_vertex(side, k + s);
                const std::uint32_t la = skirt0 + side * row + k, lb = skirt0 + side * row + k + s;
                g.indices.insert(g.indices.end(), {a, la, b, b, la, lb});
            }
            lod.skirt_count = static_cast<std::uint32_t>(g.indices.size()) - lod.skirt_first[side];
        }
        g.lods.push_back(lod);
    }
    // The chunks: each its own (n + 1)^2 grid plus four skirt rows. Samples past the field's
    // edge repeat its last row (a thin sliver at the far edge, never seen from inside).
    g.columns = (f.width() - 2) / n + 1;
    g.rows = (f.depth() - 2) / n + 1;
    for (int cj = 0; cj < g.rows; ++cj)
        for (int ci = 0; ci < g.columns; ++ci) {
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
            // A gap between two chunks' edges is no deeper than the coarser one strays.
            float deepest = 0.0f;
            for (const TerrainLod& lod : g.lods) {
                const auto [error, height] = lod.stride == 1
                                                 ? std::pair<float, float>{0.0f, 0.0f}
                                                 : chunk_error(f, i0, j0, n, lod.stride);
                c.error.push_back(std::max(c.error.empty() ? 0.0f : c.error.back(), error));
                deepest = std::max(deepest, height);
            }
            c.skirt = std::max(skirt, deepest + 1.0f);
            for (int j = 0; j <= n; ++j)
                for (int i = 0; i <= n; ++i) add(i0 + i, j0 + j, 0.0f);
            for (int k = 0; k <= n; ++k) add(i0 + k, j0, c.skirt);
            for (int k = 0; k <= n; ++k) add(i0 + k, j0 + n, c.skirt);
            for (int k = 0; k <= n; ++k) add(i0, j0 + k, c.skirt);
            for (int k = 0; k <= n; ++k) add(i0 + n, j0 + k, c.skirt);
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
