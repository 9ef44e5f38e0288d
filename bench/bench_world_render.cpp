// The renderer's costs, in a real OpenGL window (run it under xvfb-run where there is no display):
//
// - BM_RendererAgainstBareGL: the renderer drawing a scene of models against a bare OpenGL
//   loop that draws the same vertex and index data, in the same layout, with the same shader
//   program and uniforms, each frame of one followed by a frame of the other (so a busy machine
//   slows both alike). Three scenes: a backdrop alone (what every frame pays), few models of
//   many triangles (the cost of a triangle), many models of few triangles (the cost of a draw
//   call). After the timing each side draws one frame more under a primitives query and is
//   read back: the bare loop must have drawn the same triangles (the renderer adds its sky's
//   one) and the same picture, else the bench fails.
// - BM_DrawCallsWithTrees: a level's ground and scenery at a share of its trees, medium preset:
//   the draw calls a frame must not grow with the trees (instancing); the first frame, which
//   places the scenery and uploads it, is the window's part of the level's load.
// - BM_GrassAgainstNone: the grass near the eye at a level's start, frames with it and
//   without it in turn: its share of a frame.
//
// Each run prints a summary of the ratios at the end.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <glm/gtc/type_ptr.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/runtime.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/sky.hpp"
#include "engine/terrain/scatter.hpp"
#include "engine/terrain/terrain.hpp"
#include "frontend/render/gl_util.hpp"
#include "frontend/render/shaders.hpp"
#include "frontend/renderer.hpp"

namespace {

using engine::Mat4;
using engine::Vec3;
using engine::Vec4;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1280, kHeight = 720;

/// One window and GL context for the whole run.
class Window {
  public:
    static Window* get() {
        static Window* w = [] {
            auto* made = new Window;
            if (!made->ok()) {
                delete made;
                return static_cast<Window*>(nullptr);
            }
            return made;
        }();
        return w;
    }
    bool ok() const { return context_ != nullptr; }

  private:
    Window() {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window_ = SDL_CreateWindow("bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                   kWidth, kHeight, SDL_WINDOW_OPENGL);
        if (!window_) return;
        context_ = SDL_GL_CreateContext(window_);
        if (context_) SDL_GL_SetSwapInterval(0);
    }
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

double seconds_since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// --- the scene of models ---------------------------------------------------------------------

/// A sphere of rings x segments quads, coloured by height.
engine::MeshPtr sphere(int rings, int segments) {
    auto m = std::make_shared<engine::Mesh>();
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s <= segments; ++s) {
            const float th = 3.14159265f * static_cast<float>(r) / static_cast<float>(rings);
            const float ph = 6.2831853f * static_cast<float>(s) / static_cast<float>(segments);
            m->positions.emplace_back(std::sin(th) * std::cos(ph), std::cos(th),
                                      std::sin(th) * std::sin(ph));
            m->colors.emplace_back(0.5f + 0.3f * std::cos(th), 0.55f, 0.4f, 1.0f);
        }
    const auto at = [&](int r, int s) {
        return static_cast<std::uint32_t>(r * (segments + 1) + s);
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s)
            m->indices.insert(m->indices.end(), {at(r, s), at(r + 1, s), at(r, s + 1), at(r, s + 1),
                                                 at(r + 1, s), at(r + 1, s + 1)});
    return m;
}

/// A flat quad of 2 x 2 m facing -z.
engine::MeshPtr quad() {
    auto m = std::make_shared<engine::Mesh>();
    m->positions = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}};
    m->colors.assign(4, Vec4(0.35f, 0.45f, 0.3f, 1.0f));
    m->indices = {0, 1, 2, 2, 1, 3};
    return m;
}

struct Model {
    engine::MeshPtr mesh;
    Vec3 position, scale;
    Vec4 color;
    Mat4 model() const { return glm::scale(glm::translate(Mat4(1.0f), position), scale); }
};

/// A scene: a backdrop filling the view (so that no sky shows) and a grid of n x n copies of
/// mesh, each `size` metres across, between the eye and the backdrop.
std::vector<Model> scene_of(const engine::MeshPtr& mesh, int n, float size) {
    std::vector<Model> out;
    out.push_back({quad(), Vec3(0, 0, 60), Vec3(80, 45, 1), Vec4(1.0f)});
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const float x = (static_cast<float>(i) + 0.5f) / static_cast<float>(n) * 2.0f - 1.0f;
            const float y = (static_cast<float>(j) + 0.5f) / static_cast<float>(n) * 2.0f - 1.0f;
            out.push_back({mesh, Vec3(x * 30.0f, y * 16.0f, 40.0f), Vec3(size * 0.5f),
                           Vec4(0.9f, 0.85f, 0.8f, 1.0f)});
        }
    return out;
}

/// The same models as objects the renderer finds: a MeshFilter with the mesh, a MeshRenderer
/// with the colour; and the main camera at the origin looking along +z.
void build_objects(const std::vector<Model>& models) {
    auto& rt = engine::runtime();
    rt.reset_for_tests();
    engine::Object& cam = rt.create_object("Camera");
    cam.set_tag("MainCamera");
    cam.add_component<engine::Camera>();
    int k = 0;
    for (const Model& m : models) {
        engine::Object& o = rt.create_object("Model" + std::to_string(k++));
        o.set_position(m.position);
        o.set_local_scale(m.scale);
        o.add_component<engine::MeshFilter>()->shared_mesh = m.mesh;
        o.add_component<engine::MeshRenderer>()->color = m.color;
    }
}

/// The bare loop: the models' data uploaded as the renderer lays it out (position, colour),
/// its model program compiled from the same sources, the same uniforms set once, then one
/// uniform update and one glDrawElements a model.
class BareLoop {
  public:
    explicit BareLoop(const std::vector<Model>& models) {
        namespace s = frontend::shaders;
        program_ =
            frontend::gl::program(s::kMeshVs, std::string(s::kCommon) + s::kLighting + s::kMeshFs);
        model_loc_ = glGetUniformLocation(program_, "u_model");
        color_loc_ = glGetUniformLocation(program_, "u_color");
        std::map<const engine::Mesh*, Buffers> made;
        for (const Model& m : models) {
            auto it = made.find(m.mesh.get());
            if (it == made.end()) it = made.emplace(m.mesh.get(), upload(*m.mesh)).first;
            draws_.push_back({it->second.vao, it->second.count, m.model(), m.color});
        }
        for (auto& [mesh, b] : made) buffers_.push_back(b);
    }
    ~BareLoop() {
        for (const Buffers& b : buffers_) {
            glDeleteVertexArrays(1, &b.vao);
            glDeleteBuffers(2, b.bo);
        }
        glDeleteProgram(program_);
    }

    void draw(const engine::Camera& cam) {
        using frontend::gl::set;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kWidth, kHeight);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_TRUE);
        glClearColor(0.08f, 0.08f, 0.09f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        const engine::SkyLight light =
            engine::Sky::light_for(engine::TimeOfDay::Noon, engine::Weather::Clear, 200.0f);
        const Mat4 proj = glm::perspectiveLH_NO(
            glm::radians(cam.fov), static_cast<float>(kWidth) / kHeight, cam.near_clip,
            std::max(cam.far_clip, frontend::RenderSettings{}.view_distance));
        glUseProgram(program_);
        set(program_, "u_vp", proj * cam.view_matrix());
        set(program_, "u_eye", cam.object().position());
        set(program_, "u_sun_dir", light.sun_direction);
        set(program_, "u_sun", light.sun_color);
        set(program_, "u_zenith", light.zenith);
        set(program_, "u_horizon", light.horizon);
        set(program_, "u_bounce", light.ground_bounce);
        set(program_, "u_ambient", light.ambient);
        set(program_, "u_fog_density", light.fog_density);
        set(program_, "u_fog_height", light.fog_height);
        set(program_, "u_fog_base", 0.0f);
        set(program_, "u_exposure", light.exposure);
        set(program_, "u_cascade_end", Vec4(0.0f));
        for (const Draw& d : draws_) {
            glUniformMatrix4fv(model_loc_, 1, GL_FALSE, glm::value_ptr(d.model));
            glUniform4fv(color_loc_, 1, glm::value_ptr(d.color));
            glBindVertexArray(d.vao);
            glDrawElements(GL_TRIANGLES, d.count, GL_UNSIGNED_INT, nullptr);
        }
        glBindVertexArray(0);
    }

  private:
    struct Buffers {
        GLuint vao = 0, bo[2] = {0, 0};
        GLsizei count = 0;
    };
    struct Draw {
        GLuint vao;
        GLsizei count;
        Mat4 model;
        Vec4 color;
    };
    static Buffers upload(const engine::Mesh& m) {
        struct Vertex {
            float pos[3];
            float col[4];
        };
        std::vector<Vertex> v;
        for (std::size_t i = 0; i < m.positions.size(); ++i) {
            const Vec3 p = m.positions[i];
            const Vec4 c = m.colors[i];
            v.push_back({{p.x, p.y, p.z}, {c.r, c.g, c.b, c.a}});
        }
        Buffers b;
        b.count = static_cast<GLsizei>(m.indices.size());
        glGenVertexArrays(1, &b.vao);
        glGenBuffers(2, b.bo);
        glBindVertexArray(b.vao);
        glBindBuffer(GL_ARRAY_BUFFER, b.bo[0]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(Vertex)), v.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.bo[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(m.indices.size() * sizeof(std::uint32_t)),
                     m.indices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, col)));
        glBindVertexArray(0);
        return b;
    }

    GLuint program_ = 0;
    GLint model_loc_ = -1, color_loc_ = -1;
    std::vector<Buffers> buffers_;
    std::vector<Draw> draws_;
};

/// The primitives a drawing call makes, and the picture it leaves.
struct Drawn {
    GLuint64 primitives = 0;
    std::vector<std::uint8_t> pixels;
};
template <class F>
Drawn drawn_by(F&& draw) {
    GLuint q = 0;
    glGenQueries(1, &q);
    glBeginQuery(GL_PRIMITIVES_GENERATED, q);
    draw();
    glEndQuery(GL_PRIMITIVES_GENERATED);
    Drawn d;
    glGetQueryObjectui64v(q, GL_QUERY_RESULT, &d.primitives);
    glDeleteQueries(1, &q);
    d.pixels.resize(static_cast<std::size_t>(kWidth) * kHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, d.pixels.data());
    return d;
}

/// Mean difference of two pictures' channels (0..255).
double mean_difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
    return sum / static_cast<double>(a.size());
}

struct SceneFigures {
    double renderer_ms = 0, bare_ms = 0;
    long triangles = 0;
    int draws = 0;
};
std::map<std::string, SceneFigures>& figures() {
    static std::map<std::string, SceneFigures> f;
    return f;
}

// Args: the models' rings (a sphere of rings x 2 rings quads), models a side.
void BM_RendererAgainstBareGL(benchmark::State& state) {
    if (!Window::get()) {
        state.SkipWithError("no OpenGL window (run under xvfb-run)");
        return;
    }
    const int rings = static_cast<int>(state.range(0)), side = static_cast<int>(state.range(1));
    const std::vector<Model> models =
        side == 0 ? scene_of(nullptr, 0, 0.0f)
                  : scene_of(sphere(rings, 2 * rings), side, rings >= 32 ? 6.0f : 0.6f);
    build_objects(models);
    frontend::RenderSettings settings;
    settings.shadow_resolution = 0;  // the bare loop draws no shadow maps either
    settings.antialiasing = frontend::Antialiasing::None;
    auto renderer = std::make_unique<frontend::Renderer>(settings);
    BareLoop bare(models);
    const engine::Camera& cam = *engine::Camera::main();
    const auto draw_renderer = [&] { renderer->render(kWidth, kHeight); };
    const auto draw_bare = [&] { bare.draw(cam); };
    for (int warm = 0; warm < 3; ++warm) {
        draw_renderer();
        draw_bare();
    }
    glFinish();
    double renderer_s = 0.0, bare_s = 0.0;
    long frames = 0;
    for (auto _ : state) {
        // In turn, each first every other frame.
        for (int k = 0; k < 2; ++k) {
            const bool renderer_now = (k == 0) == (frames % 2 == 0);
            const auto t = Clock::now();
            renderer_now ? draw_renderer() : draw_bare();
            glFinish();
            (renderer_now ? renderer_s : bare_s) += seconds_since(t);
        }
        ++frames;
    }
    const Drawn by_renderer = drawn_by(draw_renderer);
    const int renderer_draws = renderer->last_draw_count();
    const long renderer_triangles = renderer->last_triangle_count();
    const Drawn by_bare = drawn_by(draw_bare);
    // The renderer's one more triangle is its sky, left behind the backdrop.
    if (by_renderer.primitives != by_bare.primitives + 1) {
        state.SkipWithError(("the bare loop drew " + std::to_string(by_bare.primitives) +
                             " triangles, the renderer " + std::to_string(by_renderer.primitives))
                                .c_str());
        return;
    }
    const double difference = mean_difference(by_renderer.pixels, by_bare.pixels);
    if (difference > 1.0) {
        state.SkipWithError(("the pictures differ by " + std::to_string(difference)).c_str());
        return;
    }
    const double n = static_cast<double>(std::max(frames, 1L));
    SceneFigures& f = figures()[side == 0 ? "backdrop" : rings >= 32 ? "triangles" : "draws"];
    f = {1000.0 * renderer_s / n, 1000.0 * bare_s / n, renderer_triangles, renderer_draws};
    state.counters["renderer_ms"] = f.renderer_ms;
    state.counters["bare_ms"] = f.bare_ms;
    state.counters["ratio"] = f.renderer_ms / f.bare_ms;
    state.counters["draws"] = renderer_draws;
    state.counters["triangles"] = static_cast<double>(renderer_triangles);
    state.counters["picture_diff"] = difference;
    renderer.reset();
    engine::runtime().reset_for_tests();
}
// A backdrop alone; 16 spheres of 16384 triangles, 6 m across; 1600 spheres of 16 triangles.
BENCHMARK(BM_RendererAgainstBareGL)
    ->Args({0, 0})
    ->Args({64, 4})
    ->Args({2, 40})
    ->ArgNames({"rings", "side"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// --- a level's scenery ------------------------------------------------------------------------

// A level's ground and scenery at `at`, a sky and a main camera at eye height above the
// ground at `eye` looking `pitch` degrees down: what the scene benches draw.
struct Landscape {
    engine::Terrain* terrain = nullptr;
    engine::Scatter* scatter = nullptr;
};
Landscape make_landscape(const std::string& level, Vec3 at, float density, Vec3 eye,
                         float eye_height, float pitch) {
    auto& rt = engine::runtime();
    rt.reset_for_tests();
    engine::Physics::install();
    rt.set_content_dir(RIDGELINE_BENCH_CONTENT);
    engine::Terrain::clear_cache();
    Landscape l;
    engine::Object& ground = rt.create_object("Ground");
    ground.set_active(false);
    ground.set_position(at);
    l.terrain = ground.add_component<engine::Terrain>();
    l.terrain->recipe = engine::load_terrain_recipe(level);
    ground.set_active(true);
    engine::Object& forest = rt.create_object("Forest");
    forest.set_active(false);
    forest.set_position(at);
    l.scatter = forest.add_component<engine::Scatter>();
    l.scatter->recipe = engine::load_scatter_recipe(level);
    l.scatter->density = density;
    forest.set_active(true);
    rt.create_object("Sky").add_component<engine::Sky>();
    engine::Object& cam = rt.create_object("Camera");
    cam.set_tag("MainCamera");
    cam.add_component<engine::Camera>()->far_clip = 3000.0f;
    cam.set_position(Vec3(eye.x, l.terrain->height_at(eye) + eye_height, eye.z));
    cam.set_euler_angles_world(Vec3(pitch, 0.0f, 0.0f));
    return l;
}

struct TreeFigures {
    std::size_t instances = 0;
    int draws = 0;
    long triangles = 0;
    double first_frame_ms = 0, frame_ms = 0;
};
std::map<int, TreeFigures>& tree_figures() {
    static std::map<int, TreeFigures> f;
    return f;
}

// Arg: the scenery's density in tenths (10: as shipped).
void BM_DrawCallsWithTrees(benchmark::State& state) {
    if (!Window::get()) {
        state.SkipWithError("no OpenGL window (run under xvfb-run)");
        return;
    }
    auto& rt = engine::runtime();
    const Vec3 at(400.0f, 0.0f, 40.0f);
    engine::Scatter* scatter =
        make_landscape("level_4", at, static_cast<float>(state.range(0)) / 10.0f,
                       at + Vec3(0.0f, 0.0f, -150.0f), 2.0f, 5.0f)
            .scatter;

    auto renderer = std::make_unique<frontend::Renderer>();  // the medium preset's settings
    const auto first = Clock::now();
    renderer->render(kWidth, kHeight);
    glFinish();
    const double first_ms = 1000.0 * seconds_since(first);
    double total = 0.0;
    long frames = 0, draws = 0, triangles = 0;
    for (auto _ : state) {
        const auto t = Clock::now();
        renderer->render(kWidth, kHeight);
        glFinish();
        total += seconds_since(t);
        ++frames;
        draws += renderer->last_draw_count();
        triangles += renderer->last_triangle_count();
    }
    // Means a frame: the far shadow maps are drawn in turn, so frames differ a little.
    const long n = std::max(frames, 1L);
    TreeFigures& f = tree_figures()[static_cast<int>(state.range(0))];
    f = {scatter->instances().size(), static_cast<int>(draws / n), triangles / n, first_ms,
         1000.0 * total / static_cast<double>(n)};
    state.counters["instances"] = static_cast<double>(f.instances);
    state.counters["draws"] = f.draws;
    state.counters["triangles"] = static_cast<double>(f.triangles);
    state.counters["first_frame_ms"] = f.first_frame_ms;
    renderer.reset();
    rt.reset_for_tests();
}
BENCHMARK(BM_DrawCallsWithTrees)
    ->Arg(2)
    ->Arg(10)
    ->Arg(40)
    ->Arg(100)
    ->ArgName("density_tenths")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// --- grass near the eye ------------------------------------------------------------------------

struct GrassFigures {
    double with_ms = 0, without_ms = 0;
    long triangles = 0;
};
GrassFigures& grass_figures() {
    static GrassFigures f;
    return f;
}

// Level 6's meadow from where the hunter starts, medium preset: frames with the grass and
// frames without it in turn from one renderer (only the grass setting changes between them),
// so that the ratio is the grass pass's share of a frame on the same machine at the same time.
void BM_GrassAgainstNone(benchmark::State& state) {
    if (!Window::get()) {
        state.SkipWithError("no OpenGL window (run under xvfb-run)");
        return;
    }
    auto& rt = engine::runtime();
    const Vec3 at(600.0f, 0.0f, 40.0f);
    make_landscape("level_6", at, 1.0f, at + Vec3(0.0f, 0.0f, -40.0f), 1.7f, 4.0f);

    auto renderer = std::make_unique<frontend::Renderer>();  // the medium preset's settings
    frontend::RenderSettings with = renderer->settings(), without = with;
    without.grass_density = 0.0f;
    const auto frame = [&](const frontend::RenderSettings& s) {
        renderer->set_settings(s);
        const auto t = Clock::now();
        renderer->render(kWidth, kHeight);
        glFinish();
        return seconds_since(t);
    };
    for (int warm = 0; warm < 3; ++warm) frame(with), frame(without);  // grass made, uploaded
    double with_s = 0.0, without_s = 0.0;
    long frames = 0;
    for (auto _ : state) {
        // In turn, each first every other frame.
        if (frames % 2 == 0) {
            with_s += frame(with);
            without_s += frame(without);
        } else {
            without_s += frame(without);
            with_s += frame(with);
        }
        ++frames;
    }
    // The baselines do what their names say: grass drawn on one side, none on the other.
    frame(without);
    const long none = renderer->last_pass_triangles().grass;
    frame(with);
    const long blades = renderer->last_pass_triangles().grass;
    if (none != 0 || blades == 0) {
        state.SkipWithError(("grass triangles: " + std::to_string(blades) + " with, " +
                             std::to_string(none) + " without")
                                .c_str());
        return;
    }
    const double n = static_cast<double>(std::max(frames, 1L));
    GrassFigures& f = grass_figures();
    f = {1000.0 * with_s / n, 1000.0 * without_s / n, blades};
    state.counters["with_ms"] = f.with_ms;
    state.counters["without_ms"] = f.without_ms;
    state.counters["ratio"] = f.with_ms / f.without_ms;
    state.counters["grass_triangles"] = static_cast<double>(blades);
    renderer.reset();
    rt.reset_for_tests();
}
BENCHMARK(BM_GrassAgainstNone)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void print_summary() {
    const auto& f = figures();
    std::printf("\nsummary (%dx%d):\n", kWidth, kHeight);
    for (const auto& [name, s] : f)
        std::printf(
            "  %-9s renderer %.2f ms, bare loop %.2f ms a frame: %.2fx (%d draws, %ld "
            "triangles)\n",
            name.c_str(), s.renderer_ms, s.bare_ms, s.renderer_ms / s.bare_ms, s.draws,
            s.triangles);
    // Each unit's cost over the backdrop's frame, on each side.
    if (f.count("backdrop")) {
        const SceneFigures& base = f.at("backdrop");
        if (f.count("triangles")) {
            const SceneFigures& t = f.at("triangles");
            const double n = static_cast<double>(t.triangles - base.triangles);
            const double r = (t.renderer_ms - base.renderer_ms) / n * 1e6,
                         b = (t.bare_ms - base.bare_ms) / n * 1e6;
            std::printf("  a triangle: renderer %.1f ns, bare loop %.1f ns: %.2fx\n", r, b, r / b);
        }
        if (f.count("draws")) {
            const SceneFigures& d = f.at("draws");
            const double n = d.draws - base.draws;
            const double r = (d.renderer_ms - base.renderer_ms) / n * 1e3,
                         b = (d.bare_ms - base.bare_ms) / n * 1e3;
            std::printf(
                "  a draw call (16 triangles): renderer %.1f us, bare loop %.1f us: %.2fx\n", r, b,
                r / b);
        }
    }
    for (const auto& [tenths, t] : tree_figures())
        std::printf(
            "  scenery x%.1f: %zu instances, %d draw calls, %ld triangles a frame, "
            "%.1f ms a frame, first frame (placing and upload) %.0f ms\n",
            tenths / 10.0, t.instances, t.draws, t.triangles, t.frame_ms, t.first_frame_ms);
    if (const GrassFigures& g = grass_figures(); g.without_ms > 0)
        std::printf(
            "  grass at the start of level 6: %.2f ms a frame with it (%ld blade triangles), "
            "%.2f ms without: %.2fx, the grass %.2f ms\n",
            g.with_ms, g.triangles, g.without_ms, g.with_ms / g.without_ms,
            g.with_ms - g.without_ms);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    print_summary();
    return 0;
}
