// What animation costs a frame: 50 soldiers patrolling and 200 deer walking their paths on
// level 0's meadow, made from the shipped templates, headless. One iteration is one frame: the
// game's update (AI, motors, path followers, ground followers, physics) and then, for every
// body, what the renderer asks of it before drawing: its model, and - animated - its pose and
// skinning palette.
//
//   BM_Frame/animated:0  the same frame without animation: the animators are off and the models
//                        are taken in their rest pose (no pose, no palette)
//   BM_Frame/animated:1  the animators on (their measures of speed and distance), and every
//                        body posed from its animator, its feet set on the uneven ground
//                        under them, and skinned
//   BM_AnimationRatio    both frames in turn on one crowd: animated_over_still
//
// The palette is what the GPU skins by (one upload and one draw per body); the vertex work
// itself happens on the GPU and is not in these figures.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "engine/core/runtime.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/animator.hpp"
#include "engine/render/mesh.hpp"
#include "engine/terrain/terrain.hpp"
#include "frontend/scene_view.hpp"
#include "game/combat/Chartertwoo.hpp"
#include "kit/ai_controller.hpp"

namespace {

constexpr int kSoldiers = 50;
constexpr int kDeer = 200;

struct Crowd {
    std::vector<engine::Object*> bodies;
    const engine::Terrain* ground = nullptr;
};

void set_animated(const Crowd& crowd, bool animated) {
    for (engine::Object* body : crowd.bodies)
        body->require_component<engine::Animator>().set_enabled(animated);
}

Crowd build(bool animated) {
    engine::Runtime& rt = engine::runtime();
    rt.reset_for_tests();
    engine::Physics::reset();
    engine::Physics::install();
    rt.set_content_dir(RIDGELINE_SOURCE_DIR "/content");
    // The meadow of level 0, uneven enough for the feet to follow it.
    engine::Object& ground = rt.create_object("Ground");
    ground.set_active(false);
    auto* terrain = ground.add_component<engine::Terrain>();
    terrain->recipe = engine::load_terrain_recipe("level_0");
    ground.set_active(true);
    // The player, far off: the soldiers keep to their patrols.
    engine::Object& player = rt.create_object("Player");
    player.set_tag("Player");
    player.set_position({0.0f, 0.0f, -1000.0f});

    Crowd crowd;
    crowd.ground = terrain;
    for (int i = 0; i < kSoldiers; ++i) {
        const engine::Vec3 at =
            terrain->on_ground({-120.0f + 6.0f * (i % 10), 0.0f, -60.0f + 8.0f * (i / 10)});
        engine::Object& a = rt.create_object("PatrolA");
        a.set_position(at);
        engine::Object& b = rt.create_object("PatrolB");
        b.set_position(at + engine::Vec3{0.0f, 0.0f, 5.0f});
        engine::Object& s =
            rt.instantiate(engine::TemplateRef("soldier"), at, engine::Quat(1, 0, 0, 0));
        auto& ai = s.require_component<kit::AIController>();
        ai.targetobj = a.ref();
        ai.back = b.ref();
        ai.turn = true;
        ai.pathdictance = 4.0f;
        crowd.bodies.push_back(&s);
    }
    for (int i = 0; i < kDeer; ++i) {
        const engine::Vec3 c =
            terrain->on_ground({-100.0f + 10.0f * (i % 20), 0.0f, 20.0f + 12.0f * (i / 20)});
        engine::Object& path = rt.create_object("Path");
        for (engine::Vec3 d : {engine::Vec3{0, 0, 0}, {6, 0, 0}, {6, 0, 6}, {0, 0, 6}})
            rt.create_object("Waypoint", &path).set_position(c + d);
        engine::Object& deer =
            rt.instantiate(engine::TemplateRef("deer"), c, engine::Quat(1, 0, 0, 0));
        auto& calm = deer.require_component<Chartertwoo>();
        calm.pathsGiven = path.ref();
        calm.speed = 0.6f + 0.03f * static_cast<float>(i % 60);  // grazing walk to trot
        crowd.bodies.push_back(&deer);
    }
    set_animated(crowd, animated);
    rt.step(1.0f / 60.0f);  // the paths and patrols set out
    return crowd;
}

/// How far the animators have measured their bodies walking, all told.
double measured(const Crowd& crowd) {
    double d = 0.0;
    for (engine::Object* body : crowd.bodies)
        d += body->require_component<engine::Animator>().distance();
    return d;
}

/// One frame: the game's update, then what the renderer asks of every body before drawing it
/// (animated: its pose and palette as well). Returns the bones skinned.
std::size_t frame(const Crowd& crowd, frontend::MeshLibrary& library, bool animated) {
    engine::runtime().step(1.0f / 60.0f);
    std::size_t bones = 0;
    for (engine::Object* body : crowd.bodies) {
        const auto& filter = body->require_component<engine::MeshFilter>();
        frontend::Drawable d{
            library.resolve(filter, *body), body->local_to_world(), engine::Vec4(1.0f), {}};
        if (animated) library.pose(filter.mesh, *body, d);
        bones += d.skin.size();
        benchmark::DoNotOptimize(d);
    }
    return bones;
}

/// Each side does what its name says (palettes for every body, or none at all), and the bodies
/// still stand on the meadow, where the posing sets their feet on it; else the run fails.
void check(benchmark::State& state, const Crowd& crowd, bool animated, std::size_t bones) {
    if (animated ? bones == 0 : bones != 0)
        return state.SkipWithError("the wrong side was measured");
    for (engine::Object* body : crowd.bodies)
        if (std::abs(crowd.ground->height_at(body->position()) - body->position().y) > 0.1f)
            return state.SkipWithError("a body left the ground");
}

void finish() {
    engine::runtime().reset_for_tests();
    engine::Physics::reset();
}

void BM_Frame(benchmark::State& state) {
    const bool animated = state.range(0) != 0;
    Crowd crowd = build(animated);
    frontend::MeshLibrary library;
    std::size_t bones = 0;
    const double before = measured(crowd);
    for (auto _ : state) bones = frame(crowd, library, animated);
    check(state, crowd, animated, bones);
    // The animators measured the walking exactly when they were on.
    if ((measured(crowd) != before) != animated)
        state.SkipWithError("the animators ran on the wrong side");
    state.counters["bodies"] = static_cast<double>(crowd.bodies.size());
    state.counters["bones"] = static_cast<double>(bones);
    finish();
}
BENCHMARK(BM_Frame)->ArgName("animated")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

/// This thread's processor time, in seconds: what a shared machine's other work leaves out.
double thread_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Both frames in turn on one crowd, iteration by iteration, so that a busy machine slows them
// alike: a still frame (animators off, no poses) and an animated one. animated_over_still is
// the ratio of their wall times, animated_over_still_cpu of this thread's processor times.
void BM_AnimationRatio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Crowd crowd = build(false);
    frontend::MeshLibrary library;
    Clock::duration still{}, animated{};
    double still_cpu = 0.0, animated_cpu = 0.0;
    std::size_t still_bones = 0, animated_bones = 0;
    double still_walked = 0.0;
    for (auto _ : state) {
        set_animated(crowd, false);
        const double before = measured(crowd);
        auto t0 = Clock::now();
        double c0 = thread_seconds();
        still_bones += frame(crowd, library, false);
        still_cpu += thread_seconds() - c0;
        still += Clock::now() - t0;
        still_walked += measured(crowd) - before;
        set_animated(crowd, true);
        t0 = Clock::now();
        c0 = thread_seconds();
        animated_bones += frame(crowd, library, true);
        animated_cpu += thread_seconds() - c0;
        animated += Clock::now() - t0;
    }
    check(state, crowd, false, still_bones);
    check(state, crowd, true, animated_bones);
    if (still_walked != 0.0) state.SkipWithError("the animators measured on the still side");
    const double n = static_cast<double>(state.iterations());
    const auto secs = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    state.counters["animated_over_still"] = secs(animated) / secs(still);
    state.counters["animated_over_still_cpu"] = animated_cpu / still_cpu;
    state.counters["still_us"] = 1e6 * secs(still) / n;
    state.counters["animated_us"] = 1e6 * secs(animated) / n;
    finish();
}
BENCHMARK(BM_AnimationRatio)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
