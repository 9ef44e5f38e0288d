// The world's load costs, headless: a level's ground (height field and collider) from its
// recipe, and its scenery's solid part (trunks and rocks, placed and turned into one collider)
// at 1x and 10x the density, to show how the load grows with the scenery.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/core/runtime.hpp"
#include "engine/physics/physics.hpp"
#include "engine/terrain/scatter.hpp"
#include "engine/terrain/terrain.hpp"

namespace {

void use_source_content() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::runtime().set_content_dir(RIDGELINE_BENCH_CONTENT);
}

engine::Terrain& make_ground(const char* recipe) {
    auto& rt = engine::runtime();
    engine::Object& o = rt.create_object("Ground");
    o.set_active(false);
    o.set_position({0.0f, 0.0f, 40.0f});
    auto* t = o.add_component<engine::Terrain>();
    t->recipe = engine::load_terrain_recipe(recipe);
    o.set_active(true);
    return *t;
}

// A level's ground: noise and features over 1.6 km at 2.5 m, and its collider.
void BM_LevelGround(benchmark::State& state) {
    use_source_content();
    for (auto _ : state) {
        state.PauseTiming();
        engine::runtime().reset_for_tests();
        engine::Physics::install();
        engine::Terrain::clear_cache();
        state.ResumeTiming();
        engine::Terrain& t = make_ground("level_0");
        engine::Physics::sync_transforms();
        benchmark::DoNotOptimize(t.ground().heights().data());
    }
}
BENCHMARK(BM_LevelGround)->Unit(benchmark::kMillisecond);

// The scenery's solid part at a density multiplier (arg / 10): placed on the ground and made
// into the physics' triangle mesh. Linear growth shows as time / obstacles staying flat.
void BM_LevelScenery(benchmark::State& state) {
    use_source_content();
    const float density = static_cast<float>(state.range(0)) / 10.0f;
    std::size_t obstacles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine::runtime().reset_for_tests();
        engine::Physics::install();
        make_ground("level_0");
        engine::Object& o = engine::runtime().create_object("Forest");
        o.set_active(false);
        o.set_position({0.0f, 0.0f, 40.0f});
        auto* s = o.add_component<engine::Scatter>();
        s->recipe = engine::load_scatter_recipe("level_0");
        s->density = density;
        state.ResumeTiming();
        o.set_active(true);
        engine::Physics::sync_transforms();
        obstacles = s->obstacles().size();
    }
    state.counters["obstacles"] = static_cast<double>(obstacles);
    state.counters["us_per_obstacle"] = benchmark::Counter(
        static_cast<double>(obstacles),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LevelScenery)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
