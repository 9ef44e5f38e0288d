/*
 * Scatters grass over the terrain around the eye and draws it as instanced copies of one small
 * tuft mesh. tile derives the tufts of one square of ground from hashes of its cell numbers, and
 * draw keeps the results in tiles_, so the terrain is sampled only when a tile enters the cache.
 * Each draw picks the tiles within reach and in view, thins their tufts by distance and packs the
 * rest into upload_ for a single instanced call. The seven floats per tuft must keep the same
 * order in draw, in the constructor's attribute setup and in the shader.
 */
#include "frontend/render/grass.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/terrain/terrain.hpp"
#include "frontend/render/gl_util.hpp"
#include "frontend/render/shaders.hpp"

namespace frontend {

using engine::Mat4;
using engine::Vec3;
using engine::Vec4;

namespace {

/// A hash of a cell and a channel, 0..1 (the same cell gives the same tuft every time).
float hash01(int x, int z, int channel) {
    // Unsigned arithmetic wraps by definition, so negative cells and overflowing products still
    // hash the same way everywhere.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(z) * 668265263u +
                      static_cast<std::uint32_t>(channel) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // 24 bits fit a float exactly, so the largest result is 16777215/16777216 and 1 is never
    // reached.
    return static_cast<float>(h & 0xffffffu) / 16777216.0f;
}

// The blades are lit and hazed per vertex, so the fragment stage only writes a colour: under a
// software rasteriser the cost of grass is then its vertices, which the reach and the density
// keep in hand. A tuft shrinks to nothing toward the end of the reach and on roads and water.
const char* kGrassVs = R"(
layout(location = 0) in vec4 a_blade;  // x, y, z in the tuft (y up from the root); w: 0 root, 1 tip
layout(location = 2) in vec4 a_inst;   // root (world), yaw in radians
layout(location = 3) in vec3 a_look;   // scale, tint, meadow
uniform mat4 u_vp;
uniform float u_time;
uniform float u_reach;
uniform sampler2D u_mask;
uniform vec4 u_mask_rect;
uniform vec3 u_offset;
out vec3 v_color;
void main() {
    vec4 surface = textureLod(u_mask, (a_inst.xz - u_offset.xz - u_mask_rect.xy) * u_mask_rect.zw, 0.0);
    float d = length(a_inst.xyz - u_eye);
    float keep = (1.0 - smoothstep(u_reach * 0.65, u_reach, d)) *
                 (1.0 - smoothstep(0.15, 0.45, surface.r + surface.g));
    float c = cos(a_inst.w), s = sin(a_inst.w);
    vec3 p = a_blade.xyz * (a_look.x * keep);
    vec3 world = a_inst.xyz + vec3(p.x * c - p.z * s, p.y, p.x * s + p.z * c);
    float tip = a_blade.w * keep;
    world.xz += tip * 0.06 * vec2(sin(u_time * 1.9 + a_inst.x * 0.7 + a_inst.z * 0.3),
                                  sin(u_time * 1.4 + a_inst.z * 0.6));
    vec3 grass = mix(vec3(0.12, 0.27, 0.07), vec3(0.2, 0.35, 0.09), a_look.y);
    vec3 meadow = mix(vec3(0.24, 0.36, 0.1), vec3(0.36, 0.42, 0.15), a_look.y);
    vec3 base = mix(grass, meadow, a_look.z) * mix(0.55, 1.2, a_blade.w);
    vec3 up = vec3(0.0, 1.0, 0.0);
    vec3 lit = shade(to_linear(base), up, world, shadow_at(a_inst.xyz, up));
    v_color = haze(lit, world);
    gl_Position = u_vp * vec4(world, 1.0);
})";

const char* kGrassFs = R"(
in vec3 v_color;
out vec4 o_color;
void main() { o_color = out_color(v_color, 1.0); })";

/// The blades of one tuft: a few narrow triangles leaning out from the root at even turns.
std::vector<float> tuft_blades() {
    constexpr int kBlades = 5;
    std::vector<float> v;
    for (int b = 0; b < kBlades; ++b) {
        // The jitter is at most 0.37 of a step: blade 0 leans somewhere from 0 to 27 degrees,
        // blade 1 from 72 to 99, so neighbours stay at least 45 degrees apart.
        const float a = 6.2831853f * (static_cast<float>(b) + 0.37f * hash01(b, 1, 7)) / kBlades;
        const float height = 0.32f + 0.22f * hash01(b, 2, 7);
        const float lean = 0.1f + 0.12f * hash01(b, 3, 7);
        const float width = 0.035f;
        const float dx = std::cos(a), dz = std::sin(a);  // the way it leans
        const float sx = -dz * width, sz = dx * width;   // across the blade
        const float rx = dx * 0.04f, rz = dz * 0.04f;    // roots a little apart
        // Two root corners, then the tip. The fourth float is 0 at the root and 1 at the tip,
        // which the shader uses to sway and brighten only the upper part.
        v.insert(v.end(), {rx - sx, 0.0f, rz - sz, 0.0f, rx + sx, 0.0f, rz + sz, 0.0f,
                           rx + dx * lean, height, rz + dz * lean, 1.0f});
    }
    return v;
}

// Tests, for each plane, only the box corner lying farthest along its inward normal; if even that
// one is behind, the whole box is outside. A box near a frustum corner may pass while out of view,
// which costs some vertices but loses no grass.
bool tile_visible(const std::array<Vec4, 6>& planes, Vec3 lo, Vec3 hi) {
    for (const Vec4& p : planes) {
        const Vec3 far(p.x >= 0 ? hi.x : lo.x, p.y >= 0 ? hi.y : lo.y, p.z >= 0 ? hi.z : lo.z);
        if (glm::dot(Vec3(p), far) + p.w < 0.0f) return false;
    }
    return true;
}

}  // namespace

std::vector<GrassTuft> GrassPass::tile(const engine::Terrain& t, int i, int j, float density) {
    std::vector<GrassTuft> out;
    if (density <= 0.0f) return out;
    const float cell = kTile / kCells;
    for (int b = 0; b < kCells; ++b)
        for (int a = 0; a < kCells; ++a) {
            // Cell numbers run on across tiles: tile 0 ends at kCells - 1 and tile 1 starts at
            // kCells, so neighbouring tiles neither repeat a cell nor share a pattern.
            const int cx = i * kCells + a, cz = j * kCells + b;
            // The share kept is the same cells at every density: more density adds tufts.
            if (hash01(cx, cz, 0) >= density) continue;
            // The hash moves the tuft within its own cell: cx = -3 with a hash of 0.25 gives x =
            // -2.75 cells.
            const float x = (static_cast<float>(cx) + hash01(cx, cz, 1)) * cell;
            const float z = (static_cast<float>(cz) + hash01(cx, cz, 2)) * cell;
            const Vec3 root(x, 0.0f, z);
            if (!t.covers(root)) continue;
            const engine::TerrainMaterial m = t.material_at(root);
            if (m != engine::TerrainMaterial::Grass && m != engine::TerrainMaterial::Meadow)
                continue;
            GrassTuft tuft;
            tuft.position = Vec3(x, t.height_at(root), z);
            // A channel per property keeps them independent of each other. draw also uses the yaw
            // to decide which tufts to drop far away.
            tuft.yaw = 6.2831853f * hash01(cx, cz, 3);
            tuft.scale = 0.7f + 0.6f * hash01(cx, cz, 4);
            tuft.tint = hash01(cx, cz, 5);
            tuft.meadow = m == engine::TerrainMaterial::Meadow ? 1.0f : 0.0f;
            out.push_back(tuft);
        }
    return out;
}

GrassPass::GrassPass() {
    // Both stages need this shared text in front, as they use names such as haze, out_color and
    // u_eye without defining them.
    const std::string lit = std::string(shaders::kCommon) + shaders::kLighting;
    program_ = gl::program(lit + kGrassVs, lit + kGrassFs);
    const std::vector<float> blades = tuft_blades();
    // Four floats make a vertex, so five blades of three corners give 15.
    blade_vertices_ = static_cast<GLsizei>(blades.size() / 4);
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &blades_);
    glGenBuffers(1, &instances_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, blades_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(blades.size() * 4), blades.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 16, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    glEnableVertexAttribArray(2);
    // The stride is 28 bytes for seven floats: root and yaw fill the first 16, then scale, tint
    // and meadow. The divisor of 1 steps these once per tuft instead of once per vertex.
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 28, nullptr);
    glVertexAttribDivisor(2, 1);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, 28, reinterpret_cast<void*>(16));
    glVertexAttribDivisor(3, 1);
    glBindVertexArray(0);
}

GrassPass::~GrassPass() {
    glDeleteProgram(program_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &blades_);
    glDeleteBuffers(1, &instances_);
}

// Returns the number of draw calls made, 0 or 1, and leaves the tuft count in last_tufts_. frame_
// counts calls of this method, and tile ages are measured in it.
int GrassPass::draw(const engine::Terrain& t, GLuint mask, Vec4 mask_rect, const Mat4& vp, Vec3 eye,
                    float density, float reach, float time) {
    ++frame_;
    last_tufts_ = 0;
    if (density <= 0.0f || reach <= 0.0f) return 0;
    // Cached tufts were chosen for the old density, so none of them can be kept.
    if (density != density_) {
        tiles_.clear();
        density_ = density;
    }
    // The frustum's planes (normals inward).
    const Mat4 m = glm::transpose(vp);
    std::array<Vec4, 6> planes{m[3] + m[0], m[3] - m[0], m[3] + m[1],
                               m[3] - m[1], m[3] + m[2], m[3] - m[2]};
    for (Vec4& q : planes) q /= glm::length(Vec3(q));

    const void* ground = &t.ground();
    upload_.clear();
    // floor rather than a plain cast, which would round -0.5 to tile 0 instead of -1.
    const int i0 = static_cast<int>(std::floor((eye.x - reach) / kTile));
    const int i1 = static_cast<int>(std::floor((eye.x + reach) / kTile));
    const int j0 = static_cast<int>(std::floor((eye.z - reach) / kTile));
    const int j1 = static_cast<int>(std::floor((eye.z + reach) / kTile));
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
            const engine::Vec2 lo(static_cast<float>(i) * kTile, static_cast<float>(j) * kTile);
            // The tile's point nearest the eye on the ground plane; with the eye over the tile the
            // distance is 0, so that tile always counts as within reach.
            const engine::Vec2 near = glm::clamp(engine::Vec2(eye.x, eye.z), lo, lo + kTile);
            if (glm::length(near - engine::Vec2(eye.x, eye.z)) > reach) continue;
            auto it = tiles_.find({ground, i, j});
            if (it == tiles_.end()) {
                Tile made;
                made.tufts = tile(t, i, j, density);
                // Reversed limits that the first tuft replaces. A tile without tufts keeps them,
                // but is skipped before its box is tested; it is cached too, so bare ground is not
                // searched again.
                made.lo = 1e30f;
                made.hi = -1e30f;
                for (const GrassTuft& g : made.tufts)
                    made.lo = std::min(made.lo, g.position.y),
                    made.hi = std::max(made.hi, g.position.y);
                it = tiles_.emplace(Key{ground, i, j}, std::move(made)).first;
            }
            Tile& slot = it->second;
            // Stamped before the view test, so tiles behind the viewer stay cached while within
            // reach. The 0.8 added to the box below covers the tallest blade: 0.54 high at scale
            // 1.3 is about 0.7.
            slot.used = frame_;
            if (slot.tufts.empty() ||
                !tile_visible(planes, Vec3(lo.x, slot.lo, lo.y),
                              Vec3(lo.x + kTile, slot.hi + 0.8f, lo.y + kTile)))
                continue;
            // Farther out a tuft is a few pixels, and most of the cost is its triangles: keep
            // fewer of them there (the same ones each frame, by their turn).
            for (const GrassTuft& g : slot.tufts) {
                const float d = glm::length(g.position - eye);
                // With a reach of 100, all tufts stay up to 25, about 67% at 52.5 and 35% from 80
                // on. A tuft turned by half a circle therefore goes once keep falls to 0.5.
                const float keep = 1.0f - 0.65f * glm::smoothstep(reach * 0.25f, reach * 0.8f, d);
                if (g.yaw * (1.0f / 6.2831853f) >= keep) continue;
                upload_.insert(upload_.end(), {g.position.x, g.position.y, g.position.z, g.yaw,
                                               g.scale, g.tint, g.meadow});
            }
        }
    // Forget the tiles left behind a while ago.
    if (tiles_.size() > 600)
        for (auto it = tiles_.begin(); it != tiles_.end();)
            it = frame_ - it->second.used > 120 ? tiles_.erase(it) : std::next(it);
    last_tufts_ = static_cast<int>(upload_.size() / 7);
    if (last_tufts_ == 0) return 0;

    gl::set(program_, "u_vp", vp);
    gl::set(program_, "u_time", time);
    gl::set(program_, "u_reach", reach);
    // Must match the texture unit bound below; unit 0 is made active again so that later binds do
    // not replace the mask.
    gl::set(program_, "u_mask", 2);
    gl::set(program_, "u_mask_rect", mask_rect);
    gl::set(program_, "u_offset", t.object().position());
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, mask);
    glActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    // Fresh storage on each call spares the driver from waiting for an earlier draw that still
    // reads the old contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(upload_.size() * 4), upload_.data(),
                 GL_STREAM_DRAW);
    glBindVertexArray(vao_);
    glDrawArraysInstanced(GL_TRIANGLES, 0, blade_vertices_, last_tufts_);
    glBindVertexArray(0);
    return 1;
}

}  // namespace frontend
