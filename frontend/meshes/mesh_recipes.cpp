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
        "conifer", "broadleaf", "dead_tree", "bush",
        "terrain", "tree",   "rock",  "building",   "deer", "soldier", "prisoner",
        "hunter",  "vehicle", "jeep", "truck",      "tank", "helicopter", "jet",
        "turret",  "barrel", "fuel_tank", "checkpoint", "bullet", "stand", "fence"};
    return kinds;
}

std::string kind_from_name(std::string_view name) {
    std::string lower;
    for (char c : name)
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    // Words that scenes use for the things the kinds show, besides the kinds' own names.
    static const std::vector<std::pair<std::string, std::string>> words = [] {
        std::vector<std::pair<std::string, std::string>> w{
            {"player", "hunter"},  {"guard", "soldier"},     {"hostage", "prisoner"},
            {"enemy", "soldier"},  {"house", "building"},    {"hut", "building"},
            {"pine", "tree"},      {"stone", "rock"},        {"flag", "checkpoint"},
            {"heli", "helicopter"}, {"fueltank", "fuel_tank"}, {"fuel_tank", "fuel_tank"},
            {"drum", "barrel"},    {"stag", "deer"},         {"doe", "deer"}};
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
        const Vec4 c = glm::mix(Vec4(0.08f, 0.2f, 0.1f, 1), Vec4(0.14f, 0.3f, 0.14f, 1), f + 0.2f * hash2(r.seed, i, 2));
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
        const Vec3 at(std::cos(a) * 1.3f, h * (0.62f + 0.1f * hash2(r.seed, i, 9)), std::sin(a) * 1.3f);
        const float size = 2.0f + 0.8f * hash2(r.seed, i, 4);
        const Vec4 c = glm::mix(Vec4(0.16f, 0.3f, 0.09f, 1), Vec4(0.28f, 0.4f, 0.12f, 1), hash2(r.seed, i, 6));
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
        b.cylinder(translate(Vec3(0, y, 0)) * glm::rotate(Mat4(1.0f), glm::radians(yaw), Vec3(0, 1, 0)) *
                       rotate_z(55.0f),
                   0.0f, 2.2f - 0.3f * static_cast<float>(i), 0.09f, 0.02f, 4, grey * 0.9f);
    }
}

void bush(Builder& b, const MeshRecipe& r) {
    const Vec4 c = glm::mix(Vec4(0.14f, 0.26f, 0.08f, 1), Vec4(0.24f, 0.34f, 0.1f, 1), hash2(r.seed, 3, 3));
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
    const Vec3 x = glm::normalize(glm::cross(y, std::abs(y.z) < 0.9f ? Vec3(0, 0, 1) : Vec3(1, 0, 0)));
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
        for (float z : {-leg, leg}) b.box(Mat4(1.0f), Vec3(x - 0.09f, 0, z - 0.09f),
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

/// A wire fence 12 m long along x and 2.2 m high: a concrete footing, steel posts every 2 m,
/// strands of wire between them and barbed wire on top.
void fence(Builder& b, const MeshRecipe&) {
    const Vec4 steel{0.42f, 0.43f, 0.45f, 1.0f}, wire{0.62f, 0.63f, 0.6f, 1.0f};
    const Vec4 concrete{0.6f, 0.58f, 0.55f, 1.0f};
    const float half = 6.0f, height = 2.2f;
    b.box(Mat4(1.0f), Vec3(-half, 0, -0.12f), Vec3(half, 0.3f, 0.12f), concrete);
    for (int i = 0; i <= 6; ++i) {
        const float x = -half + 2.0f * static_cast<float>(i);
        b.box(Mat4(1.0f), Vec3(x - 0.05f, 0, -0.05f), Vec3(x + 0.05f, height, 0.05f), steel);
        // The top bends outward and carries the barbed wire.
        beam(b, Vec3(x, height, 0), Vec3(x, height + 0.4f, -0.3f), 0.03f, steel);
    }
    for (float y = 0.5f; y < height; y += 0.3f)
        b.box(Mat4(1.0f), Vec3(-half, y, -0.01f), Vec3(half, y + 0.015f, 0.01f), wire);
    for (float x = -half + 0.25f; x < half; x += 0.25f)
        b.box(Mat4(1.0f), Vec3(x - 0.008f, 0.3f, -0.01f), Vec3(x + 0.008f, height, 0.01f), wire);
    for (float t : {0.33f, 0.66f, 1.0f}) {
        const Vec3 p(0, height + 0.4f * t, -0.3f * t);
        b.box(Mat4(1.0f), Vec3(-half, p.y, p.z - 0.01f), Vec3(half, p.y + 0.02f, p.z + 0.01f),
              wire);
    }
}

/// A fuel tank lying along x, 1.6 m long, 1 m high and 0.6 m deep, on two cradles.
void fuel_tank(Builder& b, const MeshRecipe&) {
    const Vec4 paint{0.7f, 0.15f, 0.1f, 1.0f}, steel{0.3f, 0.3f, 0.32f, 1.0f};
    b.tube(Mat4(1.0f), Vec3(-0.8f, 0.55f, 0), Vec3(0.8f, 0.55f, 0), Vec2(0.45f, 0.3f), Vec2(0.45f, 0.3f), 10, paint,
           Vec3(0, 1, 0));
    for (float x : {-0.5f, 0.5f}) {
        b.box(Mat4(1.0f), Vec3(x - 0.05f, 0.0f, -0.3f), Vec3(x + 0.05f, 0.2f, 0.3f), steel);
        b.tube(Mat4(1.0f), Vec3(x - 0.03f, 0.55f, 0), Vec3(x + 0.03f, 0.55f, 0), Vec2(0.47f, 0.32f),
               Vec2(0.47f, 0.32f), 10, steel, Vec3(0, 1, 0));
    }
    b.tube(Mat4(1.0f), Vec3(0.3f, 0.95f, 0), Vec3(0.3f, 1.05f, 0), Vec2(0.08f), Vec2(0.08f), 6, steel);  // the cap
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
