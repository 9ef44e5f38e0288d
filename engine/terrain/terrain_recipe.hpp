#pragma once
// Terrain recipes: content/terrain/NAME.yaml. A recipe gives the size of the ground, the noise
// octaves that roughen it (from a seed), and the features a level designer places by hand, in
// the order they apply:
//
//   size: [1600, 1600]          # metres along x and z, centred on the terrain's object
//   cell: 2.5                   # metres between height samples
//   seed: 11
//   noise: [{wavelength: 600, amplitude: 30}, {wavelength: 90, amplitude: 4}]
//   snow_line: 260              # metres; flat ground above it holds snow (default: none)
//   meadow_line: 40             # metres; flat ground below it is meadow, above it grass
//   far: {size: 9000, cell: 45} # render-only ground beyond the playable area
//   features:
//     - {ridge: [[-400, 300], [400, 260]], height: 70, width: 220}
//     - {peak: [600, 900], height: 320, width: 500, roughness: 0.35}  # crags: share of height
//     - {valley: [[0, -300], [0, 400]], depth: 25, width: 160}
//     - {slope: [[0, 0], [0, 300]], rise: 40}              # a long ramp from the first point
//     - {river: [[-800, 120], [800, 60]], width: 14, depth: 2.5, bank: 18}
//     - {road: [[0, -60], [0, 40], [30, 120]], width: 6, bank: 8}
//     - {pass: [[200, 0], [300, 400]], width: 30, bank: 60}  # a way through, flat across
//     - {flat: [0, 20], size: [40, 30], bank: 15}           # a pad for buildings
//     - {flat: [0, 0], size: [90, 120], bank: 60, strength: 0.8}  # gentler, not level
//     - {lake: [300, -200], radius: 80, depth: 4, bank: 30}
//
// Ridges, peaks, valleys and slopes add to the height; rivers, roads, passes, flats and lakes
// pull the ground toward a level of their own (taken from the ground under them as it is when
// their turn comes, unless they give `height`), easing back over `bank` metres.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/data.hpp"
#include "engine/core/math.hpp"
#include "engine/core/type_registry.hpp"
#include "engine/terrain/height_field.hpp"

namespace engine {

struct TerrainOctave {
    float wavelength = 100.0f;  // metres
    float amplitude = 1.0f;     // metres, peak to mean
};

struct TerrainFeature {
    enum class Kind { Ridge, Peak, Valley, Slope, River, Road, Pass, Flat, Lake };
    Kind kind = Kind::Ridge;
    std::vector<Vec2> points;  // a line (ridge, valley, slope, river, road, pass) or one point
    float height = 0.0f;       // ridge and peak: metres added at the crest; slope: the rise
    float depth = 0.0f;        // valley, river, lake: metres below the ground around
    float width = 0.0f;        // metres across (ridge, peak, valley: the whole foot)
    Vec2 size{0.0f};           // flat: the pad's extent
    float radius = 0.0f;       // lake
    float bank = 10.0f;        // metres over which a level eases back into the ground
    float roughness = 0.35f;   // ridge and peak: crags and gullies, as a share of the height
    float strength = 1.0f;     // flat: how far the ground is pulled to its level (0..1)
    bool has_level = false;    // a level given in the recipe (`height` of a road, pass, flat)
    float level = 0.0f;
};

/// A surface of water: a river's strip (a line with a width) or a lake (a disc), at a level.
struct WaterBody {
    std::vector<Vec2> points;   // the river's middle line, or the lake's centre
    std::vector<float> levels;  // the water level at each point
    float width = 0.0f;         // river: metres across
    float radius = 0.0f;        // lake: metres
};

struct TerrainRecipe {
    std::string name;
    Vec2 size{1000.0f, 1000.0f};
    float cell = 2.5f;
    int seed = 1;
    std::vector<TerrainOctave> noise;
    MaterialRules materials;
    Vec2 far_size{0.0f};  // 0: no ground beyond the playable area
    float far_cell = 40.0f;
    std::vector<TerrainFeature> features;
    /// For a recipe read from its file: the digest of the file's bytes (empty otherwise). The
    /// ground of such a recipe is kept in the content cache under it.
    std::string source;
};
using TerrainRecipeRef = std::shared_ptr<const TerrainRecipe>;

/// Reads a recipe's data; throws ContentError at the offending line.
TerrainRecipe read_terrain_recipe(const Data& d, const std::string& name);
/// The recipe content/terrain/NAME.yaml, read once and kept.
TerrainRecipeRef load_terrain_recipe(std::string_view name);
/// Forgets every recipe read so far.
void clear_terrain_recipes();

/// The ground of a recipe sampled over size metres (centred on the terrain's origin) every
/// cell metres: noise first, then each feature in order. The playable ground is
/// build_ground(r, r.size, r.cell); the far ground is the same recipe on a coarser grid.
HeightField build_ground(const TerrainRecipe& r, Vec2 size, float cell);
/// The grid build_ground samples (every height zero).
HeightField ground_grid(Vec2 size, float cell);
/// The water surfaces of a recipe's rivers and lakes, their levels read from ground (built
/// from the same recipe).
std::vector<WaterBody> build_water(const TerrainRecipe& r, const HeightField& ground);

/// Gradient noise in -1..1 with unit feature size, from a seed (for anything that varies over
/// the ground).
float ground_noise(float x, float z, std::uint32_t seed);

/// Shortest distance from p to a polyline, and the position along it (0 at the first point,
/// 1 at the last) of the nearest point.
std::pair<float, float> distance_to_line(Vec2 p, const std::vector<Vec2>& line);

/// A terrain recipe field: a recipe name, or null for none.
template <>
struct Codec<TerrainRecipeRef> {
    static void read(const Data& d, TerrainRecipeRef& v, LoadContext&);
    static std::string write(const TerrainRecipeRef& v) { return v ? v->name : "null"; }
};

}  // namespace engine
