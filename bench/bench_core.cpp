// Engine core costs: a frame of many components against a plain loop of virtual calls, a
// delayed call by name against a direct call, and loading scene files as they grow.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/runtime.hpp"
#include "engine/core/type_registry.hpp"

namespace {

// --- components ------------------------------------------------------------------------------

class Ticker : public engine::Component {
    ENGINE_COMPONENT(Ticker)
  public:
    long ticks = 0;
    static void describe(engine::TypeBuilder<Ticker>& t) { t.op("Bump", &Ticker::Bump); }
    void Bump() { ++ticks; }

  protected:
    void on_update() override { ++ticks; }
};
ENGINE_REGISTER_COMPONENT(Ticker)

// Three classes with a few fields each, for the scene files.
class LoadA : public engine::Component {
    ENGINE_COMPONENT(LoadA)
  public:
    int count = 0;
    float speed = 0.0f;
    engine::ObjectRef target;
    static void describe(engine::TypeBuilder<LoadA>& t) {
        t.field("count", &LoadA::count);
        t.field("speed", &LoadA::speed);
        t.field("target", &LoadA::target);
    }
};
ENGINE_REGISTER_COMPONENT(LoadA)

class LoadB : public engine::Component {
    ENGINE_COMPONENT(LoadB)
  public:
    std::string label;
    engine::Vec3 offset{0.0f};
    static void describe(engine::TypeBuilder<LoadB>& t) {
        t.field("label", &LoadB::label);
        t.field("offset", &LoadB::offset);
    }
};
ENGINE_REGISTER_COMPONENT(LoadB)

class LoadC : public engine::Component {
    ENGINE_COMPONENT(LoadC)
  public:
    bool flag = false;
    static void describe(engine::TypeBuilder<LoadC>& t) { t.field("flag", &LoadC::flag); }
};
ENGINE_REGISTER_COMPONENT(LoadC)

// --- a frame against a plain loop ----------------------------------------------------------------

struct PlainBase {
    virtual ~PlainBase() = default;
    virtual void update() = 0;
};
struct PlainTicker : PlainBase {
    long ticks = 0;
    void update() override { ++ticks; }
};

constexpr int kComponents = 10000;

void BM_FrameOfComponents(benchmark::State& state) {
    auto& rt = engine::runtime();
    rt.reset_for_tests();
    std::vector<Ticker*> tickers;
    for (int i = 0; i < kComponents; ++i)
        tickers.push_back(rt.create_object("T" + std::to_string(i)).add_component<Ticker>());
    rt.step(1.0f / 60.0f);  // the starts
    for (auto _ : state) rt.step(1.0f / 60.0f);
    benchmark::DoNotOptimize(tickers.front()->ticks);
    state.SetItemsProcessed(state.iterations() * kComponents);
    rt.reset_for_tests();
}
BENCHMARK(BM_FrameOfComponents)->Unit(benchmark::kMicrosecond);

void BM_PlainVirtualLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<PlainBase>> objects;
    for (int i = 0; i < kComponents; ++i) {
        objects.push_back(std::make_unique<PlainTicker>());
        // Interleave other allocations, as objects and their names are in a real scene.
        objects.back()->update();
    }
    for (auto _ : state) {
        for (auto& o : objects) o->update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_PlainVirtualLoop)->Unit(benchmark::kMicrosecond);

// The same loop with each object allocated between blocks the size of what a scene object
// carries (its Object, name, component list): how much of a frame's cost is only the spread
// of the components in memory.
void BM_PlainVirtualLoopSpread(benchmark::State& state) {
    std::vector<std::unique_ptr<PlainBase>> objects;
    std::vector<std::unique_ptr<char[]>> padding;
    for (int i = 0; i < kComponents; ++i) {
        padding.push_back(std::make_unique<char[]>(sizeof(engine::Object)));
        padding.push_back(std::make_unique<char[]>(32));
        objects.push_back(std::make_unique<PlainTicker>());
        objects.back()->update();
    }
    for (auto _ : state) {
        for (auto& o : objects) o->update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_PlainVirtualLoopSpread)->Unit(benchmark::kMicrosecond);

// --- a delayed call by name against a direct call ----------------------------------------------

// A frame with n delayed calls of 0 s queued on one component: the queueing, the frame and the
// calls. Per call: (this - BM_EmptyFrameOneComponent) / n.
void BM_DelayedCallsByName(benchmark::State& state) {
    const int kCalls = static_cast<int>(state.range(0));
    auto& rt = engine::runtime();
    rt.reset_for_tests();
    Ticker* t = rt.create_object("T").add_component<Ticker>();
    rt.step(1.0f / 60.0f);
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) t->invoke("Bump", 0.0f);
        rt.step(1.0f / 60.0f);
    }
    benchmark::DoNotOptimize(t->ticks);
    state.SetItemsProcessed(state.iterations() * kCalls);
    rt.reset_for_tests();
}
BENCHMARK(BM_DelayedCallsByName)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);

// The same frame without delayed calls: its cost is subtracted from the one above.
void BM_EmptyFrameOneComponent(benchmark::State& state) {
    auto& rt = engine::runtime();
    rt.reset_for_tests();
    Ticker* t = rt.create_object("T").add_component<Ticker>();
    rt.step(1.0f / 60.0f);
    for (auto _ : state) rt.step(1.0f / 60.0f);
    benchmark::DoNotOptimize(t->ticks);
    rt.reset_for_tests();
}
BENCHMARK(BM_EmptyFrameOneComponent)->Unit(benchmark::kMicrosecond);

void BM_DirectFunctionCalls(benchmark::State& state) {
    constexpr int kCalls = 1000;
    Ticker t;
    std::function<void()> fn = [&t] { t.Bump(); };
    benchmark::DoNotOptimize(fn);
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) fn();
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(t.ticks);
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_DirectFunctionCalls)->Unit(benchmark::kMicrosecond);

// --- loading scene files ---------------------------------------------------------------------

/// A scene of n objects with three components each; every LoadA points at the object before.
std::string write_scene(int n) {
    const std::string path =
        (std::filesystem::temp_directory_path() /
         ("ridgeline-bench-scene-" + std::to_string(getpid()) + "-" + std::to_string(n) + ".yaml"))
            .string();
    std::ofstream out(path);
    out << "objects:\n";
    for (int i = 0; i < n; ++i) {
        out << "  - name: Obj" << i << "\n"
            << "    position: [" << i << ", 0, 1]\n"
            << "    components:\n"
            << "      - LoadA: {count: " << i
            << ", speed: 1.5, target: " << (i ? "Obj" + std::to_string(i - 1) : std::string("null"))
            << "}\n"
            << "      - LoadB: {label: object " << i << ", offset: [1, 2, 3]}\n"
            << "      - LoadC: {flag: true}\n";
    }
    return path;
}

// Building the scene (parse, objects, references, creation steps); the previous scene's
// teardown happens outside the timing and is measured below.
void BM_LoadSceneFile(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string path = write_scene(n);
    auto& rt = engine::runtime();
    rt.reset_for_tests();
    for (auto _ : state) {
        rt.load_scene_file_now(path, "bench");
        state.PauseTiming();
        rt.clear_scene();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
    state.counters["objects"] = n;
    std::remove(path.c_str());
    rt.reset_for_tests();
}
BENCHMARK(BM_LoadSceneFile)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// Parsing alone (yaml-cpp and our conversion), the first part of a load.
void BM_ParseSceneFile(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string path = write_scene(n);
    for (auto _ : state) benchmark::DoNotOptimize(engine::Data::parse_file(path));
    state.SetComplexityN(n);
    std::remove(path.c_str());
}
BENCHMARK(BM_ParseSceneFile)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_ClearScene(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string path = write_scene(n);
    auto& rt = engine::runtime();
    rt.reset_for_tests();
    for (auto _ : state) {
        state.PauseTiming();
        rt.load_scene_file_now(path, "bench");
        state.ResumeTiming();
        rt.clear_scene();
    }
    state.SetComplexityN(n);
    std::remove(path.c_str());
    rt.reset_for_tests();
}
BENCHMARK(BM_ClearScene)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
