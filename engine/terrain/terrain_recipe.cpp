// Terrain recipes and the ground they make.
//
//   1. reading a recipe
//   2. noise
//   3. features
//   4. water
#include "engine/terrain/terrain_recipe.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/content_cache.hpp"
#include "engine/core/file_read.hpp"
#include "engine/core/recipe_cache.hpp"

namespace engine {

using recipe_detail::value_or;

// --- 1. reading a recipe ------------------------------------------------------------------------

namespace {

// The negated test also refuses NaN, which a plain v <= 0 would let through; isfinite refuses
// infinity. The failure is reported on the value itself when the key is present, else on the map
// around it.
float positive(const Data& map, const char* key, float fallback) {
    const float v = value_or(map, key, fallback);
    if (!(v > 0.0f) || !std::isfinite(v)) {
        const Data* d = map.find(key);
        (d ? *d : map).fail(std::string(key) + " must be a positive number");
    }
    return v;
}

// An empty list is refused here, so front() and back() on the result are valid. Lines need a
// second point too, which read_feature checks.
std::vector<Vec2> read_points(const Data& d) {
    if (!d.is_list() || d.items.empty()) d.fail("expected a list of [x, z] points");
    std::vector<Vec2> out;
    recipe_detail::PlainContext ctx;
    for (const Data& item : d.items) {
        Vec2 p{0.0f};
        Codec<Vec2>::read(item, p, ctx);
        out.push_back(p);
    }
    return out;
}

Vec2 read_point(const Data& d) {
    recipe_detail::PlainContext ctx;
    Vec2 p{0.0f};
    Codec<Vec2>::read(d, p, ctx);
    return p;
}

// One row per feature key. A new kind needs a row here, a case in read_feature for its settings
// and a case in apply_feature for its shape.
struct KindName {
    const char* name;
    TerrainFeature::Kind kind;
    bool line;  // a list of points (else one point)
};
constexpr KindName kKinds[] = {
    {"ridge", TerrainFeature::Kind::Ridge, true},   {"peak", TerrainFeature::Kind::Peak, false},
    {"valley", TerrainFeature::Kind::Valley, true}, {"slope", TerrainFeature::Kind::Slope, true},
    {"river", TerrainFeature::Kind::River, true},   {"road", TerrainFeature::Kind::Road, true},
    {"pass", TerrainFeature::Kind::Pass, true},     {"flat", TerrainFeature::Kind::Flat, false},
    {"lake", TerrainFeature::Kind::Lake, false},
};

TerrainFeature read_feature(const Data& d) {
    if (!d.is_map()) d.fail("a terrain feature is a map such as {ridge: [[x, z], ...], ...}");
    const KindName* kind = nullptr;
    const Data* where = nullptr;
    // The loop runs through the whole table instead of stopping at the first match, so that a map
    // holding both ridge and road is refused rather than read as whichever comes first.
    for (const KindName& k : kKinds)
        if (const Data* p = d.find(k.name)) {
            if (kind) d.fail("a terrain feature has one kind");
            kind = &k;
            where = p;
        }
    // The code below counts on fail not returning: kind and where are dereferenced next.
    if (!kind)
        d.fail(
            "unknown terrain feature (ridge, peak, valley, slope, river, road, pass, flat, "
            "lake)");
    TerrainFeature f;
    f.kind = kind->kind;
    if (kind->line) {
        f.points = read_points(*where);
        if (f.points.size() < 2) where->fail("a line needs two points or more");
    } else {
        f.points = {read_point(*where)};
    }
    using K = TerrainFeature::Kind;
    f.bank = value_or(d, "bank", 10.0f);
    if (f.bank < 0.0f) d.find("bank")->fail("bank must not be negative");
    switch (f.kind) {
        // Height is not range-checked and defaults to 0. At 0 the feature leaves the ground as it
        // is whatever its roughness, because the crags are scaled by height as well.
        case K::Ridge:
        case K::Peak:
            f.height = value_or(d, "height", 0.0f);
            f.width = positive(d, "width", 100.0f);
            f.roughness = value_or(d, "roughness", f.roughness);
            break;
        case K::Valley:
            f.depth = value_or(d, "depth", 0.0f);
            f.width = positive(d, "width", 100.0f);
            break;
        // A slope keeps its rise in height, so apply_feature reads f.height for it.
        case K::Slope:
            f.height = value_or(d, "rise", 0.0f);
            break;
        case K::River:
            f.width = positive(d, "width", 10.0f);
            f.depth = value_or(d, "depth", 2.0f);
            break;
        case K::Road:
        case K::Pass:
            f.width = positive(d, "width", 6.0f);
            break;
        case K::Flat: {
            recipe_detail::PlainContext ctx;
            const Data* size = d.find("size");
            if (!size) d.fail("a flat needs a size [x, z]");
            Codec<Vec2>::read(*size, f.size, ctx);
            if (!(f.size.x > 0.0f && f.size.y > 0.0f)) size->fail("size must be positive");
            // Strength is the share of the way the ground is pulled to the level: 1 makes it fully
            // flat, 0.5 halves the bumps, 0 does nothing.
            f.strength = std::clamp(value_or(d, "strength", 1.0f), 0.0f, 1.0f);
            break;
        }
        case K::Lake:
            f.radius = positive(d, "radius", 50.0f);
            f.depth = value_or(d, "depth", 3.0f);
            break;
    }
    // For these kinds height is an absolute ground level, not an amount to add as it is for a
    // ridge or peak. The flag is needed because 0 is a valid level; without the key the level is
    // taken from the ground when the feature is applied.
    if ((f.kind == K::Road || f.kind == K::Pass || f.kind == K::Flat) && d.find("height")) {
        f.has_level = true;
        f.level = value_or(d, "height", 0.0f);
    }
    return f;
}

}  // namespace

TerrainRecipe read_terrain_recipe(const Data& d, const std::string& name) {
    if (!d.is_map()) d.fail("a terrain recipe is a map");
    TerrainRecipe r;
    r.name = name;
    r.size = value_or(d, "size", r.size);
    if (!(r.size.x > 0.0f && r.size.y > 0.0f)) d.find("size")->fail("size must be positive");
    r.cell = positive(d, "cell", r.cell);
    if (r.size.x / r.cell > 4096.0f || r.size.y / r.cell > 4096.0f)
        d.find("cell")->fail("more than 4096 samples along a side");
    r.seed = value_or(d, "seed", r.seed);
    if (const Data* n = d.find("noise")) {
        if (!n->is_list()) n->fail("noise is a list of {wavelength, amplitude}");
        for (const Data& o : n->items) {
            if (!o.is_map()) o.fail("an octave is {wavelength, amplitude}");
            r.noise.push_back({positive(o, "wavelength", 100.0f), value_or(o, "amplitude", 1.0f)});
        }
    }
    r.materials.snow_line = value_or(d, "snow_line", r.materials.snow_line);
    r.materials.meadow_line = value_or(d, "meadow_line", r.materials.meadow_line);
    if (const Data* far = d.find("far")) {
        if (!far->is_map()) far->fail("far is {size, cell}");
        const float s = positive(*far, "size", 8000.0f);
        r.far_size = Vec2(s);
        r.far_cell = positive(*far, "cell", r.far_cell);
        if (s / r.far_cell > 1024.0f) far->fail("more than 1024 far samples along a side");
    }
    // List order is kept and matters: build_ground applies the features in this order, each on the
    // ground the earlier ones left.
    if (const Data* f = d.find("features")) {
        if (!f->is_list()) f->fail("features is a list");
        for (const Data& item : f->items) r.features.push_back(read_feature(item));
    }
    return r;
}

namespace {
RecipeCache<TerrainRecipe>& recipes() {
    static RecipeCache<TerrainRecipe> cache(
        "terrain", "terrain", [](const Data& d, const std::string& name) {
            // The source digest covers the name and the file's raw bytes, so it changes even when
            // an edit leaves the parsed values alone. If the file cannot be read here, source
            // keeps its default and the recipe is still returned.
            auto r = std::make_shared<TerrainRecipe>(read_terrain_recipe(d, name));
            const FileRead f = read_regular_file(recipe_root() + "/terrain/" + name + ".yaml");
            if (f.ok) r->source = hex_of(DigestBuilder().add(name).add(f.bytes).finish());
            return r;
        });
    return cache;
}
}  // namespace

TerrainRecipeRef load_terrain_recipe(std::string_view name) {
    return recipes().load(name);
}

void clear_terrain_recipes() {
    recipes().clear();
}

void Codec<TerrainRecipeRef>::read(const Data& d, TerrainRecipeRef& v, LoadContext&) {
    read_recipe_ref(d, v, "expected a terrain recipe name",
                    [](const std::string& n) { return load_terrain_recipe(n); });
}

// --- 2. noise ---------------------------------------------------------------------------------

namespace {

// The coordinates are cast to unsigned first because the products are meant to wrap, which is
// undefined for signed integers; negative lattice points hash just as well. Changing a constant
// changes the noise of every recipe that has any.
std::uint32_t hash3(int x, int z, std::uint32_t seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8da6b343u ^
                      static_cast<std::uint32_t>(z) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    return h ^ (h >> 15);
}

/// The lattice's 65536 slope directions (cosine, sine of the angle), worked out once: the
/// ground samples them millions of times.
struct Gradients {
    // Half a megabyte of floats, so it lives in the static inside gradients() and not on a stack.
    // Its size must match the 0xffff mask that NoiseCursor puts on the hash.
    float dir[65536][2];
    Gradients() {
        for (std::uint32_t k = 0; k < 65536u; ++k) {
            const float a = static_cast<float>(k) * (6.2831853f / 65536.0f);
            dir[k][0] = std::cos(a);
            dir[k][1] = std::sin(a);
        }
    }
};
const Gradients& gradients() {
    static const Gradients g;
    return g;
}

/// Gradient noise in -1..1 with unit feature size (a lattice of random slopes), read at one
/// point after another. It keeps the slopes of the lattice cell it last read in, so that the
/// run of ground samples inside one cell looks them up once; the values do not depend on the
/// order of reading.
class NoiseCursor {
  public:
    explicit NoiseCursor(std::uint32_t seed) : seed_(seed) {}

    float operator()(float x, float z) {
        // Floor, not a cast alone, keeps cells the same size below zero: -0.3 lies in cell -1 at
        // tx = 0.7, where truncation would put it in cell 0 with a negative offset.
        const float fx = std::floor(x), fz = std::floor(z);
        const int ix = static_cast<int>(fx), iz = static_cast<int>(fz);
        // The null test covers the first read. ix_ and iz_ start at 0, so without it a first point
        // in cell (0, 0) would pass for an already loaded cell and read through null pointers.
        if (ix != ix_ || iz != iz_ || !d_[0]) {
            const Gradients& g = gradients();
            d_[0] = g.dir[hash3(ix, iz, seed_) & 0xffffu];
            d_[1] = g.dir[hash3(ix + 1, iz, seed_) & 0xffffu];
            d_[2] = g.dir[hash3(ix, iz + 1, seed_) & 0xffffu];
            d_[3] = g.dir[hash3(ix + 1, iz + 1, seed_) & 0xffffu];
            ix_ = ix;
            iz_ = iz;
        }
        // Each corner contributes its slope dotted with the offset from that corner to the point,
        // so the noise is 0 at the corner itself.
        const float tx = x - fx, tz = z - fz;
        const float c00 = d_[0][0] * tx + d_[0][1] * tz;
        const float c10 = d_[1][0] * (tx - 1.0f) + d_[1][1] * tz;
        const float c01 = d_[2][0] * tx + d_[2][1] * (tz - 1.0f);
        const float c11 = d_[3][0] * (tx - 1.0f) + d_[3][1] * (tz - 1.0f);
        // The weights 6t^5 - 15t^4 + 10t^3 have zero first and second derivatives at 0 and 1, so
        // neighbouring cells join without a crease in the ground.
        const float sx = tx * tx * tx * (tx * (tx * 6.0f - 15.0f) + 10.0f);
        const float sz = tz * tz * tz * (tz * (tz * 6.0f - 15.0f) + 10.0f);
        const float a = c00 + sx * (c10 - c00);
        const float b = c01 + sx * (c11 - c01);
        // Unit slopes reach at most about 0.707, at a cell's middle with the four of them pointing
        // at it: each dot product is 0.707 and so is their blend. The factor, the square root of
        // 2, stretches that to 1.
        return (a + sz * (b - a)) * 1.41421356f;
    }

  private:
    std::uint32_t seed_;
    int ix_ = 0, iz_ = 0;
    const float* d_[4] = {nullptr, nullptr, nullptr, nullptr};
};

float gradient_noise(float x, float z, std::uint32_t seed) {
    return NoiseCursor(seed)(x, z);
}

/// An octave as the noise reads it: its seed and its shift off the lattice, where gradient
/// noise is always zero.
struct Octave {
    float wavelength, amplitude, shift;
    NoiseCursor noise;
};

std::vector<Octave> octaves_of(const TerrainRecipe& r) {
    std::vector<Octave> out;
    // Each octave takes the next seed in a fixed sequence, so adding an octave at the end of the
    // list leaves the earlier ones unchanged, while inserting one reseeds those after it.
    std::uint32_t seed = static_cast<std::uint32_t>(r.seed);
    for (const TerrainOctave& o : r.noise) {
        // The shift falls between 0.37 and about 97.37 lattice cells. Without it each octave would
        // be 0 at x = z = 0, the middle of the ground, whatever its wavelength.
        const float shift =
            static_cast<float>(hash3(7, 13, seed) & 0xffffu) / 65536.0f * 97.0f + 0.37f;
        out.push_back({o.wavelength, o.amplitude, shift, NoiseCursor(seed)});
        seed = seed * 747796405u + 2891336453u;
    }
    return out;
}

// The octaves are not const because their cursors remember the last cell. Two threads must not
// share one set.
float noise_height(std::vector<Octave>& octaves, float x, float z) {
    float h = 0.0f;
    for (Octave& o : octaves)
        h += o.amplitude * o.noise(x / o.wavelength + o.shift, z / o.wavelength - o.shift);
    return h;
}

// --- 3. features --------------------------------------------------------------------------------

/// 1 at the middle, easing to 0 at t = 1 (and beyond).
float bump(float t) {
    // The cut-off is needed because the squared curve climbs again past 1: t = 2 would give 9.
    // Inside, t = 0.5 gives 0.75 squared, 0.5625, and the slope is 0 at both ends, so the middle
    // and the foot blend in smoothly.
    if (t >= 1.0f) return 0.0f;
    const float u = 1.0f - t * t;
    return u * u;
}

float smooth01(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

/// A line cut into pieces of at most step metres.
std::vector<Vec2> densify(const std::vector<Vec2>& line, float step) {
    std::vector<Vec2> out;
    // Each piece gives its start point and the last point is added after the loop. A 45 m segment
    // with a step of 20 becomes three pieces of 15 m. A zero-length segment still gives one point,
    // so the original points all stay in the line. The line must not be empty.
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const float len = glm::length(line[i + 1] - line[i]);
        const int n = std::max(1, static_cast<int>(std::ceil(len / step)));
        for (int k = 0; k < n; ++k)
            out.push_back(glm::mix(line[i], line[i + 1], static_cast<float>(k) / n));
    }
    out.push_back(line.back());
    return out;
}

/// The grid samples within a box, as index ranges (empty when outside).
struct SampleBox {
    int i0, i1, j0, j1;
};
// Both ends are inclusive, rounded outward and then clamped to the grid. A box wholly off the grid
// therefore gives the nearest edge samples; the features' own falloff leaves those unchanged.
SampleBox samples_within(const HeightField& f, Vec2 lo, Vec2 hi) {
    auto index = [&](float v, float origin, int n, bool up) {
        const float g = (v - origin) / f.cell();
        return std::clamp(static_cast<int>(up ? std::ceil(g) : std::floor(g)), 0, n - 1);
    };
    return {index(lo.x, f.origin().x, f.width(), false), index(hi.x, f.origin().x, f.width(), true),
            index(lo.y, f.origin().y, f.depth(), false),
            index(hi.y, f.origin().y, f.depth(), true)};
}

// A Vec2 holds world x and z here, so its y is z and goes with the row j.
Vec2 sample_point(const HeightField& f, int i, int j) {
    return f.origin() + Vec2(static_cast<float>(i), static_cast<float>(j)) * f.cell();
}

std::pair<Vec2, Vec2> bounds_of(const std::vector<Vec2>& pts, float margin) {
    Vec2 lo(1e30f), hi(-1e30f);
    for (Vec2 p : pts) lo = glm::min(lo, p), hi = glm::max(hi, p);
    return {lo - Vec2(margin), hi + Vec2(margin)};
}

/// Runs fn(height&, point) for every sample within margin of the points' bounds.
template <class Fn>
void each_sample_near(HeightField& f, const std::vector<Vec2>& pts, float margin, Fn fn) {
    // The box only narrows the search: around a diagonal line it takes in many samples far from
    // it, so fn must weigh each one by its own distance. A margin smaller than the feature's reach
    // would cut its edge off as a step.
    const auto [lo, hi] = bounds_of(pts, margin);
    const SampleBox b = samples_within(f, lo, hi);
    for (int j = b.j0; j <= b.j1; ++j)
        for (int i = b.i0; i <= b.i1; ++i) fn(f.at(i, j), sample_point(f, i, j));
}

/// The distance walked along a line to each of its points.
std::vector<float> walked_to(const std::vector<Vec2>& line) {
    float total = 0.0f;
    std::vector<float> at(line.size(), 0.0f);
    for (std::size_t i = 1; i < line.size(); ++i)
        at[i] = total += glm::length(line[i] - line[i - 1]);
    return at;
}

/// The level along a line at position s (0..1 over the line's length), from levels at its
/// points (at: walked_to(line)).
float level_along(const std::vector<Vec2>& line, const std::vector<float>& at,
                  const std::vector<float>& levels, float s) {
    // The position s comes from distance_to_line, which measures lengths as walked_to does. With
    // at = {0, 20, 40}, s = 0.75 wants 30 m, halfway between levels[1] and levels[2]. The last
    // segment also takes a want that rounding has pushed past the end, and the floor on span
    // guards against repeated points.
    const float want = s * at.back();
    for (std::size_t i = 1; i < line.size(); ++i)
        if (want <= at[i] || i + 1 == line.size()) {
            const float span = std::max(at[i] - at[i - 1], 1e-6f);
            return glm::mix(levels[i - 1], levels[i],
                            std::clamp((want - at[i - 1]) / span, 0.0f, 1.0f));
        }
    return levels.front();
}

/// Eases the ground toward level where weight says so.
void pull(float& h, float level, float weight) {
    h += (level - h) * std::clamp(weight, 0.0f, 1.0f);
}

/// The levels a line feature takes at its (densified) points.
std::vector<float> line_levels(const TerrainFeature& f, const HeightField& g,
                               const std::vector<Vec2>& line) {
    using K = TerrainFeature::Kind;
    // These heights are read from the ground as earlier features left it, so this must run before
    // the feature changes any sample.
    std::vector<float> levels(line.size());
    if (f.has_level) {
        std::fill(levels.begin(), levels.end(), f.level);
        return levels;
    }
    if (f.kind == K::Pass) {
        // Straight through from one end's ground to the other's: a cut, not a climb.
        const float a = g.height_at(line.front().x, line.front().y);
        const float b = g.height_at(line.back().x, line.back().y);
        // The blend goes by point number, not by distance walked. The divisor is never 0, because
        // a line feature has two points or more and densify keeps them.
        for (std::size_t i = 0; i < line.size(); ++i)
            levels[i] = glm::mix(a, b, static_cast<float>(i) / (line.size() - 1));
        return levels;
    }
    for (std::size_t i = 0; i < line.size(); ++i) levels[i] = g.height_at(line[i].x, line[i].y);
    // A running minimum: ground at 12, 9, 11, 8 gives 12, 9, 9, 8, so the river cuts through the
    // rise at the third point.
    if (f.kind == K::River) {
        // Water runs downhill from the first point: the bed never climbs.
        for (std::size_t i = 1; i < levels.size(); ++i)
            levels[i] = std::min(levels[i], levels[i - 1]);
        return levels;
    }
    // A road follows the ground, smoothed so that it does not copy every bump.
    std::vector<float> smooth = levels;
    // Neighbours are read from levels, not smooth, so the result does not depend on the direction
    // of the pass: 10, 14, 10 gives 12 in the middle. The two ends keep their ground height.
    for (std::size_t i = 1; i + 1 < levels.size(); ++i)
        smooth[i] = (levels[i - 1] + 2.0f * levels[i] + levels[i + 1]) * 0.25f;
    return smooth;
}

/// Ridged noise (sharp crests, gullies between) at a scale set by a feature's width, -0.5..0.5.
class Craggy {
  public:
    // The seeds lie 977 apart because build_ground numbers features one by one; a spacing of 1
    // would make a feature's second layer repeat the next feature's first.
    Craggy(float width, std::uint32_t seed)
        : width_(width),
          noise_{NoiseCursor(seed), NoiseCursor(seed + 977u), NoiseCursor(seed + 2u * 977u),
                 NoiseCursor(seed + 3u * 977u)} {}

    float operator()(Vec2 p) {
        float v = 0.0f, amp = 0.55f;
        float wavelength = width_ * 0.22f;
        // Folding the noise with abs puts a sharp crest wherever it crosses 0. The layers shrink
        // together: a width of 100 gives wavelengths of 22, 9.9, 4.5 and 2 m. The amplitudes sum
        // to about 0.96, which keeps the result within -0.48..0.48.
        for (NoiseCursor& n : noise_) {
            v += amp * (0.5f - std::abs(n(p.x / wavelength, p.y / wavelength)));
            amp *= 0.45f;
            wavelength *= 0.45f;
        }
        return v;
    }

  private:
    float width_;
    NoiseCursor noise_[4];
};

// Changes g in place. Ridge, peak, valley and slope add to the height that is there; the other
// kinds pull it toward a level. So a road listed after a ridge cuts into it, while one listed
// before is buried under it.
void apply_feature(const TerrainFeature& f, HeightField& g, std::uint32_t seed) {
    using K = TerrainFeature::Kind;
    switch (f.kind) {
        case K::Ridge:
        case K::Valley: {
            // Width is measured from foot to foot. A ridge 80 high and 200 wide adds 80 on its
            // line, 80 * 0.5625 = 45 at 50 m from it and nothing from 100 m on, before roughness.
            const float half = f.width * 0.5f;
            const float amount = f.kind == K::Ridge ? f.height : -f.depth;
            Craggy craggy(f.width, seed);
            each_sample_near(g, f.points, half, [&](float& h, Vec2 p) {
                const float b = bump(distance_to_line(p, f.points).first / half);
                if (b == 0.0f) return;  // beyond its foot: nothing to add
                h += amount * b;
                if (f.kind == K::Ridge) h += b * f.height * f.roughness * craggy(p);
            });
            break;
        }
        case K::Peak: {
            const float half = f.width * 0.5f;
            Craggy craggy(f.width, seed);
            each_sample_near(g, f.points, half, [&](float& h, Vec2 p) {
                const float b = bump(glm::length(p - f.points[0]) / half);
                if (b == 0.0f) return;
                h += f.height * b + b * f.height * f.roughness * craggy(p);
            });
            break;
        }
        case K::Slope: {
            // Only the first and last points count. The whole grid is changed, not a strip: ground
            // behind the first point stays, ground past the last rises by the full height, and the
            // ramp between depends only on how far along the line a sample lies. If the ends
            // coincide the projection is 0 and nothing changes.
            const Vec2 a = f.points.front(), b = f.points.back();
            const Vec2 ab = b - a;
            const float len2 = std::max(glm::dot(ab, ab), 1e-6f);
            for (int j = 0; j < g.depth(); ++j)
                for (int i = 0; i < g.width(); ++i)
                    g.at(i, j) +=
                        f.height * smooth01(glm::dot(sample_point(g, i, j) - a, ab) / len2);
            break;
        }
        case K::River:
        case K::Road:
        case K::Pass: {
            // Points at most 20 m apart let the levels follow the ground between widely spaced
            // recipe points.
            const std::vector<Vec2> line = densify(f.points, 20.0f);
            const std::vector<float> levels = line_levels(f, g, line);
            const std::vector<float> at = walked_to(line);
            const float half = f.width * 0.5f;
            // The floor keeps the division below defined for a bank of 0, which then gives an
            // almost vertical edge.
            const float bank = std::max(f.bank, 1e-3f);
            each_sample_near(g, line, half + bank, [&](float& h, Vec2 p) {
                const auto [d, s] = distance_to_line(p, line);
                float level = level_along(line, at, levels, s);
                // The channel is deepest on the line and fades out halfway across the bank. With
                // width 10 and bank 10 the carving ends 10 m from the line, while the pull is full
                // up to 5 m and gone at 15 m.
                if (f.kind == K::River) level -= f.depth * bump(d / (half + bank * 0.5f));
                pull(h, level, 1.0f - smooth01((d - half) / bank));
            });
            break;
        }
        case K::Flat: {
            const Vec2 c = f.points[0];
            // Taken before any sample moves: read inside the loop, the level would drift as the
            // ground around the centre was flattened.
            const float level = f.has_level ? f.level : g.height_at(c.x, c.y);
            const float bank = std::max(f.bank, 1e-3f);
            each_sample_near(
                g, f.points, std::max(f.size.x, f.size.y) * 0.5f + bank, [&](float& h, Vec2 p) {
                    // How far the point lies outside the rectangle on each axis, 0 inside. Taking
                    // its length rounds the bank at the corners.
                    const Vec2 out = glm::max(glm::abs(p - c) - f.size * 0.5f, Vec2(0.0f));
                    pull(h, level, f.strength * (1.0f - smooth01(glm::length(out) / bank)));
                });
            break;
        }
        case K::Lake: {
            const Vec2 c = f.points[0];
            // The shore is the ground height at the centre before digging. The bed meets it at the
            // radius, and the bank then eases from it to the surrounding ground. With radius 50
            // and depth 3 the bed is 3 below the shore in the middle and about 1.7 below at 25 m.
            const float shore = g.height_at(c.x, c.y);
            const float bank = std::max(f.bank, 1e-3f);
            each_sample_near(g, f.points, f.radius + bank, [&](float& h, Vec2 p) {
                const float d = glm::length(p - c);
                const float bed = shore - f.depth * bump(d / f.radius);
                pull(h, bed, 1.0f - smooth01((d - f.radius) / bank));
            });
            break;
        }
    }
}

}  // namespace

float ground_noise(float x, float z, std::uint32_t seed) {
    return gradient_noise(x, z, seed);
}

// Returns the distance and the position along the line as a fraction of its length. For (0,0),
// (30,0), (30,10) and the point (33,5) the nearest spot is 35 m along a 40 m line, so the result
// is {3, 0.875}. On a tie the earlier segment wins; a line of no length gives position 0.
std::pair<float, float> distance_to_line(Vec2 p, const std::vector<Vec2>& line) {
    if (line.empty()) return {0.0f, 0.0f};
    if (line.size() == 1) return {glm::length(p - line[0]), 0.0f};
    // One pass: the way walked to the nearest point is divided by the whole length at the end.
    float best = 1e30f, best_walked = 0.0f, walked = 0.0f;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const Vec2 a = line[i], ab = line[i + 1] - a;
        const float length = glm::length(line[i + 1] - line[i]);
        const float len2 = glm::dot(ab, ab);
        const float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        const float d = glm::length(p - (a + ab * t));
        if (d < best) {
            best = d;
            best_walked = walked + t * length;
        }
        walked += length;
    }
    return {best, walked > 0.0f ? best_walked / walked : 0.0f};
}

// The size is rounded to whole cells and there is one more sample than cells. A side of 100 with
// cell 30 gets 4 samples spanning 90, from -45 to 45, so the grid stays centred on 0.
HeightField ground_grid(Vec2 size, float cell) {
    const int w = static_cast<int>(std::round(size.x / cell)) + 1;
    const int d = static_cast<int>(std::round(size.y / cell)) + 1;
    const Vec2 origin = -Vec2(static_cast<float>(w - 1), static_cast<float>(d - 1)) * cell * 0.5f;
    return HeightField(w, d, cell, origin);
}

// Size and cell are parameters, so one recipe can be built at several extents. The noise depends
// on position alone and agrees between them at the same point.
HeightField build_ground(const TerrainRecipe& r, Vec2 size, float cell) {
    HeightField g = ground_grid(size, cell);
    const int w = g.width(), d = g.depth();
    std::vector<Octave> octaves = octaves_of(r);
    // Rows run along x so that neighbouring samples mostly stay in one lattice cell and the
    // cursors reuse its slopes.
    for (int j = 0; j < d; ++j)
        for (int i = 0; i < w; ++i) {
            const Vec2 p = sample_point(g, i, j);
            g.at(i, j) = noise_height(octaves, p.x, p.y);
        }
    // The multiplication spreads recipe seeds apart. Without it, seed 5's second feature would get
    // the same crags as seed 6's first. Inserting a feature in the list shifts the seeds, and so
    // the crags, of those after it.
    std::uint32_t seed = static_cast<std::uint32_t>(r.seed) * 2654435761u;
    for (const TerrainFeature& f : r.features) apply_feature(f, g, seed++);
    return g;
}

// --- 4. water -------------------------------------------------------------------------------

std::vector<WaterBody> build_water(const TerrainRecipe& r, const HeightField& ground) {
    // The ground must already be built from this recipe, since the water levels are measured up
    // from the carved beds.
    std::vector<WaterBody> out;
    for (const TerrainFeature& f : r.features) {
        if (f.kind == TerrainFeature::Kind::River) {
            WaterBody w;
            w.points = densify(f.points, 10.0f);
            w.width =
                (f.width + f.bank) * 0.8f;  // reaches past the waterline; the banks hide the rest
            for (Vec2 p : w.points) {
                // The bed's deepest point, then most of the way back up toward the banks.
                const float bed = ground.height_at(p.x, p.y);
                // One level per point. With depth 2 the surface lies 1.2 above the bed, about 0.8
                // below the level the river was carved from, unless a later feature reshaped the
                // bed.
                w.levels.push_back(bed + f.depth * 0.6f);
            }
            out.push_back(std::move(w));
        } else if (f.kind == TerrainFeature::Kind::Lake) {
            WaterBody w;
            w.points = {f.points[0]};
            w.radius = f.radius;
            // The centre was dug by the full depth, so this puts the surface about 0.15 of the
            // depth below the shore: depth 3 and shore 10 give a bed at 7 and water at 9.55.
            w.levels = {ground.height_at(f.points[0].x, f.points[0].y) + f.depth * 0.85f};
            out.push_back(std::move(w));
        }
    }
    return out;
}

}  // namespace engine
