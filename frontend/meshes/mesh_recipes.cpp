// The model generators. Every model stands on y = 0 and faces +z; sizes are in metres.
//
//   1. recipe names and files
//   2. the builder (boxes, cylinders, lumps, all transformed and coloured)
//   3. one generator per kind
#include "frontend/meshes/mesh_recipes.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/type_registry.hpp"
#include "frontend/meshes/creature_meshes.hpp"
#include "frontend/meshes/mesh_builder.hpp"

namespace frontend {

using engine::Mat4;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

// --- 1. recipe names and files --------------------------------------------------------------

const std::vector<std::string>& mesh_kinds() {
    static const std::vector<std::string> kinds{
        "conifer", "broadleaf",  "dead_tree", "bush",       "terrain",    "tree",
        "rock",    "building",   "deer",      "soldier",    "prisoner",   "hunter",
        "vehicle", "jeep",       "truck",     "tank",       "helicopter", "jet",
        "turret",  "barrel",     "fuel_tank", "checkpoint", "bullet",     "stand",
        "fence",   "rail_fence", "cabin",     "barracks",   "watchtower"};
    return kinds;
}

std::string kind_from_name(std::string_view name) {
    std::string lower;
    for (char c : name)
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    // Words that scenes use for the things the kinds show, besides the kinds' own names.
    static const std::vector<std::pair<std::string, std::string>> words = [] {
        std::vector<std::pair<std::string, std::string>> w{
            {"player", "hunter"},   {"guard", "soldier"},      {"hostage", "prisoner"},
            {"enemy", "soldier"},   {"house", "building"},     {"hut", "building"},
            {"pine", "tree"},       {"stone", "rock"},         {"flag", "checkpoint"},
            {"heli", "helicopter"}, {"fueltank", "fuel_tank"}, {"fuel_tank", "fuel_tank"},
            {"drum", "barrel"},     {"stag", "deer"},          {"doe", "deer"}};
        for (const std::string& k : mesh_kinds()) w.emplace_back(k, k);
        return w;
    }();
    // The longest word found anywhere in the name wins ("FinalCheckPoint", "tree_2", "Deer2").
    std::string best, kind;
    for (const auto& [word, k] : words)
        if (lower.find(word) != std::string::npos && word.size() > best.size())
            best = word, kind = k;
    return kind;
}

namespace {

float read_float(const engine::Data& d) {
    if (!d.is_scalar()) d.fail("expected a number");
    try {
        size_t used = 0;
        const float f = std::stof(d.scalar, &used);
        if (used != d.scalar.size() || !std::isfinite(f)) d.fail("expected a number");
        return f;
    } catch (const std::logic_error&) {
        d.fail("expected a number");
    }
}

template <int N>
glm::vec<N, float> read_vec(const engine::Data& d) {
    if (!d.is_list() || d.items.size() != N)
        d.fail("expected a list of " + std::to_string(N) + " numbers");
    glm::vec<N, float> v;
    for (int i = 0; i < N; ++i) v[i] = read_float(d.items[static_cast<size_t>(i)]);
    return v;
}

}  // namespace

MeshRecipe read_mesh_recipe(const engine::Data& d) {
    if (!d.is_map()) d.fail("a mesh recipe is a map");
    MeshRecipe r;
    const engine::Data* kind = d.find("kind");
    if (!kind || !kind->is_scalar()) d.fail("a mesh recipe needs a kind");
    const auto& kinds = mesh_kinds();
    if (std::find(kinds.begin(), kinds.end(), kind->scalar) == kinds.end())
        kind->fail("unknown mesh kind " + kind->scalar);
    r.kind = kind->scalar;
    if (const auto* c = d.find("color")) {
        if (c->is_list() && c->items.size() == 3) {
            r.color = Vec4(read_vec<3>(*c), 1.0f);
        } else {
            r.color = read_vec<4>(*c);
        }
    }
    if (const auto* s = d.find("size"))
        r.size = s->is_scalar() ? Vec3(read_float(*s)) : read_vec<3>(*s);
    if (const auto* s = d.find("seed")) r.seed = static_cast<int>(read_float(*s));
    if (const auto* s = d.find("extent")) r.extent = read_float(*s);
    if (const auto* s = d.find("height")) r.height = read_float(*s);
    if (const auto* s = d.find("antlers")) {
        r.antlers = static_cast<int>(read_float(*s));
        if (r.antlers < 0 || r.antlers > 8) s->fail("antlers must be 0..8");
    }
    if (const auto* s = d.find("resolution")) {
        r.resolution = static_cast<int>(read_float(*s));
        if (r.resolution < 1 || r.resolution > 512) s->fail("resolution must be 1..512");
    }
    if (const auto* s = d.find("footprint")) {
        r.footprint = read_vec<2>(*s);
        if (!(r.footprint.x >= 1.0f && r.footprint.x <= 100.0f && r.footprint.y >= 1.0f &&
              r.footprint.y <= 100.0f))
            s->fail("footprint must be 1..100 metres a side");
    }
    if (const auto* s = d.find("wall_height")) {
        r.wall_height = read_float(*s);
        if (!(r.wall_height >= 1.0f && r.wall_height <= 30.0f))
            s->fail("wall_height must be 1..30 metres");
    }
    if (const auto* s = d.find("path")) {
        if (!s->is_list() || s->items.size() < 2) s->fail("a path is a list of at least 2 points");
        for (const engine::Data& p : s->items) {
            r.path.push_back(read_vec<2>(p));
            if (r.path.size() > 1 && glm::length(r.path.back() - r.path[r.path.size() - 2]) < 0.1f)
                p.fail("a path's points must be apart");
        }
    }
    return r;
}

bool is_body_kind(std::string_view kind) {
    return kind == "deer" || kind == "soldier" || kind == "prisoner" || kind == "hunter";
}

// --- 2. the builder (frontend/meshes/mesh_builder.hpp) ----------------------------------------

namespace {

using meshes::Builder;
using meshes::rotate_x;
using meshes::rotate_z;
using meshes::scale;
using meshes::translate;

/// A small deterministic hash noise in 0..1.
float hash2(int x, int z, int seed) {
    unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(z) * 668265263u +
                 static_cast<unsigned>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffffu) / 65535.0f;
}

float value_noise(float x, float z, int seed) {
    const int xi = static_cast<int>(std::floor(x)), zi = static_cast<int>(std::floor(z));
    const float fx = x - static_cast<float>(xi), fz = z - static_cast<float>(zi);
    const float sx = fx * fx * (3 - 2 * fx), sz = fz * fz * (3 - 2 * fz);
    const float a = hash2(xi, zi, seed), b = hash2(xi + 1, zi, seed);
    const float c = hash2(xi, zi + 1, seed), d = hash2(xi + 1, zi + 1, seed);
    return glm::mix(glm::mix(a, b, sx), glm::mix(c, d, sx), sz);
}

const Vec4 kBark{0.36f, 0.25f, 0.16f, 1.0f};
const Vec4 kLeaf{0.18f, 0.42f, 0.2f, 1.0f};
const Vec4 kFur{0.55f, 0.38f, 0.22f, 1.0f};
const Vec4 kOlive{0.33f, 0.37f, 0.22f, 1.0f};

// --- 3. the generators --------------------------------------------------------------------

// Scenery kinds, scattered by the thousand and drawn instanced: each made of few faces, with
// colours that vary a little from face to face so that a forest is not one flat green.
void conifer(Builder& b, const MeshRecipe& r) {
    const float t = hash2(r.seed, 11, 5);
    const float h = 9.0f + 5.0f * t;
    b.cylinder(Mat4(1.0f), -0.3f, h * 0.3f, 0.28f, 0.18f, 6, kBark);
    const int tiers = 5;
    for (int i = 0; i < tiers; ++i) {
        const float f = static_cast<float>(i) / tiers;
        const float y0 = h * (0.18f + 0.16f * static_cast<float>(i));
        const float radius = (2.4f - 1.9f * f) * (0.85f + 0.3f * t);
        const Vec4 c = glm::mix(Vec4(0.08f, 0.2f, 0.1f, 1), Vec4(0.14f, 0.3f, 0.14f, 1),
                                f + 0.2f * hash2(r.seed, i, 2));
        b.cylinder(Mat4(1.0f), y0, y0 + h * 0.3f, radius, 0.0f, 7, c);
    }
}

void broadleaf(Builder& b, const MeshRecipe& r) {
    const float t = hash2(r.seed, 13, 7);
    const float h = 7.0f + 3.0f * t;
    b.cylinder(Mat4(1.0f), -0.3f, h * 0.55f, 0.32f, 0.2f, 6, kBark);
    // A crown of a few rough lumps.
    for (int i = 0; i < 4; ++i) {
        const float a = 6.2831853f * (static_cast<float>(i) / 4.0f + 0.3f * t);
        const Vec3 at(std::cos(a) * 1.3f, h * (0.62f + 0.1f * hash2(r.seed, i, 9)),
                      std::sin(a) * 1.3f);
        const float size = 2.0f + 0.8f * hash2(r.seed, i, 4);
        const Vec4 c =
            glm::mix(Vec4(0.16f, 0.3f, 0.09f, 1), Vec4(0.28f, 0.4f, 0.12f, 1), hash2(r.seed, i, 6));
        b.lump(translate(at) * scale(Vec3(size, size * 0.8f, size)), 3, 6, 0.25f,
               static_cast<unsigned>(r.seed * 31 + i), c);
    }
    b.lump(translate(Vec3(0, h * 0.85f, 0)) * scale(Vec3(2.2f, 1.8f, 2.2f)), 3, 6, 0.25f,
           static_cast<unsigned>(r.seed * 17), Vec4(0.2f, 0.36f, 0.1f, 1));
}

void dead_tree(Builder& b, const MeshRecipe& r) {
    const float t = hash2(r.seed, 17, 3);
    const float h = 6.0f + 4.0f * t;
    const Vec4 grey{0.42f, 0.38f, 0.33f, 1.0f};
    b.cylinder(Mat4(1.0f), -0.3f, h, 0.3f, 0.06f, 6, grey);
    for (int i = 0; i < 4; ++i) {
        const float y = h * (0.45f + 0.12f * static_cast<float>(i));
        const float yaw = 90.0f * static_cast<float>(i) + 40.0f * t;
        b.cylinder(translate(Vec3(0, y, 0)) *
                       glm::rotate(Mat4(1.0f), glm::radians(yaw), Vec3(0, 1, 0)) * rotate_z(55.0f),
                   0.0f, 2.2f - 0.3f * static_cast<float>(i), 0.09f, 0.02f, 4, grey * 0.9f);
    }
}

void bush(Builder& b, const MeshRecipe& r) {
    const Vec4 c =
        glm::mix(Vec4(0.14f, 0.26f, 0.08f, 1), Vec4(0.24f, 0.34f, 0.1f, 1), hash2(r.seed, 3, 3));
    b.lump(translate(Vec3(0, 0.45f, 0)) * scale(Vec3(1.1f, 0.7f, 1.0f)), 3, 6, 0.3f,
           static_cast<unsigned>(r.seed * 13 + 5), c);
    b.lump(translate(Vec3(0.5f, 0.35f, 0.3f)) * scale(Vec3(0.6f, 0.5f, 0.6f)), 2, 5, 0.3f,
           static_cast<unsigned>(r.seed * 7 + 1), c * 1.1f);
}

void tree(Builder& b, const MeshRecipe& r) {
    const float t = hash2(r.seed, 7, 3);
    const float h = 4.0f + 2.5f * t;
    b.cylinder(Mat4(1.0f), 0.0f, h * 0.35f, 0.18f, 0.12f, 6, kBark);
    const int tiers = 3;
    for (int i = 0; i < tiers; ++i) {
        const float y0 = h * (0.25f + 0.22f * static_cast<float>(i));
        const float radius = (1.5f - 0.35f * static_cast<float>(i)) * (0.85f + 0.3f * t);
        Vec4 c = kLeaf * (0.9f + 0.1f * static_cast<float>(i));
        c.a = 1.0f;
        b.cylinder(Mat4(1.0f), y0, y0 + h * 0.38f, radius, 0.0f, 7, c);
    }
}

void rock(Builder& b, const MeshRecipe& r) {
    b.lump(translate(Vec3(0, 0.35f, 0)) * scale(Vec3(0.9f, 0.6f, 0.75f)), 4, 7, 0.3f,
           static_cast<unsigned>(r.seed) * 7919u + 1u, Vec4(0.5f, 0.5f, 0.52f, 1.0f));
}

void building(Builder& b, const MeshRecipe&) {
    const Vec4 wall{0.78f, 0.72f, 0.6f, 1.0f}, roof{0.55f, 0.22f, 0.16f, 1.0f};
    const Vec4 glass{0.2f, 0.28f, 0.38f, 1.0f};
    const float w = 3.0f, d = 2.5f, h = 3.2f;
    b.box(Mat4(1.0f), Vec3(-w, 0, -d), Vec3(w, h, d), wall);
    // A gable roof: two slopes and two triangles.
    const float top = h + 1.8f;
    b.quad(Mat4(1.0f), Vec3(-w - 0.3f, h, -d - 0.3f), Vec3(-w - 0.3f, top, 0),
           Vec3(w + 0.3f, top, 0), Vec3(w + 0.3f, h, -d - 0.3f), roof);
    b.quad(Mat4(1.0f), Vec3(w + 0.3f, h, d + 0.3f), Vec3(w + 0.3f, top, 0), Vec3(-w - 0.3f, top, 0),
           Vec3(-w - 0.3f, h, d + 0.3f), roof);
    b.triangle(Mat4(1.0f), Vec3(-w, h, -d), Vec3(-w, h, d), Vec3(-w, top, 0), wall);
    b.triangle(Mat4(1.0f), Vec3(w, h, d), Vec3(w, h, -d), Vec3(w, top, 0), wall);
    b.box(Mat4(1.0f), Vec3(-0.5f, 0, d), Vec3(0.5f, 2.1f, d + 0.05f), kBark);
    for (float x : {-2.0f, 2.0f})
        b.box(Mat4(1.0f), Vec3(x - 0.5f, 1.3f, d), Vec3(x + 0.5f, 2.3f, d + 0.05f), glass);
}

/// A square beam of half-width thick from a to b.
void beam(Builder& b, Vec3 a, Vec3 c, float thick, Vec4 color) {
    const Vec3 d = c - a;
    const float length = glm::length(d);
    if (length <= 0.0f) return;
    const Vec3 y = d / length;
    const Vec3 x =
        glm::normalize(glm::cross(y, std::abs(y.z) < 0.9f ? Vec3(0, 0, 1) : Vec3(1, 0, 0)));
    const Vec3 z = glm::cross(x, y);
    const Mat4 m(Vec4(x, 0), Vec4(y, 0), Vec4(z, 0), Vec4(a, 1));
    b.box(m, Vec3(-thick, 0, -thick), Vec3(thick, length, thick), color);
}

/// A hunter's high seat: four legs braced crosswise, a deck 3 m square whose top is 5.95 m up
/// (the hunter stands on it at 6 m), a railing with the rifle rest in front (+z) and a ladder
/// at the back. Open above, so that the hunter sees out over the rails.
void stand(Builder& b, const MeshRecipe&) {
    const Vec4 timber{0.52f, 0.38f, 0.24f, 1.0f}, planks{0.6f, 0.46f, 0.3f, 1.0f};
    const float deck = 5.95f, half = 1.5f, leg = 1.3f;
    for (float x : {-leg, leg})
        for (float z : {-leg, leg})
            b.box(Mat4(1.0f), Vec3(x - 0.09f, 0, z - 0.09f),
                  Vec3(x + 0.09f, deck - 0.2f, z + 0.09f), timber);
    // Cross braces on the four sides, in two storeys.
    for (float y0 : {0.3f, 2.9f}) {
        const float y1 = y0 + 2.6f;
        for (float s : {-leg, leg}) {
            beam(b, Vec3(-leg, y0, s), Vec3(leg, y1, s), 0.04f, timber);
            beam(b, Vec3(leg, y0, s), Vec3(-leg, y1, s), 0.04f, timber);
            beam(b, Vec3(s, y0, -leg), Vec3(s, y1, leg), 0.04f, timber);
            beam(b, Vec3(s, y0, leg), Vec3(s, y1, -leg), 0.04f, timber);
        }
    }
    b.box(Mat4(1.0f), Vec3(-half, deck - 0.2f, -half), Vec3(half, deck, half), planks);
    // The railing: corner posts, a top rail all round, a middle rail at the sides and back.
    const float top = deck + 1.0f;
    for (float x : {-half + 0.05f, half - 0.05f})
        for (float z : {-half + 0.05f, half - 0.05f})
            b.box(Mat4(1.0f), Vec3(x - 0.05f, deck, z - 0.05f), Vec3(x + 0.05f, top, z + 0.05f),
                  timber);
    for (float y : {top - 0.08f, deck + 0.5f}) {
        b.box(Mat4(1.0f), Vec3(-half, y, -half), Vec3(-half + 0.08f, y + 0.08f, half), timber);
        b.box(Mat4(1.0f), Vec3(half - 0.08f, y, -half), Vec3(half, y + 0.08f, half), timber);
        b.box(Mat4(1.0f), Vec3(-half, y, -half), Vec3(half, y + 0.08f, -half + 0.08f), timber);
    }
    b.box(Mat4(1.0f), Vec3(-half, top - 0.1f, half - 0.2f), Vec3(half, top, half), planks);
    // The ladder, leaning on the back of the deck.
    const Vec3 foot(0, 0, -half - 1.4f), head(0, deck, -half);
    for (float x : {-0.3f, 0.3f})
        beam(b, foot + Vec3(x, 0, 0), head + Vec3(x, 0, 0), 0.04f, timber);
    for (int i = 1; i < 14; ++i) {
        const Vec3 p = glm::mix(foot, head, static_cast<float>(i) / 14.0f);
        b.box(Mat4(1.0f), p + Vec3(-0.3f, -0.02f, -0.02f), p + Vec3(0.3f, 0.02f, 0.02f), timber);
    }
}

/// The frame of one straight run of a fence from a to c on the ground: +x along the run,
/// +z to its left, the origin at a.
Mat4 run_frame(Vec2 a, Vec2 c) {
    const Vec2 d = glm::normalize(c - a);
    return Mat4(Vec4(d.x, 0, d.y, 0), Vec4(0, 1, 0, 0), Vec4(-d.y, 0, d.x, 0),
                Vec4(a.x, 0, a.y, 1));
}

/// A fence's line: the recipe's path, else a straight run of length along x, centred.
std::vector<Vec2> fence_path(const MeshRecipe& r, float length) {
    if (r.path.size() >= 2) return r.path;
    return {Vec2(-length * 0.5f, 0.0f), Vec2(length * 0.5f, 0.0f)};
}

/// A wire fence 2.2 m high along its path (12 m along x unless the recipe gives one): a
/// concrete footing, steel posts at most 2 m apart, strands of wire between them and barbed
/// wire on top, the top bent out to the right of the path's direction (-z of a run).
void fence(Builder& b, const MeshRecipe& r) {
    const Vec4 steel{0.42f, 0.43f, 0.45f, 1.0f}, wire{0.62f, 0.63f, 0.6f, 1.0f};
    const Vec4 concrete{0.6f, 0.58f, 0.55f, 1.0f};
    const float height = 2.2f;
    const std::vector<Vec2> path = fence_path(r, 12.0f);
    for (std::size_t k = 0; k + 1 < path.size(); ++k) {
        const Mat4 m = run_frame(path[k], path[k + 1]);
        const float len = glm::length(path[k + 1] - path[k]);
        b.box(m, Vec3(0, 0, -0.12f), Vec3(len, 0.3f, 0.12f), concrete);
        const int posts = std::max(1, static_cast<int>(std::ceil(len / 2.0f - 1e-3f)));
        for (int i = 0; i <= posts; ++i) {
            if (i == 0 && k > 0) continue;  // the last run's end post
            const float x = len * static_cast<float>(i) / static_cast<float>(posts);
            b.box(m, Vec3(x - 0.05f, 0, -0.05f), Vec3(x + 0.05f, height, 0.05f), steel);
            // The top bends outward and carries the barbed wire.
            b.box(m * translate(Vec3(x, height, 0)) * rotate_x(-36.87f), Vec3(-0.03f, 0, -0.03f),
                  Vec3(0.03f, 0.5f, 0.03f), steel);
        }
        for (float y = 0.5f; y < height; y += 0.3f)
            b.box(m, Vec3(0, y, -0.01f), Vec3(len, y + 0.015f, 0.01f), wire);
        for (float x = 0.25f; x < len; x += 0.25f)
            b.box(m, Vec3(x - 0.008f, 0.3f, -0.01f), Vec3(x + 0.008f, height, 0.01f), wire);
        for (float t : {0.33f, 0.66f, 1.0f}) {
            const Vec3 p(0, height + 0.4f * t, -0.3f * t);
            b.box(m, Vec3(0, p.y, p.z - 0.01f), Vec3(len, p.y + 0.02f, p.z + 0.01f), wire);
        }
    }
}

/// A post-and-rail fence 1.2 m high along its path (12 m along x unless the recipe gives
/// one): rough posts at most 2.5 m apart, sunk 0.3 m so that none floats where the ground
/// falls away along a run, two rails between each pair.
void rail_fence(Builder& b, const MeshRecipe& r) {
    const Vec4 wood{0.5f, 0.42f, 0.32f, 1.0f};
    const std::vector<Vec2> path = fence_path(r, 12.0f);
    int n = 0;
    for (std::size_t k = 0; k + 1 < path.size(); ++k) {
        const Mat4 m = run_frame(path[k], path[k + 1]);
        const float len = glm::length(path[k + 1] - path[k]);
        const int posts = std::max(1, static_cast<int>(std::ceil(len / 2.5f - 1e-3f)));
        for (int i = 0; i <= posts; ++i) {
            const float x = len * static_cast<float>(i) / static_cast<float>(posts);
            const Vec4 c = wood * (0.85f + 0.2f * hash2(n++, 5, r.seed));
            if (i > 0 || k == 0)
                b.box(m, Vec3(x - 0.07f, -0.3f, -0.07f), Vec3(x + 0.07f, 1.2f, 0.07f),
                      Vec4(Vec3(c), 1));
            if (i == posts) break;
            const float next = len * static_cast<float>(i + 1) / static_cast<float>(posts);
            for (float y : {0.5f, 1.0f})
                b.box(m, Vec3(x, y - 0.06f, 0.07f), Vec3(next, y + 0.06f, 0.15f), wood * 0.92f);
        }
    }
}

// --- buildings -------------------------------------------------------------------------------
// Each stands on y = 0 and fills its footprint (centred on the origin, the front facing +z),
// its walls up to the recipe's height, the roof above them. They are seen from far off through
// a scope, so each shows its kind by its outline and its few strong colours: the log cabin
// dark logs, a steep roof and a stone chimney; the barracks a long low hut with a row of
// windows; the watchtower a roofed box high on splayed legs.

/// A roof slope from the ridge (at ridge_y, over z = 0) down to an eave at z = side * reach,
/// width wide along x and thick, sloping by rise over run; strips alternate the colour a
/// little (shingle courses, corrugation).
void roof_slope(Builder& b, float side, float width, float ridge_y, float reach, float rise,
                float run, float thick, Vec4 color, int strips) {
    const float drop = reach * rise / run;
    const Vec3 down = glm::normalize(Vec3(0, -drop, side * reach));
    const Vec3 x(side, 0, 0);
    const Vec3 up = glm::cross(down, x);
    const Mat4 m(Vec4(x, 0), Vec4(up, 0), Vec4(down, 0), Vec4(0, ridge_y, 0, 1));
    const float len = std::sqrt(drop * drop + reach * reach);
    for (int i = 0; i < strips; ++i) {
        const float x0 = width * (static_cast<float>(i) / strips - 0.5f);
        const float x1 = width * (static_cast<float>(i + 1) / strips - 0.5f);
        b.box(m, Vec3(x0, 0, 0), Vec3(x1, thick, len), color * (i % 2 ? 0.9f : 1.0f));
    }
}

/// A window in the wall facing out along +z of frame m, its middle at (x, y): a light frame,
/// dark panes and a cross of glazing bars.
void window(Builder& b, const Mat4& m, float x, float y, float w, float h, Vec4 frame, Vec4 glass) {
    b.box(m, Vec3(x - w * 0.5f - 0.08f, y - h * 0.5f - 0.08f, 0),
          Vec3(x + w * 0.5f + 0.08f, y + h * 0.5f + 0.08f, 0.05f), frame);
    b.box(m, Vec3(x - w * 0.5f, y - h * 0.5f, 0), Vec3(x + w * 0.5f, y + h * 0.5f, 0.07f), glass);
    b.box(m, Vec3(x - 0.03f, y - h * 0.5f, 0), Vec3(x + 0.03f, y + h * 0.5f, 0.09f), frame);
    b.box(m, Vec3(x - w * 0.5f, y - 0.03f, 0), Vec3(x + w * 0.5f, y + 0.03f, 0.09f), frame);
}

/// A door in the wall facing out along +z of frame m, from y0 up: a frame, planks, a handle.
void door(Builder& b, const Mat4& m, float x, float y0, float w, float h, Vec4 frame, Vec4 wood) {
    b.box(m, Vec3(x - w * 0.5f - 0.1f, y0, 0), Vec3(x + w * 0.5f + 0.1f, y0 + h + 0.1f, 0.05f),
          frame);
    b.box(m, Vec3(x - w * 0.5f, y0, 0), Vec3(x + w * 0.5f, y0 + h, 0.08f), wood);
    for (float t : {-0.25f, 0.25f})
        b.box(m, Vec3(x + w * t - 0.01f, y0, 0), Vec3(x + w * t + 0.01f, y0 + h, 0.09f),
              wood * 0.75f);
    b.box(m, Vec3(x + w * 0.32f, y0 + h * 0.48f, 0), Vec3(x + w * 0.4f, y0 + h * 0.53f, 0.12f),
          Vec4(0.15f, 0.15f, 0.15f, 1));
}

/// The frame of the wall on one side of a footprint of half-sizes hx, hz, facing out: side 0
/// the front (+z), 1 the back, 2 the right end (+x), 3 the left; +x of the frame runs along
/// the wall (left to right seen from outside), +z out of it, the origin on the wall's face.
Mat4 wall_frame(int side, float hx, float hz) {
    switch (side) {
        case 0:
            return translate(Vec3(0, 0, hz));
        case 1:
            return translate(Vec3(0, 0, -hz)) * meshes::rotate_y(180.0f);
        case 2:
            return translate(Vec3(hx, 0, 0)) * meshes::rotate_y(90.0f);
        default:
            return translate(Vec3(-hx, 0, 0)) * meshes::rotate_y(-90.0f);
    }
}

/// A log cabin (5 x 4 m, walls 2.4 m unless the recipe says): a stone plinth, walls of round
/// logs whose ends cross at the corners, a steep shingle roof with its ridge along x, a stone
/// chimney up the right end, the door and a window in front, windows at the back and left.
void cabin(Builder& b, const MeshRecipe& r) {
    const Vec2 f = r.footprint.x > 0.0f ? r.footprint : Vec2(5.0f, 4.0f);
    const float wall = r.wall_height > 0.0f ? r.wall_height : 2.4f;
    const Vec4 log{0.4f, 0.27f, 0.15f, 1.0f}, stone{0.52f, 0.51f, 0.49f, 1.0f};
    const Vec4 shingles{0.24f, 0.23f, 0.22f, 1.0f}, trim{0.78f, 0.7f, 0.52f, 1.0f};
    const Vec4 glass{0.1f, 0.13f, 0.17f, 1.0f}, planks{0.3f, 0.19f, 0.1f, 1.0f};
    const float hx = f.x * 0.5f, hz = f.y * 0.5f, plinth = 0.3f;
    const float log_r = 0.14f, cross = 0.22f;  // how far the log ends reach past the corners
    // The whole cabin stays inside its footprint: the walls stand back by the crossing ends.
    const float wx = hx - cross, wz = hz - cross;
    b.box(Mat4(1.0f), Vec3(-wx - 0.05f, 0, -wz - 0.05f), Vec3(wx + 0.05f, plinth, wz + 0.05f),
          stone);
    const int courses = std::max(3, static_cast<int>((wall - plinth) / (2.0f * log_r)));
    const float pitch = (wall - plinth) / static_cast<float>(courses);
    for (int i = 0; i < courses; ++i) {
        const float y = plinth + pitch * (static_cast<float>(i) + 0.5f);
        const Vec4 c = log * (0.88f + 0.24f * hash2(i, 3, r.seed));
        const Vec2 radius(pitch * 0.56f, log_r);
        for (float z : {-wz + log_r, wz - log_r})
            b.tube(Mat4(1.0f), Vec3(-hx, y, z), Vec3(hx, y, z), radius, radius, 6, Vec4(Vec3(c), 1),
                   Vec3(0, 1, 0));
        for (float x : {-wx + log_r, wx - log_r})
            b.tube(Mat4(1.0f), Vec3(x, y, -hz), Vec3(x, y, hz), radius, radius, 6,
                   Vec4(Vec3(c * 0.95f), 1), Vec3(0, 1, 0));
    }
    // The roof: a ridge along x, steep, reaching out over the crossing log ends.
    const float rise = wz * 0.8f, top = wall + rise;
    for (float side : {-1.0f, 1.0f})
        roof_slope(b, side, f.x, top, hz, rise, wz, 0.12f, shingles, 8);
    b.box(Mat4(1.0f), Vec3(-hx, top + 0.02f, -0.12f), Vec3(hx, top + 0.2f, 0.12f), shingles * 0.8f);
    for (float x : {-wx + 0.02f, wx - 0.02f})
        b.triangle(Mat4(1.0f), Vec3(x, wall, -wz), Vec3(x, wall, wz), Vec3(x, top, 0), log * 0.8f);
    // The chimney, up the outside of the right end and through the eaves, past the ridge (the
    // one part that stands out of the footprint).
    b.box(Mat4(1.0f), Vec3(wx - 0.1f, 0, -0.5f), Vec3(wx + 0.6f, wall, 0.5f), stone);
    b.box(Mat4(1.0f), Vec3(wx - 0.1f, wall, -0.32f), Vec3(wx + 0.42f, top + 0.7f, 0.32f), stone);
    b.box(Mat4(1.0f), Vec3(wx - 0.15f, top + 0.7f, -0.38f), Vec3(wx + 0.47f, top + 0.85f, 0.38f),
          stone * 0.7f);
    // The door and windows, on the logs' outer face.
    const float door_x = -wx * 0.35f;
    door(b, wall_frame(0, wx, wz), door_x, plinth, 0.9f, 1.9f, trim, planks);
    b.box(Mat4(1.0f), Vec3(door_x - 0.6f, 0, wz), Vec3(door_x + 0.6f, plinth * 0.5f, hz), stone);
    if (f.x >= 3.5f) window(b, wall_frame(0, wx, wz), wx * 0.5f, 1.45f, 0.8f, 0.7f, trim, glass);
    window(b, wall_frame(1, wx, wz), 0.0f, 1.45f, 0.8f, 0.7f, trim, glass);
    window(b, wall_frame(3, wx, wz), 0.0f, 1.45f, 0.7f, 0.7f, trim, glass);
}

/// Barracks (10 x 5 m, walls 2.6 m unless the recipe says): a long hut of painted boards with
/// battens on a concrete footing, a low roof of corrugated sheet with its ridge along x, the
/// door in the middle of the front with a step, a row of windows front and back, a stove pipe.
void barracks(Builder& b, const MeshRecipe& r) {
    const Vec2 f = r.footprint.x > 0.0f ? r.footprint : Vec2(10.0f, 5.0f);
    const float wall = r.wall_height > 0.0f ? r.wall_height : 2.6f;
    const Vec4 boards{0.35f, 0.38f, 0.27f, 1.0f}, concrete{0.58f, 0.57f, 0.54f, 1.0f};
    const Vec4 sheet{0.5f, 0.51f, 0.52f, 1.0f}, trim{0.72f, 0.7f, 0.6f, 1.0f};
    const Vec4 glass{0.1f, 0.12f, 0.15f, 1.0f}, wood{0.32f, 0.24f, 0.15f, 1.0f};
    const float over = 0.35f;  // the roof's overhang, inside the footprint
    const float hx = f.x * 0.5f, hz = f.y * 0.5f, wx = hx - over, wz = hz - over;
    const float footing = 0.35f;
    b.box(Mat4(1.0f), Vec3(-wx - 0.05f, 0, -wz - 0.05f), Vec3(wx + 0.05f, footing, wz + 0.05f),
          concrete);
    b.box(Mat4(1.0f), Vec3(-wx, footing, -wz), Vec3(wx, wall, wz), boards);
    for (int side = 0; side < 4; ++side) {
        const float along = side < 2 ? wx : wz;
        const Mat4 m = wall_frame(side, wx, wz);
        for (float x = -along + 0.1f; x < along; x += 0.6f)
            b.box(m, Vec3(x - 0.03f, footing, 0), Vec3(x + 0.03f, wall, 0.03f), boards * 0.8f);
    }
    const float rise = wz * 0.35f, top = wall + rise;
    for (float side : {-1.0f, 1.0f}) roof_slope(b, side, f.x, top, hz, rise, wz, 0.06f, sheet, 24);
    for (float x : {-wx, wx})
        b.triangle(Mat4(1.0f), Vec3(x, wall, -wz), Vec3(x, wall, wz), Vec3(x, top, 0),
                   boards * 0.9f);
    // The door in the middle of the front; windows in a row either side and at the back.
    door(b, wall_frame(0, wx, wz), 0.0f, footing, 1.0f, 2.0f, trim, wood);
    b.box(Mat4(1.0f), Vec3(-0.8f, 0, wz), Vec3(0.8f, footing * 0.5f, hz), concrete);
    // Windows 1.6 m apart beside the door where the front is long enough, else one at the back.
    std::vector<float> xs;
    const int per_side = static_cast<int>((wx - 0.9f) / 1.6f);
    for (int i = 0; i < per_side; ++i) {
        const float x =
            0.9f + (wx - 0.9f) * (static_cast<float>(i) + 0.5f) / static_cast<float>(per_side);
        xs.insert(xs.end(), {-x, x});
    }
    for (float x : xs) window(b, wall_frame(0, wx, wz), x, 1.6f, 0.9f, 0.8f, trim, glass);
    if (xs.empty()) xs.push_back(0.0f);
    for (float x : xs) window(b, wall_frame(1, wx, wz), x, 1.6f, 0.9f, 0.8f, trim, glass);
    window(b, wall_frame(3, wx, wz), 0.0f, 1.6f, 0.9f, 0.8f, trim, glass);
    b.cylinder(translate(Vec3(wx * 0.5f, 0, -wz * 0.4f)), wall, top + 1.0f, 0.1f, 0.1f, 6,
               Vec4(0.2f, 0.2f, 0.2f, 1));
}

/// A watchtower: a timber cabin 2.6 m square (the recipe's footprint) on a platform 5 m up
/// (its wall_height) and four legs splayed out to a wider foot, braced crosswise on each side in
/// two storeys; a plank parapet and corner posts carry a pyramid roof; a ladder at the back.
void watchtower(Builder& b, const MeshRecipe& r) {
    const Vec2 f = r.footprint.x > 0.0f ? r.footprint : Vec2(2.6f);
    const float deck = r.wall_height > 0.0f ? r.wall_height : 5.0f;
    const Vec4 timber{0.46f, 0.35f, 0.23f, 1.0f}, planks{0.55f, 0.43f, 0.29f, 1.0f};
    const Vec4 roof{0.3f, 0.27f, 0.22f, 1.0f};
    const float hx = f.x * 0.5f, hz = f.y * 0.5f;
    const float tx = hx * 0.8f, tz = hz * 0.8f;    // legs at the top, under the platform
    const float bx = hx * 1.15f, bz = hz * 1.15f;  // and at the foot
    auto leg = [&](float sx, float sz, float y) {
        const float t = y / deck;
        return Vec3(sx * glm::mix(bx, tx, t), y, sz * glm::mix(bz, tz, t));
    };
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) beam(b, leg(sx, sz, 0), leg(sx, sz, deck), 0.1f, timber);
    for (float y0 : {0.2f, deck * 0.5f}) {
        const float y1 = y0 + deck * 0.5f - 0.3f;
        for (float s : {-1.0f, 1.0f}) {
            beam(b, leg(-1, s, y0), leg(1, s, y1), 0.05f, timber);
            beam(b, leg(1, s, y0), leg(-1, s, y1), 0.05f, timber);
            beam(b, leg(s, -1, y0), leg(s, 1, y1), 0.05f, timber);
            beam(b, leg(s, 1, y0), leg(s, -1, y1), 0.05f, timber);
            beam(b, leg(-1, s, y1), leg(1, s, y1), 0.05f, timber);
            beam(b, leg(s, -1, y1), leg(s, 1, y1), 0.05f, timber);
        }
    }
    // The platform, its parapet (open at the back where the ladder comes up), the roof.
    b.box(Mat4(1.0f), Vec3(-hx, deck - 0.2f, -hz), Vec3(hx, deck, hz), planks);
    const float parapet = deck + 1.05f, eave = deck + 2.1f;
    for (int side = 0; side < 4; ++side) {
        const float along = side < 2 ? hx : hz;
        const Mat4 m = wall_frame(side, hx, hz) * translate(Vec3(0, 0, -0.06f));
        if (side == 1) {
            for (float x : {-along, along * 0.35f})
                b.box(m, Vec3(x, deck, 0), Vec3(x + along * 0.65f, parapet, 0.06f), planks * 0.95f);
        } else {
            b.box(m, Vec3(-along, deck, 0), Vec3(along, parapet, 0.06f), planks * 0.95f);
        }
        b.box(m, Vec3(-along, parapet - 0.1f, 0), Vec3(along, parapet, 0.1f), timber);
    }
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f})
            b.box(Mat4(1.0f), Vec3(sx * (hx - 0.06f) - 0.06f, deck, sz * (hz - 0.06f) - 0.06f),
                  Vec3(sx * (hx - 0.06f) + 0.06f, eave, sz * (hz - 0.06f) + 0.06f), timber);
    const Vec3 apex(0, eave + 0.9f, 0);
    const float ox = hx + 0.35f, oz = hz + 0.35f;
    const Vec3 c[4] = {{-ox, eave, -oz}, {ox, eave, -oz}, {ox, eave, oz}, {-ox, eave, oz}};
    for (int i = 0; i < 4; ++i)
        b.triangle(Mat4(1.0f), c[i], c[(i + 1) % 4], apex, roof * (i % 2 ? 0.9f : 1.0f));
    b.box(Mat4(1.0f), Vec3(-ox, eave - 0.08f, -oz), Vec3(ox, eave, oz), roof * 0.8f);
    // The ladder, leaning on the back of the platform.
    const Vec3 foot(0, 0, -bz - 0.9f), head(0, deck, -hz);
    for (float x : {-0.25f, 0.25f})
        beam(b, foot + Vec3(x, 0, 0), head + Vec3(x, 0, 0), 0.04f, timber);
    const int rungs = static_cast<int>(deck / 0.35f);
    for (int i = 1; i < rungs; ++i) {
        const Vec3 p = glm::mix(foot, head, static_cast<float>(i) / static_cast<float>(rungs));
        b.box(Mat4(1.0f), p + Vec3(-0.25f, -0.02f, -0.02f), p + Vec3(0.25f, 0.02f, 0.02f), timber);
    }
}

/// A fuel tank lying along x, 1.6 m long, 1 m high and 0.6 m deep, on two cradles.
void fuel_tank(Builder& b, const MeshRecipe&) {
    const Vec4 paint{0.7f, 0.15f, 0.1f, 1.0f}, steel{0.3f, 0.3f, 0.32f, 1.0f};
    b.tube(Mat4(1.0f), Vec3(-0.8f, 0.55f, 0), Vec3(0.8f, 0.55f, 0), Vec2(0.45f, 0.3f),
           Vec2(0.45f, 0.3f), 10, paint, Vec3(0, 1, 0));
    for (float x : {-0.5f, 0.5f}) {
        b.box(Mat4(1.0f), Vec3(x - 0.05f, 0.0f, -0.3f), Vec3(x + 0.05f, 0.2f, 0.3f), steel);
        b.tube(Mat4(1.0f), Vec3(x - 0.03f, 0.55f, 0), Vec3(x + 0.03f, 0.55f, 0), Vec2(0.47f, 0.32f),
               Vec2(0.47f, 0.32f), 10, steel, Vec3(0, 1, 0));
    }
    b.tube(Mat4(1.0f), Vec3(0.3f, 0.95f, 0), Vec3(0.3f, 1.05f, 0), Vec2(0.08f), Vec2(0.08f), 6,
           steel);  // the cap
}

void barrel(Builder& b, const MeshRecipe&) {
    const Vec4 red{0.7f, 0.16f, 0.1f, 1.0f};
    b.cylinder(Mat4(1.0f), 0.0f, 1.2f, 0.4f, 0.4f, 10, red);
    for (float y : {0.3f, 0.9f})
        b.cylinder(Mat4(1.0f), y - 0.03f, y + 0.03f, 0.42f, 0.42f, 10, red * 0.6f, false);
}

void checkpoint(Builder& b, const MeshRecipe&) {
    const Vec4 yellow{0.95f, 0.78f, 0.1f, 1.0f};
    b.cylinder(Mat4(1.0f), 0.0f, 0.1f, 1.2f, 1.2f, 16, yellow);
    b.cylinder(Mat4(1.0f), 0.0f, 3.0f, 0.05f, 0.05f, 6, Vec4(0.85f, 0.85f, 0.85f, 1.0f));
    b.box(Mat4(1.0f), Vec3(0.05f, 2.2f, -0.02f), Vec3(1.0f, 2.9f, 0.02f),
          Vec4(0.9f, 0.3f, 0.1f, 1.0f));
}

void bullet(Builder& b, const MeshRecipe&) {
    const Vec4 brass{0.8f, 0.62f, 0.25f, 1.0f}, lead{0.45f, 0.42f, 0.4f, 1.0f};
    const Mat4 along_z = rotate_x(90.0f);  // +y of the cylinder becomes +z
    b.cylinder(along_z, -0.3f, 0.1f, 0.04f, 0.04f, 8, brass);
    b.cylinder(along_z, 0.1f, 0.3f, 0.04f, 0.0f, 8, lead);
}

engine::MeshPtr terrain(const MeshRecipe& r) {
    const int n = r.resolution + 1;
    const float cell = r.extent / static_cast<float>(r.resolution);
    std::vector<float> heights(static_cast<size_t>(n * n));
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            const float fx = static_cast<float>(x) / static_cast<float>(r.resolution) * 4.0f;
            const float fz = static_cast<float>(z) / static_cast<float>(r.resolution) * 4.0f;
            const float h = value_noise(fx, fz, r.seed) * 0.7f +
                            value_noise(fx * 2.7f, fz * 2.7f, r.seed + 1) * 0.3f;
            heights[static_cast<size_t>(z * n + x)] = h * r.height;
        }
    auto m = build_height_field(n, n, heights, cell, r.color);
    // Centred on its object, so a terrain placed at the origin spreads all round it.
    for (Vec3& p : m->positions) p -= Vec3(r.extent * 0.5f, 0.0f, r.extent * 0.5f);
    return m;
}

}  // namespace

Vec4 main_color(std::string_view kind) {
    if (kind == "deer") return kFur;
    if (kind == "soldier") return kOlive;
    if (kind == "prisoner") return Vec4(0.72f, 0.66f, 0.52f, 1.0f);
    if (kind == "hunter") return Vec4(0.4f, 0.34f, 0.2f, 1.0f);
    if (kind == "jeep" || kind == "tank" || kind == "turret") return Vec4(0.3f, 0.36f, 0.24f, 1.0f);
    if (kind == "truck") return Vec4(0.33f, 0.37f, 0.26f, 1.0f);
    if (kind == "helicopter") return Vec4(0.3f, 0.35f, 0.3f, 1.0f);
    if (kind == "jet") return Vec4(0.55f, 0.58f, 0.6f, 1.0f);
    if (kind == "fuel_tank") return Vec4(0.7f, 0.15f, 0.1f, 1.0f);
    if (kind == "tree" || kind == "conifer" || kind == "broadleaf" || kind == "bush") return kLeaf;
    if (kind == "rock") return Vec4(0.5f, 0.5f, 0.52f, 1.0f);
    if (kind == "building") return Vec4(0.78f, 0.72f, 0.6f, 1.0f);
    if (kind == "vehicle") return Vec4(0.3f, 0.36f, 0.24f, 1.0f);
    if (kind == "barrel") return Vec4(0.7f, 0.16f, 0.1f, 1.0f);
    if (kind == "checkpoint") return Vec4(0.95f, 0.78f, 0.1f, 1.0f);
    if (kind == "bullet") return Vec4(0.8f, 0.62f, 0.25f, 1.0f);
    if (kind == "terrain") return Vec4(0.3f, 0.47f, 0.2f, 1.0f);
    if (kind == "stand") return Vec4(0.52f, 0.38f, 0.24f, 1.0f);
    if (kind == "fence") return Vec4(0.42f, 0.43f, 0.45f, 1.0f);
    if (kind == "rail_fence") return Vec4(0.5f, 0.42f, 0.32f, 1.0f);
    if (kind == "cabin") return Vec4(0.4f, 0.27f, 0.15f, 1.0f);
    if (kind == "barracks") return Vec4(0.35f, 0.38f, 0.27f, 1.0f);
    if (kind == "watchtower") return Vec4(0.46f, 0.35f, 0.23f, 1.0f);
    return Vec4(1.0f);
}

engine::MeshPtr build_height_field(int width, int depth, const std::vector<float>& heights,
                                   float cell_size, Vec4 tint) {
    Builder b(tint);
    if (width < 2 || depth < 2 || heights.size() < static_cast<size_t>(width * depth))
        return b.finish("terrain");
    float lo = heights[0], hi = heights[0];
    for (float h : heights) lo = std::min(lo, h), hi = std::max(hi, h);
    const float span = std::max(hi - lo, 1e-3f);
    auto point = [&](int x, int z) {
        return Vec3(static_cast<float>(x) * cell_size, heights[static_cast<size_t>(z * width + x)],
                    static_cast<float>(z) * cell_size);
    };
    auto colour = [&](Vec3 a, Vec3 bb, Vec3 c) {
        const Vec3 n = glm::normalize(glm::cross(c - a, bb - a));
        const float up = std::abs(n.y);
        const float rel = ((a.y + bb.y + c.y) / 3.0f - lo) / span;
        Vec4 grass = glm::mix(Vec4(0.3f, 0.47f, 0.2f, 1), Vec4(0.42f, 0.5f, 0.25f, 1), rel);
        if (rel > 0.85f) grass = Vec4(0.9f, 0.92f, 0.95f, 1);
        return up < 0.8f ? Vec4(0.45f, 0.42f, 0.38f, 1) : grass;
    };
    for (int z = 0; z + 1 < depth; ++z)
        for (int x = 0; x + 1 < width; ++x) {
            const Vec3 a = point(x, z), c1 = point(x + 1, z), d = point(x + 1, z + 1),
                       e = point(x, z + 1);
            b.triangle(Mat4(1.0f), a, e, d, colour(a, e, d));
            b.triangle(Mat4(1.0f), a, d, c1, colour(a, d, c1));
        }
    return b.finish("terrain");
}

engine::MeshPtr build_mesh(const MeshRecipe& r) {
    if (r.kind == "terrain") return terrain(r);
    if (const RigUse use = rig_use(r.kind); !use.rig.empty())
        if (const engine::Rig* rig = engine::find_rig(use.rig)) return build_rigged_mesh(r, *rig);
    Builder b(r.color);
    if (r.kind == "tree")
        tree(b, r);
    else if (r.kind == "conifer")
        conifer(b, r);
    else if (r.kind == "broadleaf")
        broadleaf(b, r);
    else if (r.kind == "dead_tree")
        dead_tree(b, r);
    else if (r.kind == "bush")
        bush(b, r);
    else if (r.kind == "rock")
        rock(b, r);
    else if (r.kind == "building")
        building(b, r);
    else if (r.kind == "fuel_tank")
        fuel_tank(b, r);
    else if (r.kind == "barrel")
        barrel(b, r);
    else if (r.kind == "checkpoint")
        checkpoint(b, r);
    else if (r.kind == "bullet")
        bullet(b, r);
    else if (r.kind == "stand")
        stand(b, r);
    else if (r.kind == "fence")
        fence(b, r);
    else if (r.kind == "rail_fence")
        rail_fence(b, r);
    else if (r.kind == "cabin")
        cabin(b, r);
    else if (r.kind == "barracks")
        barracks(b, r);
    else if (r.kind == "watchtower")
        watchtower(b, r);
    auto m = b.finish(r.kind);
    if (r.kind == "rock" || r.kind == "bush") {
        // The lump's jitter decides how low it reaches; set it down on the ground.
        float lo = 1e30f;
        for (const Vec3& p : m->positions) lo = std::min(lo, p.y);
        for (Vec3& p : m->positions) p.y -= lo;
    }
    if (r.size != Vec3(1.0f))
        for (Vec3& p : m->positions) p *= r.size;
    return m;
}

}  // namespace frontend
