// The GL side of the 3D view.
//
//   1. shaders
//   2. GPU copies of meshes
//   3. the offscreen target
//   4. a frame: sky, models per camera, screen effects
#include "frontend/renderer.hpp"

#include <epoxy/gl.h>

#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/runtime.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "frontend/effects_view.hpp"

namespace frontend {

using engine::Mat4;
using engine::Vec3;
using engine::Vec4;

namespace {

// --- 1. shaders -------------------------------------------------------------------------------

const char* kMeshVs = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec4 a_col;
uniform mat4 u_mvp;
uniform mat4 u_model;
out vec3 v_world;
out vec4 v_col;
void main() {
    v_world = (u_model * vec4(a_pos, 1.0)).xyz;
    v_col = a_col;
    gl_Position = u_mvp * vec4(a_pos, 1.0);
})";

// The face normal from screen-space derivatives gives the faceted low-poly look whatever the
// mesh's own normals say; it is turned toward the eye so that both sides of a face are lit.
const char* kMeshFs = R"(#version 330 core
in vec3 v_world;
in vec4 v_col;
uniform vec4 u_color;
uniform vec3 u_eye;
uniform vec3 u_sun_dir;
uniform vec3 u_sun;
uniform vec3 u_ambient;
uniform vec3 u_fog;
uniform float u_fog_density;
out vec4 o_color;
void main() {
    vec3 n = normalize(cross(dFdx(v_world), dFdy(v_world)));
    vec3 to_eye = u_eye - v_world;
    if (dot(n, to_eye) < 0.0) n = -n;
    vec3 light = u_ambient + u_sun * max(dot(n, -u_sun_dir), 0.0);
    vec4 base = v_col * u_color;
    float fog = 1.0 - exp(-length(to_eye) * u_fog_density);
    o_color = vec4(mix(base.rgb * light, u_fog, clamp(fog, 0.0, 1.0)), base.a);
})";

const char* kFullScreenVs = R"(#version 330 core
out vec2 v_uv;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    v_uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
})";

const char* kSkyFs = R"(#version 330 core
in vec2 v_uv;
uniform mat4 u_inv_vp;
uniform vec3 u_eye;
uniform vec3 u_zenith;
uniform vec3 u_horizon;
uniform vec3 u_ground;
out vec4 o_color;
void main() {
    vec4 far_point = u_inv_vp * vec4(v_uv * 2.0 - 1.0, 1.0, 1.0);
    vec3 dir = normalize(far_point.xyz / far_point.w - u_eye);
    vec3 sky = mix(u_horizon, u_zenith, smoothstep(0.0, 0.55, dir.y));
    vec3 below = mix(u_horizon, u_ground, smoothstep(0.0, -0.3, dir.y));
    o_color = vec4(dir.y >= 0.0 ? sky : below, 1.0);
})";

// The blur's 25 taps cost a software renderer dearly even when skipped by a branch, so the
// blurring variant is a program of its own (compiled with BLUR defined).
const char* kPostFs = R"(
in vec2 v_uv;
uniform sampler2D u_scene;
uniform vec2 u_texel;
uniform float u_blur;
uniform float u_vignette;
uniform float u_smoothness;
uniform float u_aberration;
uniform float u_gray;
out vec4 o_color;
vec3 sample_at(vec2 uv) {
#ifndef BLUR
    return texture(u_scene, uv).rgb;
#else
    vec3 sum = vec3(0.0);
    float weight = 0.0;
    for (int y = -2; y <= 2; ++y)
        for (int x = -2; x <= 2; ++x) {
            float w = exp(-float(x * x + y * y) / 4.0);
            sum += texture(u_scene, uv + vec2(x, y) * u_texel * u_blur * 0.5).rgb * w;
            weight += w;
        }
    return sum / weight;
#endif
}
void main() {
    vec2 from_centre = v_uv - 0.5;
    vec3 c;
    if (u_aberration > 0.0) {
        vec2 shift = from_centre * u_aberration * 0.02;
        c = vec3(sample_at(v_uv + shift).r, sample_at(v_uv).g, sample_at(v_uv - shift).b);
    } else {
        c = sample_at(v_uv);
    }
    float lum = dot(c, vec3(0.299, 0.587, 0.114));
    c = mix(c, vec3(lum), u_gray);
    float d = length(from_centre) * 1.414;
    float edge = smoothstep(1.0 - max(u_smoothness, 0.01), 1.0, d + u_vignette * 0.5);
    c *= 1.0 - edge * clamp(u_vignette, 0.0, 1.0);
    o_color = vec4(c, 1.0);
})";

GLuint compile(GLenum type, const char* source) {
    const GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        glDeleteShader(s);
        throw std::runtime_error(std::string("shader compile failed: ") + log);
    }
    return s;
}

GLuint link(const char* vs, const char* fs) {
    const GLuint v = compile(GL_VERTEX_SHADER, vs);
    const GLuint f = compile(GL_FRAGMENT_SHADER, fs);
    const GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        glDeleteProgram(p);
        throw std::runtime_error(std::string("shader link failed: ") + log);
    }
    return p;
}

GLint loc(GLuint program, const char* name) {
    return glGetUniformLocation(program, name);
}
void set(GLuint p, const char* n, Vec3 v) {
    glUniform3fv(loc(p, n), 1, glm::value_ptr(v));
}
void set(GLuint p, const char* n, Vec4 v) {
    glUniform4fv(loc(p, n), 1, glm::value_ptr(v));
}
void set(GLuint p, const char* n, const Mat4& m) {
    glUniformMatrix4fv(loc(p, n), 1, GL_FALSE, glm::value_ptr(m));
}
void set(GLuint p, const char* n, float f) {
    glUniform1f(loc(p, n), f);
}

// --- 2. GPU copies of meshes ------------------------------------------------------------------

struct GpuMesh {
    std::weak_ptr<engine::Mesh> source;
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei count = 0;
    long last_used = 0;

    void release() {
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ebo);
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
    glBindVertexArray(0);
    return g;
}

}  // namespace

// --- 3. the offscreen target ------------------------------------------------------------------

struct Renderer::Impl {
    GLuint mesh_program = 0, sky_program = 0, post_program = 0, blur_program = 0;
    GLuint empty_vao = 0;
    GLuint fbo = 0, color_tex = 0, depth_rb = 0;
    int fbo_w = 0, fbo_h = 0;
    std::map<const engine::Mesh*, GpuMesh> gpu;
    MeshLibrary library;
    std::unique_ptr<EffectsView> effects;
    long frame = 0;
    int draws = 0;

    void ensure_target(int w, int h) {
        if (fbo && w == fbo_w && h == fbo_h) return;
        if (!fbo) {
            glGenFramebuffers(1, &fbo);
            glGenTextures(1, &color_tex);
            glGenRenderbuffers(1, &depth_rb);
        }
        fbo_w = w;
        fbo_h = h;
        glBindTexture(GL_TEXTURE_2D, color_tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_rb);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_tex, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_rb);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            throw std::runtime_error("the offscreen framebuffer is incomplete");
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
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

    /// Drops GPU copies of meshes that are gone or unused for a while.
    void sweep() {
        for (auto it = gpu.begin(); it != gpu.end();) {
            if (it->second.source.expired() || frame - it->second.last_used > 600) {
                it->second.release();
                it = gpu.erase(it);
            } else {
                ++it;
            }
        }
    }

    // --- 4. a frame ------------------------------------------------------------------------

    void draw_sky(const engine::Camera& cam, const Mat4& vp) {
        const Vec3 zenith = Vec3(cam.clear_color);
        const Vec3 horizon = glm::mix(zenith, Vec3(0.86f, 0.9f, 0.94f), 0.65f);
        glDisable(GL_DEPTH_TEST);
        glUseProgram(sky_program);
        set(sky_program, "u_inv_vp", glm::inverse(vp));
        set(sky_program, "u_eye", cam.object().position());
        set(sky_program, "u_zenith", zenith);
        set(sky_program, "u_horizon", horizon);
        set(sky_program, "u_ground", Vec3(0.36f, 0.4f, 0.3f));
        glBindVertexArray(empty_vao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }

    void draw_camera(const engine::Camera& cam, bool first, float aspect) {
        const Mat4 view = cam.view_matrix();
        const Mat4 vp = cam.projection_matrix(aspect) * view;
        if (first) {
            draw_sky(cam, vp);
        }
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glUseProgram(mesh_program);
        const Vec3 eye = cam.object().position();
        const Vec3 fog = glm::mix(Vec3(cam.clear_color), Vec3(0.86f, 0.9f, 0.94f), 0.65f);
        set(mesh_program, "u_eye", eye);
        set(mesh_program, "u_sun_dir", glm::normalize(Vec3(-0.35f, -1.0f, 0.45f)));
        set(mesh_program, "u_sun", Vec3(0.78f, 0.74f, 0.66f));
        set(mesh_program, "u_ambient", Vec3(0.36f, 0.4f, 0.46f));
        set(mesh_program, "u_fog", fog);
        set(mesh_program, "u_fog_density", 2.0f / std::max(cam.far_clip, 1.0f));
        for (const Drawable& d : collect_drawables(cam, library)) {
            GpuMesh& g = gpu_mesh(d.mesh);
            if (g.count == 0) continue;
            set(mesh_program, "u_mvp", vp * d.model);
            set(mesh_program, "u_model", d.model);
            set(mesh_program, "u_color", d.color);
            glBindVertexArray(g.vao);
            glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
            ++draws;
        }
        // Flashes, tracers, impacts and trails, over the models (the whole world's cameras).
        if (cam.culling_mask == engine::LayerMask::everything()) effects->draw(cam, vp);
    }

    void post(int w, int h) {
        float blur = 0.0f, vignette = 0.0f, smooth = 0.5f, aberration = 0.0f, gray = 0.0f;
        if (const engine::Camera* main = engine::Camera::main()) {
            const engine::Object& o = main->object();
            if (auto* v = o.get_component<engine::VignetteEffect>(); v && v->enabled()) {
                vignette = v->intensity;
                smooth = v->smoothness;
                aberration = v->chromatic_aberration;
            }
            if (auto* g = o.get_component<engine::GrayscaleEffect>(); g && g->enabled())
                gray = std::clamp(g->amount, 0.0f, 1.0f);
            if (auto* b = o.get_component<engine::BlurEffect>(); b && b->enabled())
                blur = std::max(b->radius, 0.0f);
        }
        if (blur == 0.0f && vignette == 0.0f && aberration == 0.0f && gray == 0.0f) {
            // Nothing to change: a plain copy is far cheaper than the effects pass.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, w, h);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        const GLuint p = blur > 0.0f ? blur_program : post_program;
        glUseProgram(p);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, color_tex);
        glUniform1i(loc(p, "u_scene"), 0);
        glUniform2f(loc(p, "u_texel"), 1.0f / static_cast<float>(w), 1.0f / static_cast<float>(h));
        set(p, "u_blur", blur);
        set(p, "u_vignette", vignette);
        set(p, "u_smoothness", smooth);
        set(p, "u_aberration", aberration);
        set(p, "u_gray", gray);
        glBindVertexArray(empty_vao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
    }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {
    impl_->mesh_program = link(kMeshVs, kMeshFs);
    impl_->sky_program = link(kFullScreenVs, kSkyFs);
    impl_->post_program =
        link(kFullScreenVs, (std::string("#version 330 core\n") + kPostFs).c_str());
    impl_->blur_program =
        link(kFullScreenVs, (std::string("#version 330 core\n#define BLUR 1\n") + kPostFs).c_str());
    glGenVertexArrays(1, &impl_->empty_vao);
    impl_->effects = std::make_unique<EffectsView>();
}

Renderer::~Renderer() {
    impl_->effects.reset();
    for (auto& [k, g] : impl_->gpu) g.release();
    glDeleteProgram(impl_->mesh_program);
    glDeleteProgram(impl_->sky_program);
    glDeleteProgram(impl_->post_program);
    glDeleteProgram(impl_->blur_program);
    glDeleteVertexArrays(1, &impl_->empty_vao);
    if (impl_->fbo) {
        glDeleteFramebuffers(1, &impl_->fbo);
        glDeleteTextures(1, &impl_->color_tex);
        glDeleteRenderbuffers(1, &impl_->depth_rb);
    }
}

void Renderer::render(int width, int height) {
    Impl& r = *impl_;
    ++r.frame;
    r.draws = 0;
    width = std::max(width, 1);
    height = std::max(height, 1);
    r.ensure_target(width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, r.fbo);
    glViewport(0, 0, width, height);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_TRUE);
    glClearColor(0.08f, 0.08f, 0.09f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    for (const CameraPass& pass : camera_passes()) r.draw_camera(*pass.camera, pass.sky, aspect);
    r.post(width, height);
    if (r.frame % 120 == 0) r.sweep();
}

int Renderer::last_draw_count() const {
    return impl_->draws;
}
MeshLibrary& Renderer::meshes() {
    return impl_->library;
}

}  // namespace frontend
