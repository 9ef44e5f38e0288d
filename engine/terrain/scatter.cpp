/*
 * Turns a scenery recipe into placed instances and gives the solid ones a collision mesh. Reading
 * checks the recipe and fills in defaults, so placement can divide by its values without testing
 * them again. Placement walks a jittered grid for each layer and drops candidates by patch,
 * cleared area, slope and material, drawing its random numbers from a hash of cell and seed
 * instead of a running generator. The component places the collider layers at creation and the
 * full set on the first request for it, and the two agree on the solid pieces as long as recipe,
 * density, position and ground are unchanged.
 */
#include "engine/terrain/scatter.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/recipe_cache.hpp"
#include "engine/core/runtime.hpp"
#include "engine/physics/physics.hpp"

namespace engine {

using recipe_detail::value_or;

// --- the recipe ---------------------------------------------------------------------------------

namespace {

TerrainMaterial material_named(const Data& d) {
    static const std::pair<const char*, TerrainMaterial> names[] = {
        {"grass", TerrainMaterial::Grass},
        {"meadow", TerrainMaterial::Meadow},
        {"dirt", TerrainMaterial::Dirt},
        {"rock", TerrainMaterial::Rock},
        {"snow", TerrainMaterial::Snow}};
    for (const auto& [n, m] : names)
        if (d.is_scalar() && d.scalar == n) return m;
    // No return follows, so this relies on fail not coming back to its caller.
    d.fail("expected a ground material (grass, meadow, dirt, rock, snow)");
}

std::vector<Vec2> points_of(const Data& d) {
    if (!d.is_list() || d.items.size() < 2) d.fail("a line is a list of two [x, z] points or more");
    std::vector<Vec2> out;
    recipe_detail::PlainContext ctx;
    for (const Data& i : d.items) {
        Vec2 p{0.0f};
        Codec<Vec2>::read(i, p, ctx);
        out.push_back(p);
    }
    return out;
}

}  // namespace

ScatterRecipe read_scatter_recipe(const Data& d, const std::string& name) {
    if (!d.is_map()) d.fail("a scenery recipe is a map");
    ScatterRecipe r;
    r.name = name;
    r.seed = value_or(d, "seed", r.seed);
    r.area = value_or(d, "area", r.area);
    recipe_detail::PlainContext ctx;
    if (const Data* k = d.find("keep_clear")) {
        if (!k->is_list()) k->fail("keep_clear is a list");
        for (const Data& c : k->items) {
            KeepClear kc;
            // The first key found decides the shape, in the order rect, line, point; further shape
            // keys in the same entry are not read.
            if (const Data* rect = c.find("rect")) {
                kc.shape = KeepClear::Shape::Rect;
                Codec<Vec4>::read(*rect, kc.rect, ctx);
            } else if (const Data* line = c.find("line")) {
                kc.shape = KeepClear::Shape::Line;
                kc.line = points_of(*line);
                kc.width = value_or(c, "width", 10.0f);
            } else if (const Data* point = c.find("point")) {
                kc.shape = KeepClear::Shape::Point;
                Vec2 p{0.0f};
                Codec<Vec2>::read(*point, p, ctx);
                kc.line = {p};
                // A point shares the line's fields: its position is the single entry of line and
                // its radius goes in width, which kept_clear uses whole here but halves for a
                // line.
                kc.width = value_or(c, "radius", 10.0f);
            } else {
                c.fail("keep_clear takes a rect, a line or a point");
            }
            r.keep_clear.push_back(kc);
        }
    }
    const Data* layers = d.find("layers");
    if (!layers || !layers->is_list()) d.fail("a scenery recipe needs a list of layers");
    for (const Data& l : layers->items) {
        if (!l.is_map()) l.fail("a layer is a map");
        ScatterLayer s;
        s.kind = value_or<std::string>(l, "kind", "");
        if (s.kind.empty()) l.fail("a layer needs a kind");
        s.density = value_or(l, "density", s.density);
        // Written as a negated test so that NaN is refused too. The default density passes, so a
        // failure means the key is present and find has something to report on.
        if (!(s.density > 0.0f) || s.density > 20000.0f)
            l.find("density")->fail("density must be 0..20000 a hectare");
        // Placement divides by cluster, so it is kept at 1 m or more.
        s.cluster = std::max(value_or(l, "cluster", s.cluster), 1.0f);
        s.cover = std::clamp(value_or(l, "cover", s.cover), 0.0f, 1.0f);
        s.scale = value_or(l, "scale", s.scale);
        s.steep = value_or(l, "steep", s.steep);
        s.reach = value_or(l, "reach", s.reach);
        if (const Data* on = l.find("on")) {
            if (!on->is_list()) on->fail("on is a list of ground materials");
            // A given list replaces the default materials instead of adding to them; an empty one
            // makes the layer grow nowhere.
            s.on.clear();
            for (const Data& m : on->items) s.on.push_back(material_named(m));
        }
        const std::string collider = value_or<std::string>(l, "collider", "none");
        if (collider == "trunk")
            s.collider = ScatterLayer::Collider::Trunk;
        else if (collider == "rock")
            s.collider = ScatterLayer::Collider::Rock;
        else if (collider != "none")
            l.find("collider")->fail("collider is trunk, rock or none");
        r.layers.push_back(s);
    }
    return r;
}

ScatterRecipeRef load_scatter_recipe(std::string_view name) {
    static RecipeCache<ScatterRecipe> cache(
        "scenery", "scenery", [](const Data& d, const std::string& n) {
            return std::make_shared<ScatterRecipe>(read_scatter_recipe(d, n));
        });
    return cache.load(name);
}

void Codec<ScatterRecipeRef>::read(const Data& d, ScatterRecipeRef& v, LoadContext&) {
    read_recipe_ref(d, v, "expected a scenery recipe name",
                    [](const std::string& n) { return load_scatter_recipe(n); });
}

// --- placement ---------------------------------------------------------------------------------

namespace {

// Mixes three integers into a repeatable number from 0 up to but not including 1. Unsigned
// arithmetic lets the products wrap without undefined behaviour, and changing any constant moves
// the scenery of every recipe.
float hash01(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    std::uint32_t h = a * 0x8da6b343u ^ b * 0xd8163841u ^ c * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    // The low 24 bits are kept because a float holds every 24-bit integer exactly, so the division
    // cannot round up to 1.
    return static_cast<float>(h & 0xffffffu) / 16777216.0f;
}

// Tests a position relative to the scatter's object, before the centre is added. A rect needs its
// lower corner first, since reversed corners match nothing.
bool kept_clear(const ScatterRecipe& r, Vec2 p) {
    for (const KeepClear& k : r.keep_clear) {
        switch (k.shape) {
            case KeepClear::Shape::Rect:
                if (p.x >= k.rect.x && p.x <= k.rect.z && p.y >= k.rect.y && p.y <= k.rect.w)
                    return true;
                break;
            case KeepClear::Shape::Line:
                if (distance_to_line(p, k.line).first < k.width * 0.5f) return true;
                break;
            case KeepClear::Shape::Point:
                if (glm::length(p - k.line[0]) < k.width) return true;
                break;
        }
    }
    return false;
}

}  // namespace

std::vector<ScatterInstance> place_scatter(const ScatterRecipe& r, const Terrain& ground,
                                           Vec3 centre, float density, bool colliders_only) {
    std::vector<ScatterInstance> out;
    if (density <= 0.0f) return out;
    for (std::size_t li = 0; li < r.layers.size(); ++li) {
        const ScatterLayer& l = r.layers[li];
        // Skipping leaves li untouched, so a layer has the same seed and the same instances
        // whether or not the others are placed.
        if (colliders_only && l.collider == ScatterLayer::Collider::None) continue;
        // One candidate in each cell of a grid as fine as the density asks for.
        const float spacing = 100.0f / std::sqrt(l.density * density);
        // A hectare is 100 m by 100 m, so a density of 25 gives a spacing of 20 m and 5 by 5
        // candidates. The count is rounded down, leaving any remainder of the area without cells
        // on its far sides.
        const int nx = static_cast<int>(r.area.x / spacing),
                  nz = static_cast<int>(r.area.y / spacing);
        // Each layer gets its own seed from its index, so reordering layers changes where they
        // grow. The offsets seed to seed + 5 give one candidate independent draws for x, z,
        // thinning, yaw, scale and tint.
        const std::uint32_t seed =
            static_cast<std::uint32_t>(r.seed) * 7919u + static_cast<std::uint32_t>(li) * 104729u;
        for (int j = 0; j < nz; ++j)
            for (int i = 0; i < nx; ++i) {
                const auto ui = static_cast<std::uint32_t>(i), uj = static_cast<std::uint32_t>(j);
                const Vec2 local(
                    -r.area.x * 0.5f + (static_cast<float>(i) + hash01(ui, uj, seed)) * spacing,
                    -r.area.y * 0.5f +
                        (static_cast<float>(j) + hash01(ui, uj, seed + 1)) * spacing);
                // Patches: where the slow noise stands above the share the layer leaves bare.
                const float patch = 0.5f + 0.5f * ground_noise(local.x / l.cluster + 0.31f,
                                                               local.y / l.cluster - 0.17f, seed);
                if (patch < 1.0f - l.cover) continue;
                // Thinner toward a patch's edge.
                if (hash01(ui, uj, seed + 2) > std::min(1.0f, (patch - (1.0f - l.cover)) * 6.0f))
                    continue;
                if (kept_clear(r, local)) continue;
                // The height is only a placeholder: the ground queries below use x and z, and
                // on_ground supplies the final position.
                const Vec3 world(centre.x + local.x, 0.0f, centre.z + local.y);
                if (!ground.covers(world)) continue;
                if (1.0f - ground.normal_at(world).y > l.steep) continue;
                const TerrainMaterial m = ground.material_at(world);
                if (std::find(l.on.begin(), l.on.end(), m) == l.on.end()) continue;
                ScatterInstance s;
                s.position = ground.on_ground(world);
                s.yaw = hash01(ui, uj, seed + 3) * 360.0f;
                s.scale = glm::mix(l.scale.x, l.scale.y, hash01(ui, uj, seed + 4));
                s.tint = hash01(ui, uj, seed + 5);
                s.layer = static_cast<int>(li);
                out.push_back(s);
            }
    }
    return out;
}

// --- the component -----------------------------------------------------------------------------

void Scatter::describe(TypeBuilder<Scatter>& t) {
    t.field("recipe", &Scatter::recipe);
    t.field("density", &Scatter::density);
}

namespace {

/// The solid part of an obstacle as triangles: a six-sided trunk or a squat rock.
void add_obstacle(const ScatterInstance& s, ScatterLayer::Collider kind, Vec3 origin,
                  std::vector<Vec3>& v, std::vector<int>& idx) {
    const int base = static_cast<int>(v.size());
    const float a0 = glm::radians(s.yaw);
    if (kind == ScatterLayer::Collider::Trunk) {
        // At scale 1 the trunk is 0.28 m in radius and starts 0.3 m below the instance's position,
        // so sloping ground does not leave a gap under it; its top is then at 5.7 m.
        const float r = 0.28f * s.scale, h = 6.0f * s.scale;
        for (int k = 0; k < 6; ++k) {
            const float a = a0 + static_cast<float>(k) * 1.0471976f;
            const Vec3 p = s.position - origin + Vec3(std::cos(a) * r, -0.3f, std::sin(a) * r);
            v.push_back(p);
            v.push_back(p + Vec3(0.0f, h, 0.0f));
        }
        // Vertices come in pairs, bottom at base + 2k and top right after it. The modulo joins the
        // sixth side back to the first.
        for (int k = 0; k < 6; ++k) {
            const int a = base + 2 * k, b = base + 2 * ((k + 1) % 6);
            idx.insert(idx.end(), {a, b, a + 1, b, b + 1, a + 1});
        }
        // The top is a fan of four triangles from the first top vertex; the buried bottom is left
        // open.
        for (int k = 1; k + 1 < 6; ++k)
            idx.insert(idx.end(), {base + 1, base + 2 * k + 1, base + 2 * k + 3});
        return;
    }
    const Vec3 half = Vec3(0.8f, 0.55f, 0.65f) * s.scale;
    const float c = std::cos(a0), sn = std::sin(a0);
    for (int k = 0; k < 8; ++k) {
        // The bits of k choose the corner: 1 for the x side, 2 for top or bottom, 4 for the z
        // side. Corner 5 is therefore +x, bottom, +z, and the faces table relies on this
        // numbering.
        const Vec3 q((k & 1 ? 1.0f : -1.0f) * half.x, (k & 2 ? 2.0f * half.y : -0.2f),
                     (k & 4 ? 1.0f : -1.0f) * half.z);
        v.push_back(s.position - origin + Vec3(q.x * c - q.z * sn, q.y, q.x * sn + q.z * c));
    }
    static const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6},
                                     {0, 1, 4}, {1, 5, 4}, {2, 6, 3}, {3, 6, 7},
                                     {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    for (const auto& f : faces) idx.insert(idx.end(), {base + f[0], base + f[1], base + f[2]});
}

}  // namespace

void Scatter::on_create() {
    if (!recipe) return;
    const Vec3 centre = object().position();
    Terrain* ground = Terrain::under(centre);
    if (!ground) return;
    // Passing true limits the work to layers with a collider, so add_obstacle is never handed
    // Collider::None, which it would build as a rock.
    obstacles_ = place_scatter(*recipe, *ground, centre, density, true);
    if (obstacles_.empty()) return;
    Object& holder = runtime().create_object("Obstacles", &object());
    std::vector<Vec3> vertices;
    std::vector<int> indices;
    for (const ScatterInstance& s : obstacles_)
        add_obstacle(s, recipe->layers[static_cast<std::size_t>(s.layer)].collider, centre,
                     vertices, indices);
    // The vertices are offsets from centre, not world positions, and all obstacles share this one
    // mesh.
    holder.add_component<MeshCollider>()->set_mesh(std::move(vertices), std::move(indices));
}

const std::vector<ScatterInstance>& Scatter::instances() {
    // Only the first call with a recipe places anything, so the terrain must be under the object
    // by then. Later changes to recipe, density or position do not alter the list.
    if (!all_made_ && recipe) {
        all_made_ = true;
        if (Terrain* ground = Terrain::under(object().position()))
            all_ = place_scatter(*recipe, *ground, object().position(), density, false);
    }
    return all_;
}

ENGINE_REGISTER_COMPONENT(Scatter)

}  // namespace engine
