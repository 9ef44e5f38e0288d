/*
 * Draws the live effects' particles and streaks, and the trails, as soft-edged quads turned
 * towards the camera. Each draw rebuilds two vertex lists on the CPU, one for quads that cover
 * what is behind them and one for quads that add light to it, then sends them one after the other
 * through a single vertex buffer with different blending. Construction, drawing and destruction
 * all need the GL context to be current, and construction throws if the shaders do not compile or
 * link.
 */
#include "frontend/effects_view.hpp"

#include <epoxy/gl.h>

#include <glm/gtc/type_ptr.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/runtime.hpp"
#include "engine/effects/effects.hpp"
#include "engine/render/camera.hpp"

namespace frontend {

using engine::Vec3;
using engine::Vec4;

namespace {

// Positions arrive in world space, already turned to the camera, so the view-projection matrix is
// the only transform.
const char* kVs = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_col;
uniform mat4 u_vp;
out vec2 v_uv;
out vec4 v_col;
void main() {
    v_uv = a_uv;
    v_col = a_col;
    gl_Position = u_vp * vec4(a_pos, 1.0);
})";

// Soft round edges: full inside, fading to nothing at the rim (uv runs -1..1 across).
const char* kFs = R"(#version 330 core
in vec2 v_uv;
in vec4 v_col;
out vec4 o_color;
void main() {
    float r = length(v_uv);
    float a = v_col.a * (1.0 - smoothstep(0.35, 1.0, r));
    if (a < 0.004) discard;
    o_color = vec4(v_col.rgb, a);
})";

// On failure the shader is deleted before the throw, and the message carries as much of the
// driver's log as fits in the buffer.
GLuint compile(GLenum kind, const char* src) {
    const GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        glDeleteShader(s);
        throw std::runtime_error(std::string("effects shader: ") + log);
    }
    return s;
}

// Nine packed floats, 36 bytes. The attribute pointers set in the constructor depend on this
// layout: position at byte 0, uv at 12, colour at 20.
struct Vertex {
    float pos[3];
    float uv[2];
    float col[4];
};

// Appends two triangles, a b c and a c d. Both ribbon, which recolours vertices by their place,
// and send, which counts six to a quad, rely on this order and number.
void quad(std::vector<Vertex>& out, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec4 col, float ua = -1.0f,
          float ub = 1.0f) {
    // a b c d round the quad; uv.x across it, uv.y along it from ua to ub.
    const auto v = [&](Vec3 p, float u, float w) {
        out.push_back({{p.x, p.y, p.z}, {u, w}, {col.r, col.g, col.b, col.a}});
    };
    v(a, -1.0f, ua);
    v(b, 1.0f, ua);
    v(c, 1.0f, ub);
    v(a, -1.0f, ua);
    v(c, 1.0f, ub);
    v(d, -1.0f, ub);
}

void sprite(std::vector<Vertex>& out, const engine::Particle& p, Vec3 right, Vec3 up) {
    const float h = p.size * 0.5f;
    const Vec3 r = right * h, u = up * h;
    quad(out, p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u,
         p.color);
}

/// A flat band from a to b of width, turned to face the eye; soft across, not along.
void ribbon(std::vector<Vertex>& out, Vec3 a, Vec3 b, float width_a, float width_b, Vec4 col_a,
            Vec4 col_b, Vec3 eye) {
    const Vec3 along = b - a;
    // A segment with almost no length, or one pointing straight at the eye, has no usable sideways
    // direction; normalising it would give NaN, so it is skipped.
    if (glm::length(along) < 1e-5f) return;
    Vec3 side = glm::cross(along, eye - (a + b) * 0.5f);
    if (glm::length(side) < 1e-6f) return;
    side = glm::normalize(side);
    const Vec3 sa = side * width_a * 0.5f, sb = side * width_b * 0.5f;
    // The colour changes along the band: two colours, one per end.
    const std::size_t first = out.size();
    // With uv.y at 0 on both ends the shader's radius is just the distance across the band, so the
    // segments of a trail meet without a faded gap between them.
    quad(out, a - sa, a + sa, b + sb, b - sb, col_a, 0.0f, 0.0f);
    for (std::size_t i = first; i < out.size(); ++i) {
        // The vertices come out as a a' b' a b' b, where the prime marks the far side, so places
        // 2, 4 and 5 lie at the b end.
        const bool at_b = i - first == 2 || i - first == 4 || i - first == 5;
        const Vec4 c = at_b ? col_b : col_a;
        out[i].col[0] = c.r;
        out[i].col[1] = c.g;
        out[i].col[2] = c.b;
        out[i].col[3] = c.a;
    }
}

}  // namespace

struct EffectsView::Impl {
    GLuint program = 0, vao = 0, vbo = 0;
    GLint vp_loc = -1;
    // Kept between draws so that their memory is reused.
    std::vector<Vertex> covering, glowing;
    std::vector<engine::Particle> particles;
    int quads = 0;

    // The caller must have bound the program, vertex array and buffer. Each call gives the buffer
    // new storage, so the second list does not disturb the vertices the first draw reads.
    void send(const std::vector<Vertex>& verts) {
        if (verts.empty()) return;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(Vertex)),
                     verts.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts.size()));
        quads += static_cast<int>(verts.size() / 6);
    }
};

EffectsView::EffectsView() : impl_(std::make_unique<Impl>()) {
    const GLuint vs = compile(GL_VERTEX_SHADER, kVs), fs = compile(GL_FRAGMENT_SHADER, kFs);
    Impl& m = *impl_;
    m.program = glCreateProgram();
    glAttachShader(m.program, vs);
    glAttachShader(m.program, fs);
    glLinkProgram(m.program);
    // The shaders are still attached, so GL only marks them here and frees them along with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(m.program, GL_LINK_STATUS, &ok);
    if (!ok) throw std::runtime_error("effects shader did not link");
    m.vp_loc = glGetUniformLocation(m.program, "u_vp");
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, col)));
    glBindVertexArray(0);
}

EffectsView::~EffectsView() {
    glDeleteBuffers(1, &impl_->vbo);
    glDeleteVertexArrays(1, &impl_->vao);
    glDeleteProgram(impl_->program);
}

int EffectsView::last_quad_count() const {
    return impl_->quads;
}

void EffectsView::draw(const engine::Camera& camera, const engine::Mat4& view_proj) {
    Impl& m = *impl_;
    // Reset before the early return, so a draw with nothing to show reports 0.
    m.quads = 0;
    m.covering.clear();
    m.glowing.clear();
    const engine::Object& eye_obj = camera.object();
    const Vec3 eye = eye_obj.position(), right = eye_obj.right(), up = eye_obj.up();
    const double now = engine::runtime().time();
    for (const engine::Effect& e : engine::Effects::live(now)) {
        m.particles.clear();
        engine::effect_particles(e, now, m.particles);
        for (const engine::Particle& p : m.particles)
            sprite(p.glow ? m.glowing : m.covering, p, right, up);
        if (auto s = engine::effect_streak(e, now)) {
            // The streak fades in from a clear, narrower end at from, 40% of the width, to full
            // colour and width at to.
            Vec4 tail = s->color;
            tail.a = 0.0f;
            ribbon(m.glowing, s->from, s->to, s->width * 0.4f, s->width, tail, s->color, eye);
        }
    }
    for (engine::Trail* t : engine::runtime().find_components<engine::Trail>(false)) {
        if (!t->is_active_and_enabled()) continue;
        const auto& path = t->path();
        // Starting at 1 skips paths of fewer than two points, which also keeps the divisions by
        // size - 1 from dividing by zero.
        for (std::size_t i = 1; i < path.size(); ++i) {
            // Nothing at its old end, full at the head.
            const float k0 = static_cast<float>(i - 1) / static_cast<float>(path.size() - 1);
            const float k1 = static_cast<float>(i) / static_cast<float>(path.size() - 1);
            // And gone where it passes by the eye (a bullet camera rides just behind it).
            const auto near = [&](Vec3 p) {
                // Gives 0 within 0.3 of the eye, 1 beyond 1.2, and 0.5 at 0.75.
                return glm::smoothstep(0.3f, 1.2f, glm::length(p - eye));
            };
            // For the segment i = 3 of five points, k0 is 0.5 and k1 is 0.75, so away from the eye
            // the alpha runs from 0.25 to 0.5625 of the trail's own while the width grows from a
            // half to three quarters.
            Vec4 c0 = t->color, c1 = t->color;
            c0.a *= k0 * k0 * near(path[i - 1]);
            c1.a *= k1 * k1 * near(path[i]);
            ribbon(m.covering, path[i - 1], path[i], t->width * k0, t->width * k1, c0, c1, eye);
        }
    }
    if (m.covering.empty() && m.glowing.empty()) return;
    glUseProgram(m.program);
    glUniformMatrix4fv(m.vp_loc, 1, GL_FALSE, glm::value_ptr(view_proj));
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glEnable(GL_DEPTH_TEST);
    // Solid things still hide the quads, but the quads write no depth, so overlapping ones do not
    // cut holes in each other.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    m.send(m.covering);
    // Additive blending: each quad brightens what is behind it, and the result does not depend on
    // drawing order.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    m.send(m.glowing);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Depth writes must come back on, because the mask also blocks clearing the depth buffer.
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

}  // namespace frontend
