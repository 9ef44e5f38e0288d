// The GL side of the 3D view.
//
//   1. GPU copies of meshes and the detail noise
//   2. the terrain on the GPU
//   3. targets: the offscreen picture and the shadow cascades
//   4. a frame: light, shadows, opaque, sky, effects, post
#include "frontend/renderer.hpp"

#include <epoxy/gl.h>
#include <meshoptimizer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/runtime.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/sky.hpp"
#include "engine/terrain/scatter.hpp"
#include "engine/terrain/terrain.hpp"
#include "frontend/effects_view.hpp"
#include "frontend/meshes/mesh_recipes.hpp"
#include "frontend/render/gl_util.hpp"
#include "frontend/render/grass.hpp"
#include "frontend/render/impostors.hpp"
#include "frontend/render/scene_resolution.hpp"
#include "frontend/render/shaders.hpp"
#include "frontend/render/shadow_casters.hpp"
#include "frontend/render/skinning.hpp"
#include "frontend/render/terrain_mesh.hpp"
#include "frontend/render/vegetation_lod.hpp"

namespace frontend {

using engine::Mat4;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

namespace {

// --- 1. GPU copies of meshes and the detail noise -------------------------------------------

struct GpuMesh {
    std::weak_ptr<engine::Mesh> source;
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLuint bones = 0;  // a skinned mesh's bone indices and weights (render/skinning.hpp)
    GLsizei count = 0;
    GLsizei rough_count = 0;  // the rough copy's indices (the whole model's where it has none)
    std::uintptr_t rough_first = 0;  // their offset in the index buffer, bytes
    long last_used = 0;

    void release() {
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ebo);
        if (bones) glDeleteBuffers(1, &bones);
    }
};

GpuMesh upload(const engine::MeshPtr& m) {
    struct Vertex {
        float pos[3];
        float col[4];
    };
    std::vector<Vertex> verts(m->positions.size());
    for (std::size_t i = 0; i < verts.size(); ++i) {
        const Vec3 p = m->positions[i];
        const Vec4 c = i < m->colors.size() ? m->colors[i] : Vec4(1.0f);
        verts[i] = {{p.x, p.y, p.z}, {c.r, c.g, c.b, c.a}};
    }
    std::vector<std::uint32_t> idx;
    idx.reserve(m->indices.size());
    for (std::uint32_t i : m->indices)
        if (i < verts.size()) idx.push_back(i);
    GpuMesh g;
    g.source = m;
    g.count = static_cast<GLsizei>(idx.size());
    // A rough copy for the far shadow map, where a texel is a stride or more across: the
    // model's corners gathered on a grid (meshoptimizer's sloppy simplifier) toward a third of
    // its triangles, as far as that moves no corner more than 8 cm.
    g.rough_count = g.count;
    if (idx.size() >= 3 * 60) {
        Vec3 lo(1e30f), hi(-1e30f);
        for (const Vertex& v : verts) {
            lo = glm::min(lo, Vec3(v.pos[0], v.pos[1], v.pos[2]));
            hi = glm::max(hi, Vec3(v.pos[0], v.pos[1], v.pos[2]));
        }
        const float extent = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z, 1e-3f});
        std::vector<std::uint32_t> rough(idx.size());
        rough.resize(meshopt_simplifySloppy(rough.data(), idx.data(), idx.size(), &verts[0].pos[0],
                                            verts.size(), sizeof(Vertex), idx.size() / 9 * 3,
                                            0.08f / extent, nullptr));
        if (!rough.empty() && rough.size() < idx.size()) {
            g.rough_count = static_cast<GLsizei>(rough.size());
            g.rough_first = idx.size() * 4;
            idx.insert(idx.end(), rough.begin(), rough.end());
        }
    }
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ebo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(Vertex)),
                 verts.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, col)));
    if (m->skinned()) g.bones = skinning::attach_bone_attributes(*m);
    glBindVertexArray(0);
    return g;
}

/// The sphere a drawable is culled by (a posed body may reach beyond its rest pose).
std::pair<Vec3, float> cull_sphere(MeshLibrary& library, const Drawable& d) {
    const auto [centre, radius] = library.bounding_sphere(d.mesh);
    const float scale = std::max({glm::length(Vec3(d.model[0])), glm::length(Vec3(d.model[1])),
                                  glm::length(Vec3(d.model[2]))});
    return {Vec3(d.model * Vec4(centre, 1.0f)), radius * scale * (d.skin.empty() ? 1.0f : 1.6f)};
}

/// Tileable value noise at (u, v) of the unit square (period 1): channel c has 4 << c cells
/// across, over three octaves; 0..1.
float tiled_noise(int c, float u, float v) {
    auto hash = [](int x, int y, int k) {
        std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                          static_cast<std::uint32_t>(y) * 668265263u +
                          static_cast<std::uint32_t>(k) * 2246822519u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return static_cast<float>((h ^ (h >> 16)) & 0xffffu) / 65535.0f;
    };
    float sum = 0.0f, amp = 0.6f, total = 0.0f;
    for (int o = 0; o < 3; ++o) {
        const int n = (4 << c) << o;
        const float fx = u * static_cast<float>(n), fy = v * static_cast<float>(n);
        const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
        const float tx = fx - static_cast<float>(ix), ty = fy - static_cast<float>(iy);
        const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
        auto at = [&](int a, int b) {
            return hash(((a % n) + n) % n, ((b % n) + n) % n, c * 7 + o);
        };
        const float top = glm::mix(at(ix, iy), at(ix + 1, iy), sx);
        const float bottom = glm::mix(at(ix, iy + 1), at(ix + 1, iy + 1), sx);
        sum += amp * glm::mix(top, bottom, sy);
        total += amp;
        amp *= 0.5f;
    }
    return std::clamp(sum / total, 0.0f, 1.0f);
}

/// A repeating texture from texel values, mipmapped, read bilinearly within the nearer mip
/// level (a trilinear read costs a software rasteriser twice as much, for a blend between
/// levels no one sees in noise).
GLuint make_tiled_texture(int size, GLenum format, const std::vector<std::uint8_t>& px) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, format == GL_RED ? GL_R8 : GL_RGBA8, size, size, 0, format,
                 GL_UNSIGNED_BYTE, px.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return t;
}

/// Tileable value noise, a different feature size in each channel (4, 8, 16 and 32 cells
/// across the texture), for the ground's detail and the water's ripples.
GLuint make_noise_texture() {
    constexpr int kSize = 256;
    std::vector<std::uint8_t> px(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            for (int c = 0; c < 4; ++c)
                px[(y * kSize + x) * 4 + c] = static_cast<std::uint8_t>(
                    tiled_noise(c, static_cast<float>(x) / kSize, static_cast<float>(y) / kSize) *
                    255.0f);
    return make_tiled_texture(kSize, GL_RGBA, px);
}

/// The clouds' cover: three octaves of the noise at 1, 3 and 7 times its scale, summed, so
/// the sky reads one texel where it read three.
GLuint make_cloud_texture() {
    constexpr int kSize = 512;
    std::vector<std::uint8_t> px(kSize * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float u = static_cast<float>(x) / kSize, v = static_cast<float>(y) / kSize;
            const float f = tiled_noise(0, u, v) * 0.55f + tiled_noise(1, 3 * u, 3 * v) * 0.3f +
                            tiled_noise(2, 7 * u, 7 * v) * 0.15f;
            px[y * kSize + x] = static_cast<std::uint8_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f);
        }
    return make_tiled_texture(kSize, GL_RED, px);
}

// --- 2. the terrain on the GPU -------------------------------------------------------------------

struct GpuTerrain {
    TerrainGeometry geometry;  // chunk bounds and LOD ranges (vertices freed after upload)
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLuint far_vao = 0, far_vbo = 0, far_ebo = 0;
    GLsizei far_count = 0;
    std::vector<FarBlock> far_blocks;  // in the terrain's own space
    float steepest = 0.0f;             // the playable ground's steepest slope (shadow_casters.hpp)
    GLuint mask = 0;
    Vec4 mask_rect{0.0f};
    std::vector<engine::WaterBody> water;
    GLuint water_vao = 0, water_vbo = 0;
    GLsizei water_count = 0;

    void release() {
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ebo);
        glDeleteVertexArrays(1, &far_vao);
        glDeleteBuffers(1, &far_vbo);
        glDeleteBuffers(1, &far_ebo);
        glDeleteVertexArrays(1, &water_vao);
        glDeleteBuffers(1, &water_vbo);
        glDeleteTextures(1, &mask);
    }
};

void upload_terrain_buffers(GLuint& vao, GLuint& vbo, GLuint& ebo,
                            const std::vector<TerrainVertex>& v,
                            const std::vector<std::uint32_t>& i) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ebo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(TerrainVertex)),
                 v.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(i.size() * 4), i.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(TerrainVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(TerrainVertex),
                          reinterpret_cast<void*>(offsetof(TerrainVertex, normal)));
    glBindVertexArray(0);
}

/// Where p lies across a polyline: its offset from the nearest segment's line, positive on the
/// left going along it (so that it runs on, straight, past the line's ends).
float offset_across(Vec2 p, const std::vector<Vec2>& line) {
    float best = 1e30f, across = 0.0f;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const Vec2 a = line[i], ab = line[i + 1] - a;
        const float len2 = glm::dot(ab, ab);
        if (len2 <= 0.0f) continue;
        const float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
        const float d = glm::length(p - (a + ab * t));
        if (d < best) {
            best = d;
            across = (ab.x * (p.y - a.y) - ab.y * (p.x - a.x)) / std::sqrt(len2);
        }
    }
    return across;
}

/// Roads and passes in red, river and lake beds in green, one texel per ground sample. Over
/// roads, blue is the offset from the road's centre line (0.5 on it, 1/16 a metre; an offset
/// runs straight across a texel, so it reads true between texels where a distance would not),
/// and alpha what the road wears: 0 for a footpath, 0.5 for wheel tracks, 1 for wheel tracks
/// with grass between them on the narrower roads.
std::vector<std::uint8_t> surface_mask(const engine::Terrain& t) {
    const engine::HeightField& g = t.ground();
    std::vector<std::uint8_t> px(static_cast<std::size_t>(g.width()) * g.depth() * 4, 0);
    using K = engine::TerrainFeature::Kind;
    for (const engine::TerrainFeature& f : t.recipe->features) {
        const bool road = f.kind == K::Road || f.kind == K::Pass;
        const bool wet = f.kind == K::River || f.kind == K::Lake;
        if (!road && !wet) continue;
        const float half = f.kind == K::Lake ? f.radius : f.width * 0.5f;
        const float edge = road ? 1.5f : f.bank * 0.4f;
        Vec2 lo(1e30f), hi(-1e30f);
        for (Vec2 p : f.points) lo = glm::min(lo, p), hi = glm::max(hi, p);
        // One cell more: a texel next to the road's edge reads its offset too.
        lo -= Vec2(half + edge + g.cell());
        hi += Vec2(half + edge + g.cell());
        const int i0 = std::max(0, static_cast<int>((lo.x - g.origin().x) / g.cell()));
        const int i1 =
            std::min(g.width() - 1, static_cast<int>((hi.x - g.origin().x) / g.cell()) + 1);
        const int j0 = std::max(0, static_cast<int>((lo.y - g.origin().y) / g.cell()));
        const int j1 =
            std::min(g.depth() - 1, static_cast<int>((hi.y - g.origin().y) / g.cell()) + 1);
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) {
                const Vec2 p =
                    g.origin() + Vec2(static_cast<float>(i), static_cast<float>(j)) * g.cell();
                const float d = engine::distance_to_line(p, f.points).first;
                const float w = 1.0f - glm::smoothstep(half, half + edge, d);
                std::uint8_t* texel = &px[(static_cast<std::size_t>(j) * g.width() + i) * 4];
                const auto value = static_cast<std::uint8_t>(w * 255.0f);
                // The road most on this texel lays its tracks (where none is, the nearest
                // road's, so that no texel beside a road reads as its centre line).
                if (road && (value > texel[0] || (value == 0 && texel[0] == 0))) {
                    const float across =
                        std::clamp(0.5f + offset_across(p, f.points) / 16.0f, 0.0f, 1.0f);
                    texel[2] = static_cast<std::uint8_t>(std::lround(across * 255.0f));
                    texel[3] = f.kind == K::Pass ? 0 : f.width <= 5.0f ? 255 : 128;
                }
                std::uint8_t& mine = texel[road ? 0 : 1];
                mine = std::max(mine, value);
            }
    }
    return px;
}

/// The water surfaces as triangles: a strip along each river, a fan over each lake.
std::vector<float> water_triangles(const std::vector<engine::WaterBody>& bodies, Vec3 offset) {
    std::vector<float> out;
    auto put = [&](Vec2 p, float y) {
        out.insert(out.end(), {p.x + offset.x, y + offset.y, p.y + offset.z});
    };
    for (const engine::WaterBody& w : bodies) {
        if (w.points.size() >= 2) {
            for (std::size_t i = 0; i + 1 < w.points.size(); ++i) {
                const Vec2 a = w.points[i], b = w.points[i + 1];
                const Vec2 dir = glm::normalize(b - a);
                const Vec2 side(-dir.y * w.width * 0.5f, dir.x * w.width * 0.5f);
                const Vec2 ea = a - dir * (w.width * 0.3f), eb = b + dir * (w.width * 0.3f);
                put(ea - side, w.levels[i]);
                put(ea + side, w.levels[i]);
                put(eb + side, w.levels[i + 1]);
                put(ea - side, w.levels[i]);
                put(eb + side, w.levels[i + 1]);
                put(eb - side, w.levels[i + 1]);
            }
        } else if (!w.points.empty()) {
            constexpr int kSides = 40;
            for (int k = 0; k < kSides; ++k) {
                const float a0 = 6.2831853f * k / kSides, a1 = 6.2831853f * (k + 1) / kSides;
                put(w.points[0], w.levels[0]);
                put(w.points[0] + Vec2(std::cos(a0), std::sin(a0)) * w.radius * 1.1f, w.levels[0]);
                put(w.points[0] + Vec2(std::cos(a1), std::sin(a1)) * w.radius * 1.1f, w.levels[0]);
            }
        }
    }
    return out;
}

GpuTerrain upload_terrain(const engine::Terrain& t) {
    GpuTerrain g;
    g.geometry = build_terrain_chunks(t.ground());
    g.steepest = steepest_slope(t.ground());
    upload_terrain_buffers(g.vao, g.vbo, g.ebo, g.geometry.vertices, g.geometry.indices);
    g.geometry.vertices = {};
    g.geometry.vertices.shrink_to_fit();
    const engine::HeightField& far = t.far_ground();
    if (!far.empty()) {
        std::vector<TerrainVertex> fv;
        std::vector<std::uint32_t> fi;
        const Vec2 lo = t.ground().origin(), hi = t.ground().extent_max();
        build_far_mesh(far, Vec4(lo.x, lo.y, hi.x, hi.y), fv, fi, g.far_blocks);
        upload_terrain_buffers(g.far_vao, g.far_vbo, g.far_ebo, fv, fi);
        g.far_count = static_cast<GLsizei>(fi.size());
    }
    const engine::HeightField& ground = t.ground();
    const std::vector<std::uint8_t> mask = surface_mask(t);
    glGenTextures(1, &g.mask);
    glBindTexture(GL_TEXTURE_2D, g.mask);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, ground.width(), ground.depth(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, mask.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const Vec2 o = ground.origin() - Vec2(0.5f * ground.cell());
    g.mask_rect = Vec4(o.x, o.y, 1.0f / (ground.width() * ground.cell()),
                       1.0f / (ground.depth() * ground.cell()));
    const std::vector<float> water = water_triangles(t.water(), t.object().position());
    if (!water.empty()) {
        glGenVertexArrays(1, &g.water_vao);
        glGenBuffers(1, &g.water_vbo);
        glBindVertexArray(g.water_vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.water_vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(water.size() * 4), water.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
        glBindVertexArray(0);
        g.water_count = static_cast<GLsizei>(water.size() / 3);
    }
    return g;
}

// --- scenery on the GPU --------------------------------------------------------------------------

/// One kind of scenery at one level of detail: its model, drawn instanced.
struct VegetationModel {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei count = 0;
};

constexpr std::size_t kVegetationLods = 3;  // models; the impostor comes after them

struct GpuScatter {
    struct Cell {
        Vec3 lo, hi;
        std::vector<std::uint32_t> instances;
    };
    std::vector<std::array<VegetationModel, kVegetationLods>> models;  // per layer
    std::vector<ImpostorAtlas> impostors;                              // per layer
    std::vector<float> reach;                                          // per layer
    std::vector<float> height;  // per layer: the model's top, metres at scale 1
    std::vector<float> width;   // per layer: the model's reach from its trunk, metres at scale 1
    std::vector<Cell> cells;
    GLuint instance_vbo = 0;
    long last_used = 0;

    void release() {
        for (auto& lods : models)
            for (VegetationModel& m : lods) {
                glDeleteVertexArrays(1, &m.vao);
                glDeleteBuffers(1, &m.vbo);
                glDeleteBuffers(1, &m.ebo);
            }
        for (ImpostorAtlas& a : impostors) a.release();
        glDeleteBuffers(1, &instance_vbo);
    }
};

/// The model at a level of detail, welded into shared vertices: level 0 as it is, level 1
/// simplified with meshoptimizer to about a quarter of its triangles, level 2 (a far tree, a
/// shadow in the far cascade) to its rough shape in a tenth of them.
VegetationModel upload_vegetation_model(const engine::Mesh& m, int level, GLuint instance_vbo) {
    struct Vertex {
        float pos[3];
        float col[4];
    };
    std::vector<Vertex> raw(m.positions.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const Vec4 c = i < m.colors.size() ? m.colors[i] : Vec4(1.0f);
        raw[i] = {{m.positions[i].x, m.positions[i].y, m.positions[i].z}, {c.r, c.g, c.b, c.a}};
    }
    std::vector<unsigned int> remap(raw.size());
    const std::size_t unique = meshopt_generateVertexRemap(
        remap.data(), m.indices.data(), m.indices.size(), raw.data(), raw.size(), sizeof(Vertex));
    std::vector<Vertex> verts(unique);
    meshopt_remapVertexBuffer(verts.data(), raw.data(), raw.size(), sizeof(Vertex), remap.data());
    std::vector<unsigned int> idx(m.indices.size());
    meshopt_remapIndexBuffer(idx.data(), m.indices.data(), m.indices.size(), remap.data());
    if (level == 1) {
        std::vector<unsigned int> fewer(idx.size());
        const std::size_t target = std::max<std::size_t>(idx.size() / 4 / 3 * 3, 36);
        fewer.resize(meshopt_simplify(fewer.data(), idx.data(), idx.size(), &verts[0].pos[0],
                                      verts.size(), sizeof(Vertex), target, 0.08f, 0, nullptr));
        if (!fewer.empty()) idx = std::move(fewer);
    } else if (level == 2) {
        std::vector<unsigned int> fewer(idx.size());
        const std::size_t target = std::max<std::size_t>(idx.size() / 10 / 3 * 3, 24);
        fewer.resize(meshopt_simplifySloppy(fewer.data(), idx.data(), idx.size(), &verts[0].pos[0],
                                            verts.size(), sizeof(Vertex), target, 0.3f, nullptr));
        if (!fewer.empty()) idx = std::move(fewer);
    }
    VegetationModel g;
    g.count = static_cast<GLsizei>(idx.size());
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ebo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(Vertex)),
                 verts.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, col)));
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo);
    glEnableVertexAttribArray(2);
    glVertexAttribDivisor(2, 1);
    glEnableVertexAttribArray(3);
    glVertexAttribDivisor(3, 1);
    glBindVertexArray(0);
    return g;
}

GpuScatter upload_scatter(engine::Scatter& scatter, GLuint bake_program) {
    GpuScatter g;
    glGenBuffers(1, &g.instance_vbo);
    const engine::ScatterRecipe& r = *scatter.recipe;
    for (std::size_t li = 0; li < r.layers.size(); ++li) {
        MeshRecipe recipe;
        recipe.kind = r.layers[li].kind;
        recipe.seed = static_cast<int>(li) + r.seed;
        const engine::MeshPtr mesh = build_mesh(recipe);
        g.models.push_back({upload_vegetation_model(*mesh, 0, g.instance_vbo),
                            upload_vegetation_model(*mesh, 1, g.instance_vbo),
                            upload_vegetation_model(*mesh, 2, g.instance_vbo)});
        float height = 0.0f, width = 0.0f, bottom = 0.0f;
        for (const Vec3& p : mesh->positions) {
            height = std::max(height, p.y);
            bottom = std::min(bottom, p.y);
            width = std::max(width, glm::length(Vec2(p.x, p.z)));
        }
        g.height.push_back(height);
        g.width.push_back(width);
        const VegetationModel& whole = g.models.back()[0];
        g.impostors.push_back(bake_impostor(bake_program, whole.vao, whole.count, bottom, height,
                                            width, g.instance_vbo));
        g.reach.push_back(r.layers[li].reach);
    }
    // Cells of 80 m, each with the bounds of what stands in it.
    const auto& all = scatter.instances();
    std::map<std::pair<int, int>, std::size_t> at;
    for (std::uint32_t i = 0; i < all.size(); ++i) {
        const Vec3 p = all[i].position;
        const std::pair<int, int> key{static_cast<int>(std::floor(p.x / 80.0f)),
                                      static_cast<int>(std::floor(p.z / 80.0f))};
        auto it = at.find(key);
        if (it == at.end()) {
            it = at.emplace(key, g.cells.size()).first;
            g.cells.push_back({p, p, {}});
        }
        GpuScatter::Cell& c = g.cells[it->second];
        const float top = 16.0f * all[i].scale;
        c.lo = glm::min(c.lo, p - Vec3(4.0f, 1.0f, 4.0f));
        c.hi = glm::max(c.hi, p + Vec3(4.0f, top, 4.0f));
        c.instances.push_back(i);
    }
    return g;
}

/// The six planes of a view-projection's frustum (normals inward).
std::array<Vec4, 6> frustum_planes(const Mat4& vp) {
    const Mat4 m = glm::transpose(vp);
    std::array<Vec4, 6> p{m[3] + m[0], m[3] - m[0], m[3] + m[1],
                          m[3] - m[1], m[3] + m[2], m[3] - m[2]};
    for (Vec4& q : p) q /= glm::length(Vec3(q));
    return p;
}

bool box_visible(const std::array<Vec4, 6>& planes, Vec3 lo, Vec3 hi) {
    for (const Vec4& p : planes) {
        const Vec3 far(p.x >= 0 ? hi.x : lo.x, p.y >= 0 ? hi.y : lo.y, p.z >= 0 ? hi.z : lo.z);
        if (glm::dot(Vec3(p), far) + p.w < 0.0f) return false;
    }
    return true;
}

bool sphere_visible(const std::array<Vec4, 6>& planes, Vec3 c, float r) {
    for (const Vec4& p : planes)
        if (glm::dot(Vec3(p), c) + p.w < -r) return false;
    return true;
}

constexpr int kCascades = 3;

}  // namespace

// --- 3. targets -------------------------------------------------------------------------------

struct Renderer::Impl {
    RenderSettings settings;
    float scene_scale = 1.0f;  // this frame's share of the window's resolution
    GLuint mesh_program = 0, water_program = 0, sky_program = 0;
    // The ground's programs by what they add: [shadows][fine detail].
    GLuint terrain_programs[2][2] = {};
    GLuint depth_program = 0, terrain_depth_program = 0;
    GLuint vegetation_programs[2] = {};  // [shadows]
    GLuint vegetation_depth_program = 0;
    std::map<engine::Id, GpuScatter> scatters;  // by component id: a new scene gets new ones
    GLuint skinned_program = 0, skinned_depth_program = 0;
    // The post effects' programs: [plain, anti-aliased, blurred][with colour fringes].
    GLuint post_programs[3][2] = {};
    GLuint empty_vao = 0, noise = 0, clouds = 0;
    GLuint fbo = 0, color_tex = 0, depth_rb = 0;
    // The post effects' picture where the scene is scaled up afterwards (its size).
    GLuint effects_fbo = 0, effects_tex = 0;
    int effects_w = 0, effects_h = 0;
    GLuint msaa_fbo = 0, msaa_color = 0, msaa_depth = 0;
    int fbo_w = 0, fbo_h = 0, fbo_samples = 0;
    GLuint shadow_fbo = 0, shadow_tex = 0;
    int shadow_size = 0;
    std::map<const engine::Mesh*, GpuMesh> gpu;
    std::map<const engine::HeightField*, GpuTerrain> terrains;
    MeshLibrary library;
    std::unique_ptr<EffectsView> effects;  // flashes, tracers, impacts and trails
    std::unique_ptr<GrassPass> grass;      // made on the first frame that wants grass
    std::unique_ptr<ImpostorPrograms> impostor_programs;
    long frame = 0;
    int draws = 0;
    long triangles = 0;

    // The frame's light and shadow cascades.
    engine::SkyLight light;
    float fog_base = 0.0f;
    // Each cascade as its map was last drawn (what the shaders read) and as this frame's view
    // would fit it; a map is drawn again in its turn or when the view has left it.
    std::array<Mat4, kCascades> cascade_vp{};
    std::array<Mat4, kCascades> cascade_fit{};
    std::array<Vec4, kCascades> cascade_drawn_sphere{};  // centre, radius; radius 0: not drawn
    std::array<Vec4, kCascades> cascade_fit_sphere{};    // centre, the radius the view needs
    std::array<float, kCascades> cascade_fit_radius{};   // the radius its map would hold
    Vec4 cascade_end{0.0f};
    Vec3 cascade_texel{0.0f};
    Vec3 cascade_fit_texel{0.0f};
    // What can shade each cascade's slice of the view: as its map was last drawn, and as this
    // frame's view asks (the far ones a little wider, as their maps are kept a few frames);
    // the corners of this frame's slice, which the drawn volume must still hold.
    std::array<CasterVolume, kCascades> cascade_casters{};
    std::array<CasterVolume, kCascades> cascade_fit_casters{};
    std::array<std::array<Vec3, 8>, kCascades> cascade_fit_corners{};
    std::array<float, kCascades> cascade_margin{};
    Vec3 sun_drawn{0.0f};
    float terrain_error_per_metre = 0.0f;  // the ground's error allowed a metre from the eye

    // Pass timing.
    enum Pass {
        kShadows,
        kTerrain,
        kVegetation,
        kGrass,
        kCharacters,
        kSky,
        kEffects,
        kPost,
        kPasses
    };
    bool timing = false;
    std::array<std::array<GLuint, kPasses>, 2> queries{};
    std::array<bool, 2> queries_pending{};
    std::array<std::array<bool, kPasses>, 2> queries_used{};
    PassTimes times;

    // Triangles drawn by each pass of this frame.
    std::array<long, kPasses> pass_triangles{};
    long triangles_before_pass = 0;
    Pass current_pass = kShadows;

    void begin_pass(Pass p) {
        current_pass = p;
        triangles_before_pass = triangles;
        if (!timing) return;
        glBeginQuery(GL_TIME_ELAPSED, queries[frame & 1][p]);
        queries_used[frame & 1][p] = true;
    }
    void end_pass() {
        pass_triangles[current_pass] += triangles - triangles_before_pass;
        if (timing) glEndQuery(GL_TIME_ELAPSED);
    }
    /// Reads last frame's pass times (one frame late, so nothing waits on the GPU).
    void collect_times() {
        if (!timing) return;
        const int slot = static_cast<int>((frame + 1) & 1);
        if (!queries_pending[slot]) return;
        double ms[kPasses];
        for (int p = 0; p < kPasses; ++p) {
            GLuint64 ns = 0;
            if (queries_used[slot][p])
                glGetQueryObjectui64v(queries[slot][p], GL_QUERY_RESULT, &ns);
            queries_used[slot][p] = false;
            ms[p] = static_cast<double>(ns) / 1e6;
        }
        times = {ms[kShadows],    ms[kTerrain], ms[kVegetation], ms[kGrass],
                 ms[kCharacters], ms[kSky],     ms[kEffects],    ms[kPost]};
        queries_pending[slot] = false;
    }

    void ensure_target(int w, int h) {
        const int samples = settings.antialiasing == Antialiasing::Msaa4 ? 4 : 0;
        if (fbo && w == fbo_w && h == fbo_h && samples == fbo_samples) return;
        if (!fbo) {
            glGenFramebuffers(1, &fbo);
            glGenTextures(1, &color_tex);
            glGenRenderbuffers(1, &depth_rb);
        }
        fbo_w = w;
        fbo_h = h;
        fbo_samples = samples;
        glBindTexture(GL_TEXTURE_2D, color_tex);
        gl::colour_storage(w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_rb);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_tex, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_rb);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            throw std::runtime_error("the offscreen framebuffer is incomplete");
        if (msaa_fbo) {
            glDeleteFramebuffers(1, &msaa_fbo);
            glDeleteRenderbuffers(1, &msaa_color);
            glDeleteRenderbuffers(1, &msaa_depth);
            msaa_fbo = 0;
        }
        if (samples > 0) {
            glGenFramebuffers(1, &msaa_fbo);
            glGenRenderbuffers(1, &msaa_color);
            glGenRenderbuffers(1, &msaa_depth);
            glBindRenderbuffer(GL_RENDERBUFFER, msaa_color);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
            glBindRenderbuffer(GL_RENDERBUFFER, msaa_depth);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
            glBindFramebuffer(GL_FRAMEBUFFER, msaa_fbo);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                      msaa_color);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                      msaa_depth);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
                throw std::runtime_error("the multisampled framebuffer is incomplete");
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    void ensure_shadow_maps() {
        const int size = settings.shadow_resolution;
        if (size == shadow_size) return;
        if (shadow_tex) glDeleteTextures(1, &shadow_tex);
        shadow_tex = 0;
        shadow_size = size;
        if (size <= 0) return;
        if (!shadow_fbo) glGenFramebuffers(1, &shadow_fbo);
        glGenTextures(1, &shadow_tex);
        glBindTexture(GL_TEXTURE_2D_ARRAY, shadow_tex);
        glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_DEPTH_COMPONENT24, size, size, kCascades, 0,
                     GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }

    GpuMesh& gpu_mesh(const engine::MeshPtr& m) {
        auto it = gpu.find(m.get());
        if (it != gpu.end() && it->second.source.lock() != m) {
            it->second.release();  // an old mesh's address, reused by a new one
            gpu.erase(it);
            it = gpu.end();
        }
        if (it == gpu.end()) it = gpu.emplace(m.get(), upload(m)).first;
        it->second.last_used = frame;
        return it->second;
    }

    GpuTerrain& gpu_terrain(const engine::Terrain& t) {
        auto it = terrains.find(&t.ground());
        if (it == terrains.end()) it = terrains.emplace(&t.ground(), upload_terrain(t)).first;
        return it->second;
    }

    /// Drops GPU copies of meshes and scenery that are gone or unused for a while.
    void sweep() {
        for (auto it = scatters.begin(); it != scatters.end();) {
            if (frame - it->second.last_used > 300) {
                it->second.release();
                it = scatters.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = gpu.begin(); it != gpu.end();) {
            if (it->second.source.expired() || frame - it->second.last_used > 600) {
                it->second.release();
                it = gpu.erase(it);
            } else {
                ++it;
            }
        }
    }

    // --- 4. a frame ----------------------------------------------------------------------------

    void set_light_uniforms(GLuint p, Vec3 eye) {
        using gl::set;
        set(p, "u_eye", eye);
        set(p, "u_sun_dir", light.sun_direction);
        set(p, "u_sun", light.sun_color);
        set(p, "u_zenith", light.zenith);
        set(p, "u_horizon", light.horizon);
        set(p, "u_bounce", light.ground_bounce);
        set(p, "u_ambient", light.ambient);
        set(p, "u_fog_density", light.fog_density);
        set(p, "u_fog_height", light.fog_height);
        set(p, "u_fog_base", fog_base);
        set(p, "u_exposure", light.exposure);
        set(p, "u_shadow_vp", cascade_vp.data(), kCascades);
        set(p, "u_cascade_end", cascade_end);
        set(p, "u_cascade_texel", cascade_texel);
        set(p, "u_shadow", 1);
        set(p, "u_noise", 0);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D_ARRAY, shadow_tex);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, noise);
    }

    Mat4 projection(const engine::Camera& cam, float aspect, bool world) const {
        const float far = world ? std::max(cam.far_clip, settings.view_distance) : cam.far_clip;
        return glm::perspectiveLH_NO(glm::radians(cam.fov), aspect > 0.0f ? aspect : 1.0f,
                                     cam.near_clip, far);
    }

    /// Fits each cascade's light view round its slice of the eye's view, snapped to whole
    /// texels so that shadows stand still while the eye turns. The two far cascades get a
    /// tenth more room: their maps are not drawn every frame, and the view may turn a little
    /// in between.
    void fit_cascades(const engine::Camera& cam, float aspect) {
        if (!shadow_tex) {
            cascade_end = Vec4(0.0f);
            return;
        }
        const float reach = std::min(settings.view_distance, 450.0f);
        const float ends[kCascades] = {std::min(22.0f, reach), std::min(95.0f, reach), reach};
        const Vec3 eye = cam.object().position();
        const Vec3 fwd = cam.object().forward(), up = cam.object().up(),
                   right = cam.object().right();
        const float ty = std::tan(glm::radians(cam.fov) * 0.5f), tx = ty * aspect;
        // A pixel's cascade goes by its distance, which reaches a slice's start at a smaller
        // depth toward the corners of the view.
        const float corner_stretch = std::sqrt(1.0f + tx * tx + ty * ty);
        fit_tan = Vec2(tx, ty);
        float start = cam.near_clip;
        for (int c = 0; c < kCascades; ++c) {
            Vec3 centre(0.0f);
            std::array<Vec3, 8> corners;
            int k = 0;
            for (float d : {start, ends[c]})
                for (float sx : {-1.0f, 1.0f})
                    for (float sy : {-1.0f, 1.0f})
                        centre += corners[k++] =
                            eye + fwd * d + right * (sx * tx * d) + up * (sy * ty * d);
            centre /= 8.0f;
            float needed = 0.0f;
            for (const Vec3& p : corners) needed = std::max(needed, glm::length(p - centre));
            const float radius = std::ceil(needed * (c == 0 ? 1.0f : 1.1f));
            const float texel = 2.0f * radius / static_cast<float>(shadow_size);
            Vec3 up_axis = std::abs(light.sun_direction.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
            Mat4 view = glm::lookAtLH(Vec3(0.0f), light.sun_direction, up_axis);
            // Snap the centre to the texel grid in the light's space.
            Vec3 ls = Vec3(view * Vec4(centre, 1.0f));
            ls = glm::floor(ls / texel) * texel;
            const Vec3 snapped = Vec3(glm::inverse(view) * Vec4(ls, 1.0f));
            const float depth = radius + 600.0f;  // casters well behind the slice (hills, trees)
            view = glm::lookAtLH(snapped - light.sun_direction * depth, snapped, up_axis);
            const Mat4 proj =
                glm::orthoLH_NO(-radius, radius, -radius, radius, 1.0f, depth + radius);
            cascade_fit[c] = proj * view;
            cascade_fit_texel[c] = texel;
            cascade_fit_sphere[c] = Vec4(centre, needed);
            cascade_fit_radius[c] = radius;
            fit_casters(c, cam, c == 0 ? cam.near_clip : start / corner_stretch, ends[c], texel);
            start = ends[c];
        }
        cascade_end = Vec4(ends[0], ends[1], ends[2], 1.0f);
    }

    Vec2 fit_tan{1.0f};

    /// What can shade the pixels that read cascade c: those at depths near..far of the view
    /// (with a few texels' room for the maps' filter and the receivers' offset), the far
    /// cascades 5 degrees wider all round.
    void fit_casters(int c, const engine::Camera& cam, float near, float far, float texel) {
        const engine::Object& o = cam.object();
        const Vec3 eye = o.position(), fwd = o.forward(), right = o.right(), up = o.up();
        const float margin = 4.0f * texel + 1.0f;
        cascade_margin[c] = margin;
        const float widen = c == 0 ? 0.0f : glm::radians(5.0f);
        auto wider = [widen](float t) { return std::tan(std::atan(t) + widen); };
        cascade_fit_casters[c] = CasterVolume::slice(
            eye, fwd, right, up, wider(fit_tan.x), wider(fit_tan.y), std::max(near - margin, 0.0f),
            far + margin, margin, light.sun_direction);
        int k = 0;
        for (float d : {near, far})
            for (float sx : {-1.0f, 1.0f})
                for (float sy : {-1.0f, 1.0f})
                    cascade_fit_corners[c][k++] =
                        eye + fwd * d + right * (sx * fit_tan.x * d) + up * (sy * fit_tan.y * d);
    }

    /// Whether cascade c's map is drawn this frame: the near one always (the hunter's own
    /// shadow moves with him); the far ones in turn, and whenever the view has left the part
    /// of the world their map holds or the sun has moved. (Far shadows of moving things lag a
    /// few frames behind; nobody sees it at that distance.)
    bool cascade_due(int c) const {
        const Vec4 drawn = cascade_drawn_sphere[c], fit = cascade_fit_sphere[c];
        if (c == 0 || drawn.w == 0.0f || sun_drawn != light.sun_direction) return true;
        if (glm::length(Vec3(fit) - Vec3(drawn)) + fit.w > drawn.w + 0.01f) return true;
        // The casters drawn must still cover the slice the view now has.
        for (const Vec3& p : cascade_fit_corners[c])
            if (!cascade_casters[c].holds(p, cascade_margin[c])) return true;
        // The middle one every other frame, the far one every fourth, never both at once.
        return c == 1 ? frame % 2 == 0 : frame % 4 == 1;
    }

    /// A terrain chunk to draw: its index range at the level of detail its distance asks for.
    struct ChunkDraw {
        float distance;
        GLsizei count;
        const void* first;
        GLint base;
    };

    /// The chunks of a terrain inside a view, nearest first (so that the depth test spares
    /// the pixels behind them), each at the level its distance (times distance_scale) asks
    /// for, or a coarser one whose error is within what its distance allows: `base` metres
    /// plus `per_metre` for each metre from the eye (a pixel's size there, for the eye's own
    /// view). Each comes with the skirts its neighbours need. For a shadow map, casters leaves
    /// out the chunks that cannot shade the view.
    std::vector<ChunkDraw> visible_chunks(const engine::Terrain& t, const GpuTerrain& g,
                                          const Mat4& vp, Vec3 eye, float distance_scale,
                                          float base, float per_metre,
                                          const CasterVolume* casters = nullptr) const {
        const auto planes = frustum_planes(vp);
        const Vec3 off = t.object().position();
        const TerrainGeometry& geo = g.geometry;
        // Each chunk's level, -1 where it is out of sight.
        std::vector<int> level(geo.chunks.size(), -1);
        std::vector<std::pair<float, std::size_t>> seen;
        for (std::size_t k = 0; k < geo.chunks.size(); ++k) {
            const TerrainChunk& c = geo.chunks[k];
            const Vec3 lo = c.lo + off, hi = c.hi + off;
            if (!box_visible(planes, lo, hi)) continue;
            if (casters && !casters->may_shade(lo, hi)) continue;
            const float near = glm::length(glm::clamp(eye, lo, hi) - eye);
            // No finer than the distance asks for, coarser where the ground is smooth enough.
            const float d = near * distance_scale;
            const std::size_t by_distance = d < 90.0f     ? 0
                                            : d < 220.0f  ? 1
                                            : d < 500.0f  ? 2
                                            : d < 1000.0f ? 3
                                                          : 4;
            const std::size_t by_error = terrain_lod_within(c, base + near * per_metre);
            level[k] =
                static_cast<int>(std::min(std::max(by_distance, by_error), geo.lods.size() - 1));
            seen.emplace_back(near, k);
        }
        std::sort(seen.begin(), seen.end());
        auto entry = [](float distance, std::uint32_t first, std::uint32_t count, GLint base) {
            return ChunkDraw{distance, static_cast<GLsizei>(count),
                             reinterpret_cast<const void*>(static_cast<std::uintptr_t>(first) * 4),
                             base};
        };
        std::vector<ChunkDraw> out;
        for (const auto& [near, k] : seen) {
            const TerrainChunk& c = geo.chunks[k];
            const int l = level[k];
            const TerrainLod& lod = geo.lods[static_cast<std::size_t>(l)];
            out.push_back(entry(near, lod.first, lod.count, c.base_vertex));
            const std::array<bool, 4> skirts = terrain_skirts_needed(geo, level, k);
            for (int side = 0; side < 4; ++side)
                if (skirts[side])
                    out.push_back(
                        entry(near, lod.skirt_first[side], lod.skirt_count, c.base_vertex));
        }
        return out;
    }

    /// Draws chunks [from, to) of a terrain in one call.
    void draw_chunks(const GpuTerrain& g, const ChunkDraw* from, const ChunkDraw* to) {
        if (from == to) return;
        std::vector<GLsizei> counts;
        std::vector<const void*> firsts;
        std::vector<GLint> bases;
        for (const ChunkDraw* c = from; c != to; ++c) {
            counts.push_back(c->count);
            firsts.push_back(c->first);
            bases.push_back(c->base);
            triangles += c->count / 3;
        }
        glBindVertexArray(g.vao);
        glMultiDrawElementsBaseVertex(GL_TRIANGLES, counts.data(), GL_UNSIGNED_INT, firsts.data(),
                                      static_cast<GLsizei>(counts.size()), bases.data());
        ++draws;
    }

    GpuScatter& gpu_scatter(engine::Scatter& s) {
        auto it = scatters.find(s.id());
        if (it == scatters.end())
            it = scatters.emplace(s.id(), upload_scatter(s, impostor_programs->bake)).first;
        it->second.last_used = frame;
        return it->second;
    }

    /// The scenery a view sees, gathered into one batch per kind, level of detail and
    /// shadowing (within the shadows' reach or beyond it) and drawn with one instanced call
    /// each: the calls do not grow with the number of trees. Cells go nearest first. For a
    /// shadow cascade (cascade >= 0) only depth is drawn, at a coarse level, and what is too
    /// small to cast a shadow of a few of its texels is left out.
    void draw_vegetation(const Mat4& vp, Vec3 eye, float lod_scale, float reach_limit,
                         int cascade = -1) {
        const bool depth_only = cascade >= 0;
        const float smallest = depth_only ? 3.0f * cascade_texel[cascade] : 0.0f;
        const CasterVolume* casters = depth_only ? &cascade_casters[cascade] : nullptr;
        const auto planes = frustum_planes(vp);
        const float density = std::clamp(settings.vegetation_density, 0.0f, 1.0f);
        const float shadow_reach = depth_only ? 0.0f : cascade_end.z;
        constexpr std::size_t kBands = kVegetationLevels * 2;  // level of detail x shadowed
        for (engine::Scatter* sc : engine::runtime().find_components<engine::Scatter>(false)) {
            if (!sc->enabled() || !sc->recipe) continue;
            GpuScatter& g = gpu_scatter(*sc);
            const auto& all = sc->instances();
            const std::size_t layers = g.models.size();
            std::vector<std::pair<float, const GpuScatter::Cell*>> cells;
            for (const GpuScatter::Cell& cell : g.cells) {
                const float near = glm::length(glm::clamp(eye, cell.lo, cell.hi) - eye);
                if (near > reach_limit || !box_visible(planes, cell.lo, cell.hi)) continue;
                if (casters && !casters->may_shade(cell.lo, cell.hi)) continue;
                cells.emplace_back(near, &cell);
            }
            std::sort(cells.begin(), cells.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
            std::vector<std::vector<float>> batch(layers * kBands);
            for (const auto& [near, cell] : cells) {
                for (std::uint32_t i : cell->instances) {
                    const engine::ScatterInstance& s = all[i];
                    if (density < 1.0f && std::fmod(s.tint * 7.31f, 1.0f) >= density) continue;
                    const float d = glm::length(s.position - eye);
                    const std::size_t layer = static_cast<std::size_t>(s.layer);
                    if (d > std::min(g.reach[layer], reach_limit)) continue;
                    const float tall = g.height[layer] * s.scale;
                    if (tall < smallest) continue;
                    if (casters && !casters->may_shade(
                                       s.position + Vec3(0.0f, 0.5f * tall, 0.0f),
                                       glm::length(Vec2(0.5f * tall, g.width[layer] * s.scale))))
                        continue;
                    const float seen = d * lod_scale;
                    const std::size_t lod =
                        depth_only ? vegetation_shadow_level(cascade) : vegetation_level(seen);
                    const std::size_t shadowed = d < shadow_reach ? 1 : 0;
                    auto& b = batch[layer * kBands + lod * 2 + shadowed];
                    b.insert(b.end(), {s.position.x, s.position.y, s.position.z,
                                       glm::radians(s.yaw), s.scale, s.tint});
                }
            }
            std::size_t floats = 0;
            for (const auto& b : batch) floats += b.size();
            if (floats == 0) continue;
            std::vector<float> all_batches;
            all_batches.reserve(floats);
            for (const auto& b : batch) all_batches.insert(all_batches.end(), b.begin(), b.end());
            glBindBuffer(GL_ARRAY_BUFFER, g.instance_vbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(all_batches.size() * 4),
                         all_batches.data(), GL_STREAM_DRAW);
            GLuint current = 0;
            std::size_t offset = 0;
            for (std::size_t k = 0; k < batch.size(); ++k) {
                const auto n = static_cast<GLsizei>(batch[k].size() / 6);
                const std::size_t layer = k / kBands, level = (k % kBands) / 2;
                const bool impostor = level == kImpostorLevel;
                if (n > 0) {
                    const GLuint p = depth_only ? vegetation_depth_program
                                     : impostor ? impostor_programs->draw[k % 2]
                                                : vegetation_programs[k % 2];
                    if (p != current) {
                        current = p;
                        glUseProgram(p);
                        gl::set(p, "u_vp", vp);
                        if (!depth_only) {
                            set_light_uniforms(p, eye);
                            gl::set(p, "u_time", static_cast<float>(engine::runtime().real_time()));
                        }
                    }
                    const VegetationModel& m =
                        g.models[layer][std::min(level, kVegetationLods - 1)];
                    if (impostor)
                        use_impostor(p, g.impostors[layer]);
                    else
                        glBindVertexArray(m.vao);
                    glBindBuffer(GL_ARRAY_BUFFER, g.instance_vbo);
                    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 24,
                                          reinterpret_cast<void*>(offset * 4));
                    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, 24,
                                          reinterpret_cast<void*>(offset * 4 + 16));
                    if (impostor)
                        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, n);
                    else
                        glDrawElementsInstanced(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr, n);
                    ++draws;
                    triangles += impostor ? 2L * n : static_cast<long>(m.count / 3) * n;
                }
                offset += batch[k].size();
            }
        }
        glBindVertexArray(0);
    }

    void draw_shadows(const std::vector<engine::Terrain*>& terrains_now,
                      const std::vector<Drawable>& drawables, Vec3 eye) {
        if (!shadow_tex || cascade_end.w == 0.0f) return;
        glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
        glViewport(0, 0, shadow_size, shadow_size);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 3.0f);
        glDisable(GL_BLEND);
        std::array<bool, kCascades> due{};
        for (int c = 0; c < kCascades; ++c) due[c] = cascade_due(c);
        for (int c = 0; c < kCascades; ++c) {
            if (!due[c]) continue;
            cascade_vp[c] = cascade_fit[c];
            cascade_texel[c] = cascade_fit_texel[c];
            cascade_drawn_sphere[c] = Vec4(Vec3(cascade_fit_sphere[c]), cascade_fit_radius[c]);
            cascade_casters[c] = cascade_fit_casters[c];
            const CasterVolume& casters = cascade_casters[c];
            glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, shadow_tex, 0, c);
            glDrawBuffer(GL_NONE);
            glClear(GL_DEPTH_BUFFER_BIT);
            const auto planes = frustum_planes(cascade_vp[c]);
            glUseProgram(terrain_depth_program);
            gl::set(terrain_depth_program, "u_vp", cascade_vp[c]);
            for (engine::Terrain* t : terrains_now) {
                GpuTerrain& g = gpu_terrain(*t);
                // Under a sun higher than its steepest slope the ground casts no shadow.
                if (!ground_may_shade(g.steepest, light.sun_direction)) continue;
                gl::set(terrain_depth_program, "u_offset", t->object().position());
                // Coarser than the eye's view, within the shadows' bias.
                const std::vector<ChunkDraw> chunks =
                    visible_chunks(*t, g, cascade_vp[c], eye, 2.0f, 0.4f,
                                   2.0f * terrain_error_per_metre, &casters);
                draw_chunks(g, chunks.data(), chunks.data() + chunks.size());
            }
            draw_vegetation(cascade_vp[c], eye, 1.0f, cascade_end[c] + 40.0f, c);
            // Rigid models, then posed ones (skinned in the vertex stage).
            for (const bool skinned : {false, true}) {
                const GLuint p = skinned ? skinned_depth_program : depth_program;
                glUseProgram(p);
                gl::set(p, "u_vp", cascade_vp[c]);
                for (const Drawable& d : drawables) {
                    if (d.skin.empty() == skinned) continue;
                    const auto [centre, radius] = cull_sphere(library, d);
                    if (!sphere_visible(planes, centre, radius) ||
                        !casters.may_shade(centre, radius))
                        continue;
                    GpuMesh& g = gpu_mesh(d.mesh);
                    if (g.count == 0 || (skinned && !g.bones)) continue;
                    if (skinned) skinning::set_palette(p, d.skin);
                    gl::set(p, "u_model", d.model);
                    glBindVertexArray(g.vao);
                    // The near maps take the whole model, the far one its rough copy.
                    if (c < 2)
                        glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
                    else
                        glDrawElements(GL_TRIANGLES, g.rough_count, GL_UNSIGNED_INT,
                                       reinterpret_cast<void*>(g.rough_first));
                    ++draws;
                    triangles += (c < 2 ? g.count : g.rough_count) / 3;
                }
            }
        }
        sun_drawn = light.sun_direction;
        glDisable(GL_POLYGON_OFFSET_FILL);
    }

    /// The far hills' blocks the view sees, nearest first, in one call.
    void draw_far_ground(const engine::Terrain& t, const GpuTerrain& g, const Mat4& vp, Vec3 eye) {
        const auto planes = frustum_planes(vp);
        const Vec3 off = t.object().position();
        std::vector<std::pair<float, const FarBlock*>> seen;
        for (const FarBlock& b : g.far_blocks) {
            const Vec3 lo = b.lo + off, hi = b.hi + off;
            if (box_visible(planes, lo, hi))
                seen.emplace_back(glm::length(glm::clamp(eye, lo, hi) - eye), &b);
        }
        if (seen.empty()) return;
        std::sort(seen.begin(), seen.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<GLsizei> counts;
        std::vector<const void*> firsts;
        for (const auto& [d, b] : seen) {
            counts.push_back(static_cast<GLsizei>(b->count));
            firsts.push_back(
                reinterpret_cast<const void*>(static_cast<std::uintptr_t>(b->first) * 4));
            triangles += b->count / 3;
        }
        glBindVertexArray(g.far_vao);
        glMultiDrawElements(GL_TRIANGLES, counts.data(), GL_UNSIGNED_INT, firsts.data(),
                            static_cast<GLsizei>(counts.size()));
        ++draws;
    }

    /// The ground in up to three calls by what its shaders add: the fine detail and shadows
    /// near the eye, shadows within their reach, neither beyond; then the far hills.
    void draw_terrain(const std::vector<engine::Terrain*>& terrains_now, const Mat4& vp, Vec3 eye,
                      float lod_scale) {
        const bool shadows = cascade_end.w > 0.0f;
        const float fine_reach = 60.0f / lod_scale;
        const float shadow_reach = shadows ? cascade_end.z : 0.0f;
        for (engine::Terrain* t : terrains_now) {
            GpuTerrain& g = gpu_terrain(*t);
            const engine::MaterialRules& r = t->recipe->materials;
            auto use = [&](GLuint p) {
                glUseProgram(p);
                set_light_uniforms(p, eye);
                gl::set(p, "u_vp", vp);
                gl::set(p, "u_mask", 2);
                gl::set(p, "u_offset", t->object().position());
                gl::set(p, "u_rules",
                        Vec4(r.meadow_slope, r.dirt_slope, r.rock_slope, r.snow_slope));
                gl::set(p, "u_lines", Vec2(r.meadow_line, r.snow_line));
                gl::set(p, "u_mask_rect", g.mask_rect);
                gl::set(p, "u_fine_reach", fine_reach);
            };
            glActiveTexture(GL_TEXTURE2);
            glBindTexture(GL_TEXTURE_2D, g.mask);
            glActiveTexture(GL_TEXTURE0);
            const std::vector<ChunkDraw> chunks =
                visible_chunks(*t, g, vp, eye, lod_scale, 0.0f, terrain_error_per_metre);
            const ChunkDraw* at = chunks.data();
            const ChunkDraw* const end = at + chunks.size();
            auto until = [&](float reach) {
                const ChunkDraw* p = at;
                while (p != end && p->distance < reach) ++p;
                return p;
            };
            const ChunkDraw* near_end = until(fine_reach);
            if (near_end != at) use(terrain_programs[shadows][1]);
            draw_chunks(g, at, near_end);
            at = near_end;
            const ChunkDraw* shadow_end = until(shadow_reach);
            if (shadow_end != at) use(terrain_programs[1][0]);
            draw_chunks(g, at, shadow_end);
            at = shadow_end;
            if (at != end || g.far_count > 0) use(terrain_programs[0][0]);
            draw_chunks(g, at, end);
            if (g.far_count > 0) draw_far_ground(*t, g, vp, eye);
        }
    }

    void draw_models(const std::vector<Drawable>& drawables, const Mat4& vp, Vec3 eye) {
        const auto planes = frustum_planes(vp);
        // Rigid models, then posed ones (skinned in the vertex stage).
        for (const bool skinned : {false, true}) {
            const GLuint p = skinned ? skinned_program : mesh_program;
            glUseProgram(p);
            set_light_uniforms(p, eye);
            gl::set(p, "u_vp", vp);
            for (const Drawable& d : drawables) {
                if (d.skin.empty() == skinned) continue;
                const auto [centre, radius] = cull_sphere(library, d);
                if (!sphere_visible(planes, centre, radius)) continue;
                GpuMesh& g = gpu_mesh(d.mesh);
                if (g.count == 0 || (skinned && !g.bones)) continue;
                if (skinned) skinning::set_palette(p, d.skin);
                gl::set(p, "u_model", d.model);
                gl::set(p, "u_color", d.color);
                glBindVertexArray(g.vao);
                glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
                ++draws;
                triangles += g.count / 3;
            }
        }
    }

    void draw_sky(const Mat4& vp, Vec3 eye) {
        glUseProgram(sky_program);
        set_light_uniforms(sky_program, eye);
        gl::set(sky_program, "u_inv_vp", glm::inverse(vp));
        gl::set(sky_program, "u_cloud_cover", light.cloud_cover);
        gl::set(sky_program, "u_sun_disc", light.sun_disc);
        gl::set(sky_program, "u_time", static_cast<float>(engine::runtime().real_time()));
        gl::set(sky_program, "u_clouds", 3);
        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_2D, clouds);
        glActiveTexture(GL_TEXTURE0);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glBindVertexArray(empty_vao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++draws;
        ++triangles;
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
    }

    void draw_water(const std::vector<engine::Terrain*>& terrains_now, const Mat4& vp, Vec3 eye) {
        glUseProgram(water_program);
        set_light_uniforms(water_program, eye);
        gl::set(water_program, "u_vp", vp);
        gl::set(water_program, "u_time", static_cast<float>(engine::runtime().real_time()));
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        for (engine::Terrain* t : terrains_now) {
            GpuTerrain& g = gpu_terrain(*t);
            if (g.water_count == 0) continue;
            glBindVertexArray(g.water_vao);
            glDrawArrays(GL_TRIANGLES, 0, g.water_count);
            ++draws;
            triangles += g.water_count / 3;
        }
        glDepthMask(GL_TRUE);
    }

    void draw_grass(const std::vector<engine::Terrain*>& terrains_now, const Mat4& vp, Vec3 eye) {
        if (settings.grass_density <= 0.0f || terrains_now.empty()) return;
        if (!grass) grass = std::make_unique<GrassPass>();
        glUseProgram(grass->program());
        set_light_uniforms(grass->program(), eye);
        for (engine::Terrain* t : terrains_now) {
            GpuTerrain& g = gpu_terrain(*t);
            draws += grass->draw(*t, g.mask, g.mask_rect, vp, eye,
                                 std::min(settings.grass_density, 1.0f), settings.grass_reach,
                                 static_cast<float>(engine::runtime().real_time()));
            triangles += grass->last_triangles();
        }
    }

    /// The main camera's screen effects this frame.
    struct PostEffects {
        float blur = 0.0f, vignette = 0.0f, smooth = 0.5f, aberration = 0.0f, gray = 0.0f;
        bool fxaa = false;
        bool any() const {
            return fxaa || blur > 0.0f || vignette != 0.0f || aberration != 0.0f || gray > 0.0f;
        }
    };
    PostEffects post_effects() const {
        PostEffects e;
        e.fxaa = settings.antialiasing == Antialiasing::Fxaa;
        if (const engine::Camera* main = engine::Camera::main()) {
            const engine::Object& o = main->object();
            if (auto* v = o.get_component<engine::VignetteEffect>(); v && v->enabled()) {
                e.vignette = v->intensity;
                e.smooth = v->smoothness;
                e.aberration = v->chromatic_aberration;
            }
            if (auto* g = o.get_component<engine::GrayscaleEffect>(); g && g->enabled())
                e.gray = std::clamp(g->amount, 0.0f, 1.0f);
            if (auto* b = o.get_component<engine::BlurEffect>(); b && b->enabled())
                e.blur = std::max(b->radius, 0.0f);
        }
        return e;
    }

    // Where the frame's scene is drawn: the multisampled target, the offscreen picture the
    // post effects read, or (with neither) the window itself, which spares a copy.
    GLuint scene_target = 0;
    GLuint scene_fbo() const { return scene_target; }

    void draw_world(const engine::Camera& cam, float aspect, int w, int h) {
        const Vec3 eye = cam.object().position();
        const Mat4 vp = projection(cam, aspect, true) * cam.view_matrix();
        const engine::Sky* sky = engine::Sky::current();
        light =
            sky ? sky->light()
                : engine::Sky::light_for(engine::TimeOfDay::Noon, engine::Weather::Clear, 200.0f);
        const std::vector<engine::Terrain*> terrains_now = engine::Terrain::all();
        fog_base = terrains_now.empty() ? 0.0f : terrains_now.front()->object().position().y;
        const std::vector<Drawable> drawables = collect_drawables(cam, library);
        // Zoomed in, distant ground is seen as if near: keep its detail.
        const float lod_scale = zoom_scale(cam.fov);
        // The ground's levels of detail stray from the finest by at most this many of the
        // window's pixels (the picture may be drawn smaller and scaled up).
        constexpr float kTerrainPixels = 1.0f;
        const float window_h = static_cast<float>(h) / scene_scale;
        terrain_error_per_metre =
            kTerrainPixels * 2.0f * std::tan(glm::radians(cam.fov) * 0.5f) / window_h;

        // New scenery is uploaded (and its impostors drawn) before the frame's passes begin.
        for (engine::Scatter* sc : engine::runtime().find_components<engine::Scatter>(false))
            if (sc->enabled() && sc->recipe) gpu_scatter(*sc);
        begin_pass(kShadows);
        fit_cascades(cam, aspect);
        draw_shadows(terrains_now, drawables, eye);
        end_pass();

        glBindFramebuffer(GL_FRAMEBUFFER, scene_fbo());
        glViewport(0, 0, w, h);
        glDisable(GL_BLEND);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        begin_pass(kTerrain);
        draw_terrain(terrains_now, vp, eye, lod_scale);
        end_pass();
        begin_pass(kVegetation);
        draw_vegetation(vp, eye, lod_scale, settings.view_distance);
        end_pass();
        begin_pass(kGrass);
        draw_grass(terrains_now, vp, eye);
        end_pass();
        begin_pass(kCharacters);
        glEnable(GL_BLEND);
        draw_models(drawables, vp, eye);
        end_pass();
        begin_pass(kSky);
        draw_sky(vp, eye);
        end_pass();
        begin_pass(kEffects);
        draw_water(terrains_now, vp, eye);
        effects->draw(cam, vp);
        draws += effects->last_quad_count() > 0 ? 1 : 0;
        triangles += 2L * effects->last_quad_count();
        end_pass();
    }

    void draw_overlay(const engine::Camera& cam, float aspect) {
        const Vec3 eye = cam.object().position();
        const Mat4 vp = projection(cam, aspect, false) * cam.view_matrix();
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        draw_models(collect_drawables(cam, library), vp, eye);
    }

    /// Resolves the multisampled picture and runs the post effects into the window (w x h),
    /// scaling the scene (scene_w x scene_h) up to it on the way.
    void post(int w, int h, int scene_w, int scene_h, const PostEffects& e) {
        const bool scaled = scene_w != w || scene_h != h;
        if (msaa_fbo) {
            // Resolved into the picture the effects read, or straight into the window.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa_fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, e.any() || scaled ? fbo : 0);
            glBlitFramebuffer(0, 0, scene_w, scene_h, 0, 0, scene_w, scene_h, GL_COLOR_BUFFER_BIT,
                              GL_NEAREST);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!e.any() && !scaled) return;
        begin_pass(kPost);
        // The effects at the scene's resolution, then a filtered copy up to the window's (a
        // software renderer runs the effects on a quarter of the pixels at half the size).
        if (e.any())
            draw_post_effects(scaled ? effects_target(scene_w, scene_h) : 0, w, scene_w, scene_h,
                              e);
        if (scaled) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, e.any() ? effects_fbo : fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, scene_w, scene_h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        end_pass();
    }

    GLuint effects_target(int w, int h) {
        if (effects_fbo && w == effects_w && h == effects_h) return effects_fbo;
        if (!effects_fbo) {
            glGenFramebuffers(1, &effects_fbo);
            glGenTextures(1, &effects_tex);
        }
        effects_w = w;
        effects_h = h;
        glBindTexture(GL_TEXTURE_2D, effects_tex);
        gl::colour_storage(w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, effects_fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, effects_tex, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            throw std::runtime_error("the post effects' framebuffer is incomplete");
        return effects_fbo;
    }

    /// The post effects' pass, reading the scene's picture (scene_w x scene_h) into target at
    /// the same size; w is the window's width (the blur's radius is in its pixels).
    void draw_post_effects(GLuint target, int w, int scene_w, int scene_h, const PostEffects& e) {
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glViewport(0, 0, scene_w, scene_h);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        const int kind = e.blur > 0.0f ? 2 : e.fxaa ? 1 : 0;
        const GLuint p = post_programs[kind][e.aberration != 0.0f ? 1 : 0];
        glUseProgram(p);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, color_tex);
        gl::set(p, "u_scene", 0);
        gl::set(p, "u_texel",
                Vec2(1.0f / static_cast<float>(scene_w), 1.0f / static_cast<float>(scene_h)));
        gl::set(p, "u_blur", e.blur * static_cast<float>(scene_w) / static_cast<float>(w));
        gl::set(p, "u_vignette", e.vignette);
        gl::set(p, "u_smoothness", e.smooth);
        gl::set(p, "u_aberration", e.aberration);
        gl::set(p, "u_gray", e.gray);
        glBindVertexArray(empty_vao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++draws;
        ++triangles;
        glBindVertexArray(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
};

Renderer::Renderer(RenderSettings settings) : impl_(std::make_unique<Impl>()) {
    namespace s = shaders;
    Impl& r = *impl_;
    r.settings = settings;
    const std::string common = s::kCommon, lit = common + s::kLighting;
    auto with = [](bool on, const char* define) {
        return on ? std::string(define) : std::string();
    };
    r.mesh_program = gl::program(s::kMeshVs, lit + s::kMeshFs);
    for (int shadows = 0; shadows < 2; ++shadows) {
        for (int fine = 0; fine < 2; ++fine)
            r.terrain_programs[shadows][fine] =
                gl::program(common + s::kTerrainVs, lit + s::kTerrainFs,
                            with(shadows, "#define SHADOWS 1\n") + with(fine, "#define FINE 1\n"));
        r.vegetation_programs[shadows] =
            gl::program(common + s::kVegetationVs, lit + s::kVegetationFs,
                        with(shadows, "#define SHADOWS 1\n"));
    }
    r.water_program = gl::program(s::kWaterVs, lit + s::kWaterFs);
    r.sky_program = gl::program(s::kSkyVs, lit + s::kSkyFs);
    r.depth_program = gl::program(s::kDepthVs, s::kDepthFs);
    r.vegetation_depth_program = gl::program(s::kVegetationDepthVs, s::kDepthFs);
    r.skinned_program = gl::program(skinning::kVertexStage, lit + s::kMeshFs);
    r.skinned_depth_program = gl::program(skinning::kDepthVertexStage, s::kDepthFs);
    r.terrain_depth_program = gl::program(
        "layout(location = 0) in vec3 a_pos;\nuniform mat4 u_vp;\nuniform vec3 u_offset;\n"
        "void main() { gl_Position = u_vp * vec4(a_pos + u_offset, 1.0); }",
        s::kDepthFs);
    static const char* const kPostKinds[3] = {"", "#define FXAA 1\n", "#define BLUR 1\n"};
    for (int kind = 0; kind < 3; ++kind)
        for (int fringes = 0; fringes < 2; ++fringes)
            r.post_programs[kind][fringes] =
                gl::program(s::kFullScreenVs, s::kPostFs,
                            kPostKinds[kind] + with(fringes, "#define FRINGES 1\n"));
    glGenVertexArrays(1, &r.empty_vao);
    r.noise = make_noise_texture();
    r.clouds = make_cloud_texture();
    for (auto& slot : r.queries) glGenQueries(Impl::kPasses, slot.data());
    r.effects = std::make_unique<EffectsView>();
    r.impostor_programs = std::make_unique<ImpostorPrograms>();
}

Renderer::~Renderer() {
    Impl& r = *impl_;
    r.effects.reset();
    r.grass.reset();
    for (auto& [k, g] : r.gpu) g.release();
    for (auto& [k, t] : r.terrains) t.release();
    for (auto& [k, v] : r.scatters) v.release();
    r.impostor_programs.reset();
    for (GLuint p :
         {r.mesh_program, r.water_program, r.sky_program, r.depth_program, r.terrain_depth_program,
          r.vegetation_depth_program, r.skinned_program, r.skinned_depth_program})
        glDeleteProgram(p);
    for (auto& by_fine : r.terrain_programs)
        for (GLuint p : by_fine) glDeleteProgram(p);
    for (GLuint p : r.vegetation_programs) glDeleteProgram(p);
    for (auto& by_fringes : r.post_programs)
        for (GLuint p : by_fringes) glDeleteProgram(p);
    glDeleteVertexArrays(1, &r.empty_vao);
    glDeleteTextures(1, &r.noise);
    glDeleteTextures(1, &r.clouds);
    for (auto& slot : r.queries) glDeleteQueries(Impl::kPasses, slot.data());
    if (r.shadow_tex) glDeleteTextures(1, &r.shadow_tex);
    if (r.shadow_fbo) glDeleteFramebuffers(1, &r.shadow_fbo);
    if (r.msaa_fbo) {
        glDeleteFramebuffers(1, &r.msaa_fbo);
        glDeleteRenderbuffers(1, &r.msaa_color);
        glDeleteRenderbuffers(1, &r.msaa_depth);
    }
    if (r.effects_fbo) {
        glDeleteFramebuffers(1, &r.effects_fbo);
        glDeleteTextures(1, &r.effects_tex);
    }
    if (r.fbo) {
        glDeleteFramebuffers(1, &r.fbo);
        glDeleteTextures(1, &r.color_tex);
        glDeleteRenderbuffers(1, &r.depth_rb);
    }
}

void Renderer::render(int width, int height) {
    Impl& r = *impl_;
    ++r.frame;
    r.draws = 0;
    r.triangles = 0;
    r.pass_triangles.fill(0);
    r.collect_times();
    width = std::max(width, 1);
    height = std::max(height, 1);
    // The scene's own resolution: a share of the window's, all of it through the scope.
    const std::vector<CameraPass> passes = camera_passes();
    const auto seen =
        std::find_if(passes.begin(), passes.end(), [](const CameraPass& p) { return p.sky; });
    const float scale =
        scene_resolution(r.settings.render_scale, seen != passes.end() ? seen->camera->fov : 60.0f);
    r.scene_scale = scale;
    const int scene_w = std::max(1, static_cast<int>(std::lround(width * scale)));
    const int scene_h = std::max(1, static_cast<int>(std::lround(height * scale)));
    const bool scaled = scene_w != width || scene_h != height;
    r.ensure_target(scene_w, scene_h);
    r.ensure_shadow_maps();
    const Impl::PostEffects effects = r.post_effects();
    r.scene_target = r.msaa_fbo ? r.msaa_fbo : effects.any() || scaled ? r.fbo : 0;
    glBindFramebuffer(GL_FRAMEBUFFER, r.scene_fbo());
    glViewport(0, 0, scene_w, scene_h);
    glDisable(GL_CULL_FACE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_TRUE);
    glClearColor(0.08f, 0.08f, 0.09f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    for (const CameraPass& pass : passes) {
        if (pass.sky)
            r.draw_world(*pass.camera, aspect, scene_w, scene_h);
        else
            r.draw_overlay(*pass.camera, aspect);
    }
    r.post(width, height, scene_w, scene_h, effects);
    if (r.timing) r.queries_pending[r.frame & 1] = true;
    if (r.frame % 120 == 0) r.sweep();
}

void Renderer::set_settings(const RenderSettings& s) {
    impl_->settings = s;
}
const RenderSettings& Renderer::settings() const {
    return impl_->settings;
}
int Renderer::last_draw_count() const {
    return impl_->draws;
}
long Renderer::last_triangle_count() const {
    return impl_->triangles;
}
PassTriangles Renderer::last_pass_triangles() const {
    const auto& t = impl_->pass_triangles;
    using P = Impl::Pass;
    return {t[P::kShadows],    t[P::kTerrain], t[P::kVegetation], t[P::kGrass],
            t[P::kCharacters], t[P::kSky],     t[P::kEffects],    t[P::kPost]};
}
void Renderer::enable_pass_timing(bool on) {
    impl_->timing = on;
}
PassTimes Renderer::pass_times() const {
    return impl_->times;
}
MeshLibrary& Renderer::meshes() {
    return impl_->library;
}

}  // namespace frontend
