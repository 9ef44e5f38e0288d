// Start-up of the game, as a player's launch is: the built `ridgeline` run as a process,
// headless, until it quits. Two scripts: `quit` (reading and checking the content, then
// leaving) and the start scene's first frame (`scene 0`, `step`, `quit`). Each with a fresh
// cache folder (the first launch after an install or a content change) and with the cache the
// previous launch left; and with the content as shipped or grown four times (every scene and
// template copied under other names), to show whether start-up stays flat as content grows.
// Each run checks that it does what its name says: the game exits with status 0, a fresh
// cache folder really starts empty, and a warm one really holds the cache.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

/// The bench's own scratch folder, removed at the end.
const fs::path& scratch_root() {
    static const fs::path root =
        fs::temp_directory_path() / ("ridgeline-bench-startup-" + std::to_string(getpid()));
    return root;
}

fs::path scratch(const std::string& what) {
    fs::path p = scratch_root() / what;
    fs::create_directories(p);
    return p;
}

/// Runs the game with args and XDG_CACHE_HOME=cache; its exit status (-1 when it did not run).
int run_game(const std::vector<std::string>& args, const fs::path& cache) {
    std::vector<std::string> argv{RIDGELINE_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    std::vector<std::string> env{"XDG_CACHE_HOME=" + cache.string()};
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("XDG_CACHE_HOME=", 0) != 0) env.emplace_back(*e);
    std::vector<char*> cenv;
    for (auto& e : env) cenv.push_back(e.data());
    cenv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

/// The shipped content, or a copy grown `copies` times: every scene and template again under
/// another name (templates named in the copies' files are the copies too).
fs::path content(int copies) {
    const fs::path shipped = fs::path(RIDGELINE_SOURCE_DIR) / "content";
    if (copies == 1) return shipped;
    const fs::path dir = scratch("content-x" + std::to_string(copies));
    if (fs::exists(dir / "build.yaml")) return dir;
    fs::copy(shipped, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::vector<std::string> templates;
    for (auto& f : fs::directory_iterator(shipped / "templates"))
        if (f.path().extension() == ".yaml") templates.push_back(f.path().stem().string());
    std::string build = read_file(shipped / "build.yaml");
    const std::regex entry(R"(^  - (\w+): scenes/(\w+)\.yaml$)");
    std::vector<std::pair<std::string, std::string>> scenes;
    std::istringstream lines(build);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_match(line, m, entry)) scenes.emplace_back(m[1], m[2]);
    }
    const auto renamed = [&](std::string text, const std::string& suffix) {
        for (const std::string& t : templates)
            text = std::regex_replace(text, std::regex("template: " + t + "\\b"),
                                      "template: " + t + suffix);
        return text;
    };
    for (int k = 2; k <= copies; ++k) {
        const std::string suffix = "_" + std::to_string(k);
        for (const std::string& t : templates)
            std::ofstream(dir / "templates" / (t + suffix + ".yaml"))
                << renamed(read_file(shipped / "templates" / (t + ".yaml")), suffix);
        for (const auto& [name, file] : scenes) {
            std::ofstream(dir / "scenes" / (file + suffix + ".yaml"))
                << renamed(read_file(shipped / "scenes" / (file + ".yaml")), suffix);
            build += "  - " + name + suffix + ": scenes/" + file + suffix + ".yaml\n";
        }
    }
    std::ofstream(dir / "build.yaml") << build;
    return dir;
}

fs::path script(bool first_frame) {
    const fs::path p = scratch("scripts") / (first_frame ? "first_frame.rsc" : "quit.rsc");
    std::ofstream(p) << (first_frame ? "scene 0\nstep\nquit\n" : "quit\n");
    return p;
}

bool empty_dir(const fs::path& p) {
    return !fs::exists(p) || fs::is_empty(p);
}

// Args: content copies, warm cache (0/1), first frame (0: the `quit` script).
void BM_StartUp(benchmark::State& state) {
    const int copies = static_cast<int>(state.range(0));
    const bool warm = state.range(1) != 0;
    const bool first_frame = state.range(2) != 0;
    const fs::path dir = content(copies);
    const fs::path data = scratch("data");
    const std::vector<std::string> args{"--headless",
                                        "--content",
                                        dir.string(),
                                        "--data-dir",
                                        data.string(),
                                        "--script",
                                        script(first_frame).string()};
    const fs::path warm_cache = scratch("cache-warm-x" + std::to_string(copies));
    if (warm && run_game(args, warm_cache) != 0) state.SkipWithError("the priming run failed");
    if (warm && empty_dir(warm_cache)) state.SkipWithError("the priming run left no cache");
    long run = 0;
    for (auto _ : state) {
        fs::path cache = warm_cache;
        if (!warm) {
            state.PauseTiming();
            cache = scratch("cache-cold") / std::to_string(run++);
            fs::remove_all(cache);
            if (!empty_dir(cache)) state.SkipWithError("the fresh cache folder is not empty");
            state.ResumeTiming();
        }
        if (run_game(args, cache) != 0) {
            state.SkipWithError("the game did not start and quit cleanly");
            break;
        }
    }
    state.counters["content_copies"] = copies;
    state.SetLabel(std::string(warm ? "cache left by the last launch" : "fresh cache folder") +
                   (first_frame ? ", to the first frame" : ", quit at once"));
}
BENCHMARK(BM_StartUp)
    ->ArgsProduct({{1, 4}, {0, 1}, {0, 1}})
    ->ArgNames({"content", "warm", "first_frame"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The process alone (`--version`: linking and static set-up, no content): the floor under
// every start-up above.
void BM_ProcessOnly(benchmark::State& state) {
    const fs::path cache = scratch("cache-none");
    for (auto _ : state)
        if (run_game({"--version"}, cache) != 0) state.SkipWithError("--version failed");
}
BENCHMARK(BM_ProcessOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(scratch_root(), ec);
    return 0;
}
