#pragma once
// The terrain's geometry for drawing, built once per ground (no GL here, so tests can check
// it): the playable ground in square chunks, each with its levels of detail and a skirt that
// hides the seams between chunks drawn at different detail; the far ground as one mesh with a
// hole where the playable ground lies. The finest level keeps every sample and the height
// field's own triangle split, so the ground drawn near the eye is the ground that is hit.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/terrain/height_field.hpp"

namespace frontend {

struct TerrainVertex {
    float position[3];  // in the terrain's own space
    float normal[3];
};

struct TerrainChunk {
    engine::Vec3 lo, hi;       // bounds in the terrain's own space
    std::int32_t base_vertex;  // first vertex of the chunk in TerrainGeometry::vertices
    // For each level of detail, how far (metres) its surface strays from the finest one: the
    // greatest height between them at any sample, or the bend of the ground the coarse
    // triangles smooth away (the normals' difference times the coarse cell's side), whichever
    // is more. The finest level's is 0, and no level strays less than a finer one.
    std::vector<float> error;
    float skirt = 0.0f;  // how deep its skirt hangs: deeper than any level's gap at its edge
};

/// One level of detail: index ranges shared by every chunk (indices count from a chunk's
/// base vertex): the grid, then the skirt along each side (z = 0, z = max, x = 0, x = max),
/// which is only needed where the chunk on that side is drawn at another level or not at all.
struct TerrainLod {
    int stride = 1;  // samples skipped between vertices
    std::uint32_t first = 0, count = 0;
    std::uint32_t skirt_first[4] = {}, skirt_count = 0;
};

struct TerrainGeometry {
    int chunk_cells = 16;       // cells along a chunk's side
    int columns = 0, rows = 0;  // chunks along x and z: chunk (ci, cj) is chunks[cj * columns + ci]
    std::vector<TerrainVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<TerrainChunk> chunks;
    std::vector<TerrainLod> lods;  // finest first
};

/// The playable ground in chunks of chunk_cells cells (grids whose sides are not a multiple
/// are cut at the edge), with levels of detail stride 1, 2, 4, ... up to the chunk's side,
/// and skirts at least skirt metres deep (deeper where a coarse level strays further).
TerrainGeometry build_terrain_chunks(const engine::HeightField& ground, int chunk_cells = 16,
                                     float skirt = 4.0f);

/// The coarsest level of a chunk whose error is within allowed metres (0: the finest).
std::size_t terrain_lod_within(const TerrainChunk& chunk, float allowed);

/// Which of chunk k's skirts (TerrainLod::skirt_first's sides) a view must draw, given the
/// level each chunk is drawn at (-1: not drawn): those along a neighbour drawn at another
/// level or not drawn, and along the ground's edge.
std::array<bool, 4> terrain_skirts_needed(const TerrainGeometry& g, const std::vector<int>& level,
                                          std::size_t k);

/// A square block of the far ground: its bounds and its range in the index list.
struct FarBlock {
    engine::Vec3 lo, hi;
    std::uint32_t first = 0, count = 0;
};

/// The far ground as triangles (vertices and indices), leaving out the cells that lie wholly
/// inside the hole (min x, min z, max x, max z), where the playable ground is drawn, and
/// lowering the edge of the hole a little so that no gap shows along it. The indices come in
/// blocks of block_cells x block_cells cells (listed in blocks, empty ones left out), so that
/// a view draws only the blocks it sees.
void build_far_mesh(const engine::HeightField& far, engine::Vec4 hole,
                    std::vector<TerrainVertex>& vertices, std::vector<std::uint32_t>& indices,
                    std::vector<FarBlock>& blocks, int block_cells = 16);

}  // namespace frontend
