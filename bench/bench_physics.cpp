// Physics costs: ray casts through the engine against Bullet's own rayTest on the same world,
// and one physics step with a growing number of rigid bodies.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

#include "engine/core/runtime.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/physics_world.hpp"

namespace {

using engine::Vec3;

constexpr int kColliders = 500;
constexpr int kRaysPerFrame = 1000;

struct Ray {
    Vec3 origin;
    Vec3 dir;
};

// 500 boxes, spheres and capsules over a 200 x 200 field, on mixed layers, and 1,000 rays
// from eye height toward random points (most hit, some miss).
const std::vector<Ray>& ray_scene() {
    static std::vector<Ray> rays;
    if (!rays.empty()) return rays;
    auto& rt = engine::runtime();
    rt.reset_for_tests();
    engine::Physics::install();
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> field(-100.0f, 100.0f);
    std::uniform_real_distribution<float> size(0.5f, 4.0f);
    for (int i = 0; i < kColliders; ++i) {
        engine::Object& o = rt.create_object("C" + std::to_string(i));
        o.set_position({field(rng), size(rng), field(rng)});
        o.set_rotation(engine::euler(0.0f, field(rng) * 1.8f, 0.0f));
        o.set_layer(i % 4);
        switch (i % 3) {
            case 0:
                o.add_component<engine::BoxCollider>()->size = {size(rng), size(rng), size(rng)};
                break;
            case 1:
                o.add_component<engine::SphereCollider>()->radius = size(rng) * 0.5f;
                break;
            default: {
                auto* c = o.add_component<engine::CapsuleCollider>();
                c->radius = size(rng) * 0.3f;
                c->height = size(rng) * 2.0f;
                break;
            }
        }
    }
    for (int i = 0; i < kRaysPerFrame; ++i) {
        const Vec3 from{field(rng), 1.7f, field(rng)};
        const Vec3 to{field(rng), size(rng) * 0.5f, field(rng)};
        rays.push_back({from, to - from});
    }
    engine::Physics::sync_transforms();
    return rays;
}

void BM_RaycastEngine(benchmark::State& state) {
    const auto& rays = ray_scene();
    const engine::LayerMask mask = engine::kAllLayers;  // the same hits as the stock callback
    long hits = 0;
    for (auto _ : state) {
        engine::Physics::sync_transforms();  // what the first query of a frame does
        for (const Ray& r : rays) {
            auto h = engine::Physics::raycast(r.origin, r.dir, 300.0f, mask);
            hits += h.has_value();
            benchmark::DoNotOptimize(h);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRaysPerFrame);
    state.counters["hits_per_frame"] = static_cast<double>(hits) / state.iterations();
    state.counters["ns_per_ray"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kRaysPerFrame,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RaycastEngine)->Unit(benchmark::kMicrosecond);

// The same rays straight into Bullet, with its stock closest-hit callback.
void BM_RaycastBullet(benchmark::State& state) {
    const auto& rays = ray_scene();
    auto& world = engine::PhysicsWorld::get().bullet();
    long hits = 0;
    for (auto _ : state) {
        for (const Ray& r : rays) {
            const float len = glm::length(r.dir);
            const Vec3 to = r.origin + r.dir / len * 300.0f;
            const btVector3 a(r.origin.x, r.origin.y, r.origin.z), b(to.x, to.y, to.z);
            btCollisionWorld::ClosestRayResultCallback cb(a, b);
            world.rayTest(a, b, cb);
            hits += cb.hasHit();
            benchmark::DoNotOptimize(cb.m_hitPointWorld);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRaysPerFrame);
    state.counters["hits_per_frame"] = static_cast<double>(hits) / state.iterations();
    state.counters["ns_per_ray"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kRaysPerFrame,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RaycastBullet)->Unit(benchmark::kMicrosecond);

// Both in turn, frame by frame, so that a busy machine slows them alike: the ratio of the two.
void BM_RaycastRatio(benchmark::State& state) {
    const auto& rays = ray_scene();
    auto& world = engine::PhysicsWorld::get().bullet();
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, stock{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        engine::Physics::sync_transforms();
        for (const Ray& r : rays)
            benchmark::DoNotOptimize(engine::Physics::raycast(r.origin, r.dir, 300.0f));
        const auto t1 = Clock::now();
        for (const Ray& r : rays) {
            const Vec3 to = r.origin + r.dir / glm::length(r.dir) * 300.0f;
            const btVector3 a(r.origin.x, r.origin.y, r.origin.z), b(to.x, to.y, to.z);
            btCollisionWorld::ClosestRayResultCallback cb(a, b);
            world.rayTest(a, b, cb);
            benchmark::DoNotOptimize(cb.m_hitPointWorld);
        }
        const auto t2 = Clock::now();
        ours += t1 - t0;
        stock += t2 - t1;
    }
    state.counters["engine_over_bullet"] =
        std::chrono::duration<double>(ours).count() / std::chrono::duration<double>(stock).count();
}
BENCHMARK(BM_RaycastRatio)->Unit(benchmark::kMillisecond);

// N boxes dropped in a grid onto a ground box, settled for 100 steps; then one step is timed.
void body_scene(int n) {
    auto& rt = engine::runtime();
    rt.reset_for_tests();
    engine::Physics::install();
    engine::Object& ground = rt.create_object("Ground");
    ground.set_position({0, -0.5f, 0});
    ground.add_component<engine::BoxCollider>()->size = {1000, 1, 1000};
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
    for (int i = 0; i < n; ++i) {
        engine::Object& o = rt.create_object("B" + std::to_string(i));
        o.set_position({(i % side) * 2.0f, 0.6f + (i % 3) * 0.3f, (i / side) * 2.0f});
        o.set_rotation(engine::euler(0.0f, 10.0f * i, 0.0f));
        if (i % 2)
            o.add_component<engine::BoxCollider>();
        else
            o.add_component<engine::SphereCollider>();
        o.add_component<engine::Rigidbody>();
    }
    for (int i = 0; i < 100; ++i) engine::Physics::step(engine::Runtime::kFixedStep);
}

void BM_PhysicsStep(benchmark::State& state) {
    body_scene(static_cast<int>(state.range(0)));
    for (auto _ : state) engine::Physics::step(engine::Runtime::kFixedStep);
    state.SetComplexityN(state.range(0));
    state.counters["us_per_body"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * state.range(0),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PhysicsStep)
    ->Arg(200)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Bullet's own step of the same world, without the engine's syncing, write-back and contacts.
void BM_BulletStepOnly(benchmark::State& state) {
    body_scene(static_cast<int>(state.range(0)));
    auto& world = engine::PhysicsWorld::get().bullet();
    for (auto _ : state)
        world.stepSimulation(engine::Runtime::kFixedStep, 0, engine::Runtime::kFixedStep);
}
BENCHMARK(BM_BulletStepOnly)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Scene objects must go before the handle table does at exit.
    engine::runtime().reset_for_tests();
    return 0;
}
