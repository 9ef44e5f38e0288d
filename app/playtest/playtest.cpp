/*
 * Plays the game many times in child processes and gathers their results into a printed table, a
 * CSV file and an SVG chart. run_playtest lays out all the runs first, one for each pair of
 * difficulty and seed, then keeps a limited number of children going and reads each one's
 * results.csv when it ends. Each run has its own folder, which prepare must make before start
 * opens output.txt in it. A run that does not start or leaves no results makes the exit status 1
 * and keeps the folders, while the report is still made from the others.
 */
#include "app/playtest/playtest.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/playtest/report.hpp"
#include "engine/console/console.hpp"
#include "engine/store/store.hpp"
#include "game/gameplay/game_registry.hpp"

extern char** environ;

namespace app {
namespace {

namespace fs = std::filesystem;

/// One game of the report: a difficulty, a seed, its own data folder.
struct Run {
    std::string difficulty;
    int index = 0;
    std::uint64_t seed = 0;
    fs::path dir;
    pid_t pid = -1;
    // The raw status from waitpid, to be read with the W macros; -1 until the run has ended.
    int status = -1;
};

/// The data folder of a run, with every level open: the report measures each level, not how
/// far a player gets.
bool prepare(const Run& run) {
    std::error_code ec;
    fs::create_directories(run.dir, ec);
    if (ec) return false;
    auto store = engine::open_store_file((run.dir / "store.sqlite").string());
    store->set_int(keys::Unlocked, 1000);  // the level selection keeps it within its levels
    return true;
}

std::vector<std::string> child_args(const AppOptions& o, const Run& run) {
    std::vector<std::string> a{"--headless",   "--autoplay",
                               "--skill",      o.skill,
                               "--difficulty", run.difficulty,
                               "--seed",       std::to_string(run.seed),
                               "--data-dir",   run.dir.string(),
                               "--content",    o.content_dir,
                               "--results",    (run.dir / "results.csv").string(),
                               "--platform",   o.platform};
    // A negative last level means no range was asked for, so the child gets no --levels. Levels 2
    // to 5 go as "2-5".
    if (o.autoplay_last >= 0)
        a.insert(a.end(), {"--levels", std::to_string(o.autoplay_first) + "-" +
                                           std::to_string(o.autoplay_last)});
    if (o.offline) a.push_back("--offline");
    if (o.fixed_dt) a.insert(a.end(), {"--dt", std::to_string(o.dt)});
    return a;
}

/// Starts the game as a child process with its output in the run's folder.
pid_t start(const std::string& exe, const std::vector<std::string>& args, const fs::path& dir) {
    std::vector<std::string> all{exe};
    all.insert(all.end(), args.begin(), args.end());
    // argv points into the strings of all, so all must be complete before this loop and outlive
    // the spawn call. The null pointer marks the end of the list.
    std::vector<char*> argv;
    for (std::string& s : all) argv.push_back(s.data());
    argv.push_back(nullptr);
    const std::string output = (dir / "output.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries these actions out in the order they are added. Its input is empty, so it
    // cannot take the terminal's, and output 1 must be the file before 2 is made a copy of it, or
    // errors would go to the parent's output.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns an error number rather than -1, so anything but 0 is a failed start.
    return rc == 0 ? pid : -1;
}

std::string describe_status(int status) {
    if (status < 0) return "did not start";
    // The exit code is packed inside the raw status: on Linux a child that exits with 2 gives 512,
    // and WEXITSTATUS takes the 2 back out.
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return "ended";
}

}  // namespace

int run_playtest(const AppOptions& o, std::ostream& out) {
    const std::string data_dir = engine::resolve_data_dir(o.data_dir);
    std::error_code ec;
    // The comma runs the creation first and then tests ec. A folder that already exists is no
    // error, and an empty name is refused before anything is created.
    if (data_dir.empty() || (fs::create_directories(data_dir, ec), ec)) {
        out << "error: cannot make the data folder " << data_dir << "\n" << std::flush;
        return engine::kConsoleBadInput;
    }
    // The running executable itself, even if a build replaces its file meanwhile.
    const std::string exe = "/proc/self/exe";
    if (access(exe.c_str(), X_OK) != 0) {
        out << "error: cannot find the game's own executable (" << exe << ")\n" << std::flush;
        return engine::kConsoleBadInput;
    }
    // mkdtemp replaces the six X in place with a unique ending, so work below is the real folder,
    // and two playtests in one data folder do not mix their runs.
    std::string work_template = (fs::path(data_dir) / "playtest-runs.XXXXXX").string();
    if (!mkdtemp(work_template.data())) {
        out << "error: cannot make a folder for the runs in " << data_dir << "\n" << std::flush;
        return engine::kConsoleBadInput;
    }
    const fs::path work = work_template;

    const std::vector<std::string> difficulties =
        o.playtest_difficulties.empty() ? std::vector<std::string>{"Easy", "Medium", "Hard"}
                                        : o.playtest_difficulties;
    const std::uint64_t first_seed = o.seed.value_or(1);
    std::vector<Run> runs;
    // Each difficulty gets the same seeds, so they can be compared: with first seed 1 and 3 runs,
    // Easy, Medium and Hard each play seeds 1, 2 and 3, nine runs in all. The list must not grow
    // after this, since running keeps pointers into it.
    for (const std::string& d : difficulties)
        for (int i = 0; i < o.playtest_runs; ++i) {
            Run r;
            r.difficulty = d;
            r.index = i;
            r.seed = first_seed + static_cast<std::uint64_t>(i);
            r.dir = work / (d + "-" + std::to_string(i));
            runs.push_back(r);
        }
    // hardware_concurrency may return 0 when the count is unknown; at least one job is needed, or
    // the loop below would never start a run.
    const int jobs =
        o.jobs > 0 ? o.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::string difficulty_list;
    for (const std::string& d : difficulties)
        difficulty_list += (difficulty_list.empty() ? "" : ", ") + d;
    out << "playtest: skill " << o.skill << ", " << o.playtest_runs << " runs of each level on "
        << difficulty_list << " (seeds " << first_seed << "-" << first_seed + o.playtest_runs - 1
        << "), " << jobs << " at once\n"
        << std::flush;

    // Up to jobs runs at once; each one's results are read when it ends.
    const auto began = std::chrono::steady_clock::now();
    std::vector<RunResult> results;
    std::map<pid_t, Run*> running;
    size_t next = 0, done = 0;
    bool all_ok = true;
    // done counts failed starts as well as ended children, so the loop finishes even if no run
    // starts.
    while (done < runs.size()) {
        while (next < runs.size() && static_cast<int>(running.size()) < jobs) {
            Run& r = runs[next++];
            r.pid = prepare(r) ? start(exe, child_args(o, r), r.dir) : -1;
            if (r.pid > 0) {
                running[r.pid] = &r;
            } else {
                ++done;
                all_ok = false;
                out << "playtest: " << r.difficulty << " run " << r.index << " did not start\n";
            }
        }
        // Nothing running here means that the rest all failed to start, so there is no child to
        // wait for and the loop's condition ends it.
        if (running.empty()) continue;
        int status = 0;
        const pid_t pid = waitpid(-1, &status, 0);
        if (pid < 0) break;
        auto it = running.find(pid);
        if (it == running.end()) continue;
        Run& r = *it->second;
        // Taken out before the next start, because the system may give a reaped child's pid to a
        // new one.
        running.erase(it);
        r.status = status;
        ++done;
        const auto got = read_results_csv((r.dir / "results.csv").string(), r.difficulty);
        // A run is judged by its rows, not its exit status, which only helps to explain why there
        // are none.
        if (!got || got->empty()) {
            all_ok = false;
            out << "playtest: " << r.difficulty << " run " << r.index << " (seed " << r.seed
                << ") gave no results (" << describe_status(status) << "; see "
                << (r.dir / "output.txt").string() << ")\n"
                << std::flush;
            continue;
        }
        const auto won = std::count_if(got->begin(), got->end(),
                                       [](const RunResult& x) { return x.result == "won"; });
        out << "playtest: " << done << "/" << runs.size() << " " << r.difficulty << " run "
            << r.index << " (seed " << r.seed << "): " << won << "/" << got->size() << " won\n"
            << std::flush;
        results.insert(results.end(), got->begin(), got->end());
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

    const std::vector<ReportRow> rows = summarize(results);
    for (const std::string& line : report_table(rows)) out << line << "\n";
    // Adding 0.5 before the cast rounds to the nearest second: 12.6 prints as 13.
    out << "playtest: " << results.size() << " levels played in "
        << static_cast<long>(seconds + 0.5) << " s\n";
    const fs::path csv = fs::path(data_dir) / "playtest.csv";
    const fs::path svg = fs::path(data_dir) / "playtest.svg";
    std::ofstream(csv) << report_csv(rows);
    std::ofstream(svg) << report_svg(
        rows, "Wins by level: " + o.skill + " skill, " + std::to_string(o.playtest_runs) + " runs");
    out << "playtest: wrote " << csv.string() << " and " << svg.string() << "\n";
    // The runs' folders go, unless one of them is needed to see what went wrong.
    if (all_ok)
        fs::remove_all(work, ec);
    else
        out << "playtest: the runs' folders are kept in " << work.string() << "\n";
    out << std::flush;
    return all_ok ? engine::kConsoleOk : 1;
}

}  // namespace app
