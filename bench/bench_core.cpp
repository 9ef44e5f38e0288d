// Engine core costs: a frame of many components against a plain loop of virtual calls, a
// delayed call by name against a direct call, and loading scene files as they grow. Each
// baseline checks in the run that it does what its name says (the virtual loop dispatches on
// the class, every call it counts was made), and skips with an error when it does not.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/plain_objects.hpp"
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

constexpr int kComponents = 10000;
constexpr float kFrame = 1.0f / 60.0f;

using PlainObjects = std::vector<std::unique_ptr<bench::PlainBase>>;

/// The baseline loop: one virtual update per object. Not inlined, so that the timed loops and
/// the dispatch check below run the same machine code.
[[gnu::noinline]] void update_all(const PlainObjects& objects) {
    for (auto& o : objects) o->update();
}

/// True when update_all really dispatches on each object's class: a PlainTicker and a
/// PlainOther in one list each get their own update.
bool baseline_dispatches() {
    PlainObjects probe;
    probe.push_back(bench::make_plain(bench::PlainKind::Ticker));
    probe.push_back(bench::make_plain(bench::PlainKind::Other));
    update_all(probe);
    return probe[0]->ticks == 1 && probe[1]->ticks == 1000;
}

/// n PlainTickers allocated one after the other.
PlainObjects compact_objects(int n) {
    PlainObjects objects;
    for (int i = 0; i < n; ++i) objects.push_back(bench::make_plain(bench::PlainKind::Ticker));
    return objects;
}

/// n PlainTickers, each allocated between blocks the size of what a scene object carries (its
/// Object, name, component list): the spread of the components in memory alone.
PlainObjects spread_objects(int n, std::vector<std::unique_ptr<char[]>>& padding) {
    PlainObjects objects;
    for (int i = 0; i < n; ++i) {
        padding.push_back(std::make_unique<char[]>(sizeof(engine::Object)));
        padding.push_back(std::make_unique<char[]>(32));
        objects.push_back(bench::make_plain(bench::PlainKind::Ticker));
    }
    return objects;
}

/// Each of the objects was updated `times` times (the loop made every call).
bool every_object_ticked(const PlainObjects& objects, long times) {
    for (auto& o : objects)
        if (o->ticks != times) return false;
    return true;
}

std::vector<Ticker*> make_tickers(int n) {
    auto& rt = engine::runtime();
    rt.reset_for_tests();
    std::vector<Ticker*> tickers;
    for (int i = 0; i < n; ++i)
        tickers.push_back(rt.create_object("T" + std::to_string(i)).add_component<Ticker>());
    rt.step(kFrame);  // the starts
    return tickers;
}

bool every_ticker_ticked(const std::vector<Ticker*>& tickers, long times) {
    for (Ticker* t : tickers)
        if (t->ticks != times) return false;
    return true;
}

void BM_FrameOfComponents(benchmark::State& state) {
    auto tickers = make_tickers(kComponents);
    for (auto _ : state) engine::runtime().step(kFrame);
    if (!every_ticker_ticked(tickers, static_cast<long>(state.iterations()) + 1))
        state.SkipWithError("a component missed an update");
    state.SetItemsProcessed(state.iterations() * kComponents);
    engine::runtime().reset_for_tests();
}
BENCHMARK(BM_FrameOfComponents)->Unit(benchmark::kMicrosecond);

void plain_loop(benchmark::State& state, PlainObjects& objects) {
    if (!baseline_dispatches()) state.SkipWithError("the baseline loop makes no virtual call");
    for (auto _ : state) {
        update_all(objects);
        benchmark::ClobberMemory();
    }
    if (!every_object_ticked(objects, static_cast<long>(state.iterations())))
        state.SkipWithError("an object missed an update");
    state.counters["virtual_calls"] = 1;  // checked above
    state.SetItemsProcessed(state.iterations() * kComponents);
}

void BM_PlainVirtualLoop(benchmark::State& state) {
    PlainObjects objects = compact_objects(kComponents);
    plain_loop(state, objects);
}
BENCHMARK(BM_PlainVirtualLoop)->Unit(benchmark::kMicrosecond);

void BM_PlainVirtualLoopSpread(benchmark::State& state) {
    std::vector<std::unique_ptr<char[]>> padding;
    PlainObjects objects = spread_objects(kComponents, padding);
    plain_loop(state, objects);
}
BENCHMARK(BM_PlainVirtualLoopSpread)->Unit(benchmark::kMicrosecond);

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The frame and both baselines in turn, iteration by iteration, so that a busy machine slows
// them alike: the ratios of the frame to each.
void BM_FrameRatio(benchmark::State& state) {
    if (!baseline_dispatches()) state.SkipWithError("the baseline loop makes no virtual call");
    auto tickers = make_tickers(kComponents);
    PlainObjects compact = compact_objects(kComponents);
    std::vector<std::unique_ptr<char[]>> padding;
    PlainObjects spread = spread_objects(kComponents, padding);
    Clock::duration frame{}, plain{}, spread_time{};
    // Each runs once untimed right before its timed run: all three are measured with their own
    // data in the caches, as each is in its own benchmark above.
    const auto timed = [](Clock::duration& total, const auto& run) {
        run();
        const auto t0 = Clock::now();
        run();
        total += Clock::now() - t0;
    };
    for (auto _ : state) {
        timed(frame, [] { engine::runtime().step(kFrame); });
        timed(plain, [&] {
            update_all(compact);
            benchmark::ClobberMemory();
        });
        timed(spread_time, [&] {
            update_all(spread);
            benchmark::ClobberMemory();
        });
    }
    const long n = static_cast<long>(state.iterations());
    if (!every_ticker_ticked(tickers, 2 * n + 1) || !every_object_ticked(compact, 2 * n) ||
        !every_object_ticked(spread, 2 * n))
        state.SkipWithError("a component or an object missed an update");
    state.counters["frame_over_plain"] = seconds(frame) / seconds(plain);
    state.counters["frame_over_spread"] = seconds(frame) / seconds(spread_time);
    state.counters["ns_per_component"] = seconds(frame) * 1e9 / (double(n) * kComponents);
    engine::runtime().reset_for_tests();
}
BENCHMARK(BM_FrameRatio)->Unit(benchmark::kMillisecond);

// --- a delayed call by name against a direct call ----------------------------------------------

// A frame with n delayed calls of 0 s queued on one component: the queueing, the frame and the
// calls. Per call: (this - BM_EmptyFrameOneComponent) / n.
void BM_DelayedCallsByName(benchmark::State& state) {
    const int kCalls = static_cast<int>(state.range(0));
    auto& rt = engine::runtime();
    rt.reset_for_tests();
    Ticker* t = rt.create_object("T").add_component<Ticker>();
    rt.step(kFrame);
    const long before = t->ticks;
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) t->invoke("Bump", 0.0f);
        rt.step(kFrame);
    }
    // Each frame adds its own update and the n calls.
    if (t->ticks - before != static_cast<long>(state.iterations()) * (kCalls + 1))
        state.SkipWithError("a delayed call did not run");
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
    rt.step(kFrame);
    for (auto _ : state) rt.step(kFrame);
    benchmark::DoNotOptimize(t->ticks);
    rt.reset_for_tests();
}
BENCHMARK(BM_EmptyFrameOneComponent)->Unit(benchmark::kMicrosecond);

/// n calls of a std::function the compiler cannot see into (so each one is a real call).
[[gnu::noinline]] void call_n(const std::function<void()>& fn, int n) {
    for (int i = 0; i < n; ++i) fn();
}

/// A std::function that bumps t, hidden from the optimiser.
std::function<void()> opaque_bump(Ticker& t) {
    std::function<void()> fn = [&t] { t.Bump(); };
    benchmark::DoNotOptimize(fn);
    return fn;
}

void BM_DirectFunctionCalls(benchmark::State& state) {
    constexpr int kCalls = 1000;
    Ticker t;
    const std::function<void()> fn = opaque_bump(t);
    for (auto _ : state) {
        call_n(fn, kCalls);
        benchmark::ClobberMemory();
    }
    if (t.ticks != static_cast<long>(state.iterations()) * kCalls)
        state.SkipWithError("a call was not made");
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_DirectFunctionCalls)->Unit(benchmark::kMicrosecond);

/// Delayed std::functions, as one would write them without names, ordered as the engine's own
/// queue orders its calls: by due time, then by the order of asking (so calls due at once run
/// in the order they were asked for). Like the engine's, it keeps the calls that arrive in order
/// in a sorted run that is read from the front, and the others in a binary heap keyed by (due
/// time, order); the next call is the earlier of the two. Each entry is a std::function (the
/// closure here fits its small buffer, so queueing allocates nothing). A call leaves the queue
/// before it runs, as a delayed call must.
class ClosureQueue {
  public:
    void push(double due, std::function<void()> fn) {
        const bool in_order = head_ == run_.size() || due >= run_.back().due;
        (in_order ? run_ : heap_).push_back(Entry{due, next_++, std::move(fn)});
        if (!in_order) std::push_heap(heap_.begin(), heap_.end(), Later{});
    }
    [[gnu::noinline]] void run_due(double now) {
        for (;;) {
            const bool run_next =
                head_ < run_.size() && (heap_.empty() || !Later{}(run_[head_], heap_.front()));
            std::function<void()> fn;
            if (run_next) {
                if (run_[head_].due > now) return;
                fn = std::move(run_[head_].fn);
                if (++head_ == run_.size()) {
                    run_.clear();
                    head_ = 0;
                }
            } else {
                if (heap_.empty() || heap_.front().due > now) return;
                std::pop_heap(heap_.begin(), heap_.end(), Later{});
                fn = std::move(heap_.back().fn);
                heap_.pop_back();
            }
            fn();
        }
    }
    /// True when calls due at once ran in the order they were asked for (checked in the run).
    static bool keeps_order() {
        ClosureQueue q;
        std::vector<int> ran;
        for (int i = 0; i < 20; ++i)
            q.push(i % 3 == 0 ? 0.5 : 0.25, [&ran, i] { ran.push_back(i); });
        q.run_due(1.0);
        std::vector<int> expected;
        for (int i = 0; i < 20; ++i)
            if (i % 3 != 0) expected.push_back(i);
        for (int i = 0; i < 20; i += 3) expected.push_back(i);
        return ran == expected;
    }

  private:
    struct Entry {
        double due;
        std::uint64_t seq;
        std::function<void()> fn;
    };
    struct Later {
        bool operator()(const Entry& a, const Entry& b) const {
            return a.due != b.due ? a.due > b.due : a.seq > b.seq;
        }
    };
    std::vector<Entry> run_;  // sorted; run_[head_] is its next call
    size_t head_ = 0;
    std::vector<Entry> heap_;  // calls that came out of order
    std::uint64_t next_ = 0;
};

// A frame with n delayed calls, the same frame without them, n std::function calls and n
// delayed std::functions, in turn: the cost of one delayed call by name (queued, ordered,
// found alive and called) over one call, and over one delayed closure.
// Second argument: 0 names the operation by its text at each call (interned then), 1 by a
// Name the caller keeps.
void BM_DelayedCallRatio(benchmark::State& state) {
    const int kCalls = static_cast<int>(state.range(0));
    const bool kept = state.range(1) != 0;
    static const engine::Name kBump("Bump");
    if (!ClosureQueue::keeps_order())
        state.SkipWithError("the delayed std::function baseline breaks the order of its calls");
    auto& rt = engine::runtime();
    rt.reset_for_tests();
    Ticker* t = rt.create_object("T").add_component<Ticker>();
    rt.step(kFrame);
    Ticker direct, deferred;
    const std::function<void()> fn = opaque_bump(direct);
    ClosureQueue closures;
    Clock::duration with_calls{}, empty{}, calls{}, closure_calls{};
    const long before = t->ticks;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (kept) {
            for (int i = 0; i < kCalls; ++i) t->invoke(kBump, 0.0f);
        } else {
            for (int i = 0; i < kCalls; ++i) t->invoke("Bump", 0.0f);
        }
        rt.step(kFrame);
        const auto t1 = Clock::now();
        rt.step(kFrame);
        const auto t2 = Clock::now();
        call_n(fn, kCalls);
        benchmark::ClobberMemory();
        const auto t3 = Clock::now();
        for (int i = 0; i < kCalls; ++i) closures.push(0.0, [&deferred] { deferred.Bump(); });
        closures.run_due(1.0);
        const auto t4 = Clock::now();
        with_calls += t1 - t0;
        empty += t2 - t1;
        calls += t3 - t2;
        closure_calls += t4 - t3;
    }
    const long n = static_cast<long>(state.iterations());
    if (t->ticks - before != n * (kCalls + 2) || direct.ticks != n * kCalls ||
        deferred.ticks != n * kCalls)
        state.SkipWithError("a delayed or direct call did not run");
    state.counters["delayed_over_function"] =
        (seconds(with_calls) - seconds(empty)) / seconds(calls);
    state.counters["delayed_over_closure"] =
        (seconds(with_calls) - seconds(empty)) / seconds(closure_calls);
    state.counters["ns_per_delayed_call"] =
        (seconds(with_calls) - seconds(empty)) * 1e9 / (double(n) * kCalls);
    rt.reset_for_tests();
}
BENCHMARK(BM_DelayedCallRatio)
    ->ArgsProduct({{10, 100, 1000}, {0, 1}})
    ->ArgNames({"calls", "kept_name"})
    ->Unit(benchmark::kMicrosecond);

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
