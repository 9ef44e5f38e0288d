// What animation costs a frame: 50 soldiers patrolling and 200 deer walking their paths, made
// from the shipped templates, headless. One iteration is one frame: the game's update (AI,
// motors, path followers, ground followers, physics) and then, for every body, what the
// renderer asks of it before drawing: its model, and - animated - its pose and skinning palette.
//
//   BM_Frame/animated:0  the same frame without animation: the animators are off and the models
//                        are taken in their rest pose (no pose, no palette)
//   BM_Frame/animated:1  the animators on (their measures of speed and distance), and every
//                        body posed from its animator, its feet on the ground, and skinned
//
// The palette is what the GPU skins by (one upload and one draw per body); the vertex work
// itself happens on the GPU and is not in these figures. Compare the two side by side in one
// run (--benchmark_repetitions for the spread).
#include <benchmark/benchmark.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/runtime.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/animator.hpp"
#include "engine/render/mesh.hpp"
#include "frontend/scene_view.hpp"
#include "game/combat/Chartertwoo.hpp"
#include "kit/ai_controller.hpp"

namespace {

constexpr int kSoldiers = 50;
constexpr int kDeer = 200;

struct Crowd {
    std::vector<engine::Object*> bodies;
};

Crowd build(bool animated) {
    engine::Runtime& rt = engine::runtime();
    rt.reset_for_tests();
    engine::Physics::reset();
    engine::Physics::install();
    rt.set_content_dir(RIDGELINE_SOURCE_DIR "/content");
    engine::Object& ground = rt.create_object("Ground");
    auto* box = ground.add_component<engine::BoxCollider>();
    box->size = {400.0f, 1.0f, 400.0f};
    box->center = {0.0f, -0.5f, 0.0f};
    // The player, far off: the soldiers keep to their patrols.
    engine::Object& player = rt.create_object("Player");
    player.set_tag("Player");
    player.set_position({0.0f, 0.0f, -1000.0f});

    Crowd crowd;
    for (int i = 0; i < kSoldiers; ++i) {
        const engine::Vec3 at{-120.0f + 6.0f * (i % 10), 0.0f, -60.0f + 8.0f * (i / 10)};
        engine::Object& a = rt.create_object("PatrolA");
        a.set_position(at);
        engine::Object& b = rt.create_object("PatrolB");
        b.set_position(at + engine::Vec3{0.0f, 0.0f, 5.0f});
        engine::Object& s = rt.instantiate(engine::TemplateRef("soldier"), at, engine::Quat(1, 0, 0, 0));
        auto& ai = s.require_component<kit::AIController>();
        ai.targetobj = a.ref();
        ai.back = b.ref();
        ai.turn = true;
        ai.pathdictance = 4.0f;
        crowd.bodies.push_back(&s);
    }
    for (int i = 0; i < kDeer; ++i) {
        const engine::Vec3 c{-100.0f + 10.0f * (i % 20), 0.0f, 20.0f + 12.0f * (i / 20)};
        engine::Object& path = rt.create_object("Path");
        for (engine::Vec3 d : {engine::Vec3{0, 0, 0}, {6, 0, 0}, {6, 0, 6}, {0, 0, 6}})
            rt.create_object("Waypoint", &path).set_position(c + d);
        engine::Object& deer = rt.instantiate(engine::TemplateRef("deer"), c, engine::Quat(1, 0, 0, 0));
        auto& calm = deer.require_component<Chartertwoo>();
        calm.pathsGiven = path.ref();
        calm.speed = 0.6f + 0.03f * static_cast<float>(i % 60);  // grazing walk to trot
        crowd.bodies.push_back(&deer);
    }
    for (engine::Object* body : crowd.bodies) body->require_component<engine::Animator>().set_enabled(animated);
    rt.step(1.0f / 60.0f);  // the paths and patrols set out
    return crowd;
}

void BM_Frame(benchmark::State& state) {
    const bool animated = state.range(0) != 0;
    Crowd crowd = build(animated);
    frontend::MeshLibrary library;
    engine::Runtime& rt = engine::runtime();
    std::size_t bones = 0;
    for (auto _ : state) {
        rt.step(1.0f / 60.0f);
        bones = 0;
        for (engine::Object* body : crowd.bodies) {
            const auto& filter = body->require_component<engine::MeshFilter>();
            frontend::Drawable d{library.resolve(filter, *body), body->local_to_world(), engine::Vec4(1.0f), {}};
            if (animated) library.pose(filter.mesh, *body, d);
            bones += d.skin.size();
            benchmark::DoNotOptimize(d);
        }
    }
    // Each side does what its name says: palettes for every body, or none at all.
    if (animated ? bones == 0 : bones != 0) throw std::logic_error("BM_Frame: the wrong side was measured");
    state.counters["bodies"] = static_cast<double>(crowd.bodies.size());
    state.counters["bones"] = static_cast<double>(bones);
    rt.reset_for_tests();
    engine::Physics::reset();
}
BENCHMARK(BM_Frame)->ArgName("animated")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
