// A frame of the combat crowd, headless: arenas of 50 AI-driven enemies (capsule bodies, sight
// rays, guns firing at their arena's player) and 200 deer walking their paths with their
// obstacle rays, on a ground plane. Arg: number of arenas (1 = the 50 + 200 of a level; 10 =
// ten times as many), so the growth shows whether the cost per character stays flat.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "engine/core/runtime.hpp"
#include "engine/physics/physics.hpp"
#include "game/combat/CharterScript.hpp"
#include "game/combat/RUVKane_CharacterHealth.hpp"
#include "kit/ai_controller.hpp"
#include "kit/character_motor.hpp"
#include "kit/gun.hpp"

namespace {

constexpr int kEnemies = 50;
constexpr int kDeer = 200;
constexpr float kArenaSpacing = 400.0f;  // arenas far enough apart not to see each other

void capsule(engine::Object& o) {
    auto* c = o.add_component<engine::CapsuleCollider>();
    c->center = {0.0f, 1.0f, 0.0f};
    c->radius = 0.4f;
    c->height = 2.0f;
}

void build_arena(int index, int enemies, int deer_count) {
    engine::Runtime& rt = engine::runtime();
    const engine::Vec3 origin{index * kArenaSpacing, 0.0f, 0.0f};
    engine::Object& ground = rt.create_object("Ground" + std::to_string(index));
    ground.set_position(origin + engine::Vec3{0.0f, -0.5f, 0.0f});
    ground.add_component<engine::BoxCollider>()->size = {300.0f, 1.0f, 300.0f};

    engine::Object& player = rt.create_object("Player" + std::to_string(index));
    player.set_tag("Player");
    player.set_position(origin);
    capsule(player);
    auto* health = player.add_component<RUVKane_CharacterHealth>();
    health->MaxHealth = health->Health = 1e12f;  // it takes the crowd's fire all run long

    for (int i = 0; i < enemies; ++i) {
        // Rings from 10 to 45 units: some fight at once, some see the player later, some never.
        const float a = i * 2.39996f, r = 10.0f + 35.0f * i / enemies;
        engine::Object& e =
            rt.create_object("Enemy" + std::to_string(index) + "_" + std::to_string(i));
        e.set_active(false);
        e.set_tag("Enemy");
        e.set_position(origin + engine::Vec3{r * std::cos(a), 0.0f, r * std::sin(a)});
        e.set_rotation(engine::euler(0.0f, glm::degrees(a), 0.0f));
        capsule(e);
        auto* body = e.add_component<engine::Rigidbody>();
        body->set_constraints(engine::RigidbodyConstraints::FreezeRotation);
        engine::Object& rifle = rt.create_object("Rifle", &e);
        rifle.set_local_position({0.3f, 1.5f, 0.3f});
        rifle.add_component<kit::Gun>()->fire_interval = 1.0f;
        auto* motor = e.add_component<kit::CharacterMotor>();
        motor->weapons = {engine::ObjectRef(), rifle.ref()};
        auto* ai = e.add_component<kit::AIController>();
        ai->player = player.ref();
        e.add_component<RUVKane_CharacterHealth>();
        e.set_active(true);
    }
    for (int i = 0; i < deer_count; ++i) {
        const float cx = -100.0f + 10.0f * (i % 20), cz = -100.0f + 20.0f * (i / 20);
        const engine::Vec3 c = origin + engine::Vec3{cx, 0.0f, cz};
        engine::Object& path = rt.create_object("Path");
        for (engine::Vec3 d : {engine::Vec3{0, 0, 0}, {6, 0, 0}, {6, 0, 6}, {0, 0, 6}})
            rt.create_object("Waypoint", &path).set_position(c + d);
        engine::Object& deer = rt.create_object("Deer");
        deer.set_tag("Enemy");
        deer.set_position(c);
        capsule(deer);
        deer.add_component<engine::Rigidbody>()->set_kinematic(true);
        auto* follower = deer.add_component<CharterScript>();
        follower->pathsGiven = path.ref();
        follower->speed = 3.0f;
        deer.add_component<RUVKane_CharacterHealth>();
    }
}

/// One timed frame: a function of its own, so that a profiler can count the timed frames apart
/// from the settling ones (valgrind --toggle-collect='*timed_frame*').
[[gnu::noinline]] void timed_frame(engine::Runtime& rt) {
    rt.step(1.0f / 60.0f);
}

// One frame of `arenas` arenas of `enemies` enemies and `deer` deer.
void run_frames(benchmark::State& state, int enemies, int deer) {
    engine::Runtime& rt = engine::runtime();
    rt.reset_for_tests();
    engine::Physics::reset();
    engine::Physics::install();
    const int arenas = static_cast<int>(state.range(0));
    for (int a = 0; a < arenas; ++a) build_arena(a, enemies, deer);
    for (int i = 0; i < 120; ++i) rt.step(1.0f / 60.0f);  // settle: bodies land, enemies notice
    for (auto _ : state) timed_frame(rt);
    const double characters = arenas * (enemies + deer);
    state.counters["characters"] = characters;
    state.counters["us_per_character"] = benchmark::Counter(
        characters, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    rt.reset_for_tests();
    engine::Physics::reset();
}

void BM_CombatCrowdFrame(benchmark::State& state) {
    run_frames(state, kEnemies, kDeer);
}
BENCHMARK(BM_CombatCrowdFrame)->Arg(1)->Arg(2)->Arg(5)->Arg(10)->Unit(benchmark::kMicrosecond);

// The two halves of the crowd alone, to see where a frame goes.
void BM_EnemiesOnlyFrame(benchmark::State& state) {
    run_frames(state, kEnemies, 0);
}
BENCHMARK(BM_EnemiesOnlyFrame)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);
void BM_DeerOnlyFrame(benchmark::State& state) {
    run_frames(state, 0, kDeer);
}
BENCHMARK(BM_DeerOnlyFrame)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
