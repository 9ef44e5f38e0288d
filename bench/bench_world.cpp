// The world's load costs. Headless, in the process: a level's ground (height field and
// collider) from its recipe, and its scenery's solid part (trunks and rocks, placed and turned
// into one collider) at 1x and 10x the density, to show how the load grows with the scenery.
// And the gameplay scene as a player loads it: the built `ridgeline` run as a process, once
// quitting at once and once loading level 4's gameplay scene and running its first frame, with
// the content as shipped and with ten times the scenery in every level; headless, and in the
// window (where the first frame also places all the scenery and uploads it), when there is a
// display (xvfb-run gives one).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/runtime.hpp"
#include "engine/physics/physics.hpp"
#include "engine/terrain/scatter.hpp"
#include "engine/terrain/terrain.hpp"

extern char** environ;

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

// --- the gameplay scene, as the game loads it ---------------------------------------------

namespace fs = std::filesystem;

const fs::path& scratch_root() {
    static const fs::path root =
        fs::temp_directory_path() / ("ridgeline-bench-world-" + std::to_string(getpid()));
    return root;
}

/// Runs the game with args (output dropped); its exit status, -1 when it did not run.
int run_game(const std::vector<std::string>& args) {
    std::vector<std::string> argv{RIDGELINE_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

/// The shipped content, or a copy with every scenery layer's density times `times`; the
/// number of layers changed goes to `layers`.
fs::path content_with_scenery(int times, int& layers) {
    const fs::path shipped = RIDGELINE_BENCH_CONTENT;
    layers = 0;
    if (times == 1) return shipped;
    const fs::path dir = scratch_root() / ("content-scenery-x" + std::to_string(times));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(shipped, dir, fs::copy_options::recursive);
    const std::regex density(R"(density: ([0-9.]+))");
    for (const auto& f : fs::directory_iterator(dir / "scenery")) {
        const std::string text = read_text(f.path());
        std::string out;
        auto at = text.cbegin();
        for (std::sregex_iterator m(text.begin(), text.end(), density), end; m != end; ++m) {
            out.append(at, (*m)[0].first);
            out += "density: " + std::to_string(std::stod((*m)[1]) * times);
            at = (*m)[0].second;
            ++layers;
        }
        out.append(at, text.cend());
        std::ofstream(f.path()) << out;
    }
    return dir;
}

fs::path script_file(bool load_level) {
    const fs::path p = scratch_root() / (load_level ? "level.rsc" : "quit.rsc");
    fs::create_directories(p.parent_path());
    std::ofstream(p) << (load_level ? "store set-int Instruction 1\n"
                                      "set GlobalScripts.CurrLevelIndex 4\n"
                                      "scene Game_Play\nstep\nquit\n"
                                    : "quit\n");
    return p;
}

/// Mean milliseconds of a run, by scenery times, window, level.
std::map<std::tuple<int, bool, bool>, double>& load_ms() {
    static std::map<std::tuple<int, bool, bool>, double> m;
    return m;
}

/// The scene's load (the level's run less the run that quits at once) at each scenery, and
/// how it grows from 1x to 10x.
void print_load_summary() {
    const auto& m = load_ms();
    for (const bool window : {false, true}) {
        double scene[2] = {0.0, 0.0};
        bool have = true;
        for (int k = 0; k < 2; ++k) {
            const int times = k == 0 ? 1 : 10;
            const auto a = m.find({times, window, true}), b = m.find({times, window, false});
            if (a == m.end() || b == m.end()) {
                have = false;
                break;
            }
            scene[k] = a->second - b->second;
        }
        if (!have) continue;
        std::printf(
            "gameplay scene load, %s: %.0f ms with the scenery as shipped, %.0f ms with "
            "10x the scenery (%.1fx)\n",
            window ? "window" : "headless", scene[0], scene[1], scene[1] / scene[0]);
    }
}

// Args: scenery times (1 or 10), window (0: headless), level (0: quit at once).
void BM_GameplaySceneLoad(benchmark::State& state) {
    const int times = static_cast<int>(state.range(0));
    const bool window = state.range(1) != 0, level = state.range(2) != 0;
    if (window && !std::getenv("DISPLAY")) {
        state.SkipWithError("no display for the window (run under xvfb-run)");
        return;
    }
    int layers = 0;
    const fs::path content = content_with_scenery(times, layers);
    if (times != 1 && layers == 0) {
        state.SkipWithError("no scenery density found to multiply");
        return;
    }
    const fs::path data = scratch_root() / "data";
    std::vector<std::string> args{"--content",   content.string(), "--data-dir",
                                  data.string(), "--script",       script_file(level).string()};
    if (window)
        args.insert(args.end(), {"--quality", "medium", "--size", "1280x720"});
    else
        args.push_back("--headless");
    if (run_game(args) != 0) {  // once before timing: the content cache is made
        state.SkipWithError("the game did not load the level and quit cleanly");
        return;
    }
    double total = 0.0;
    long runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (run_game(args) != 0) {
            state.SkipWithError("the game did not load the level and quit cleanly");
            return;
        }
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++runs;
    }
    state.counters["scenery_times"] = times;
    state.SetLabel(std::string(window ? "window" : "headless") +
                   (level ? ", level 4 and its first frame" : ", quit at once"));
    load_ms()[{times, window, level}] = 1000.0 * total / static_cast<double>(std::max(runs, 1L));
}
BENCHMARK(BM_GameplaySceneLoad)
    ->ArgsProduct({{1, 10}, {0, 1}, {0, 1}})
    ->ArgNames({"scenery", "window", "level"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    print_load_summary();
    std::error_code ec;
    fs::remove_all(scratch_root(), ec);
    return 0;
}
