// The player's flows on the game's own content: each script under tests/app/flows runs
// headless on a fresh data folder and must pass every expectation with no failed callback.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kBinary = RIDGELINE_BINARY_DIR "/app/ridgeline";
const std::string kFlows = RIDGELINE_SOURCE_DIR "/tests/app/flows";

struct FlowRun {
    int status = -1;
    std::string out;
};

FlowRun run_game(const std::vector<std::string>& args) {
    int pipefd[2];
    if (pipe(pipefd) != 0) return {};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, pipefd[1], 1);
    posix_spawn_file_actions_addclose(&fa, pipefd[0]);
    posix_spawn_file_actions_addclose(&fa, pipefd[1]);
    std::vector<std::string> argv_s{kBinary};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, kBinary.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(pipefd[1]);
    FlowRun r;
    if (rc != 0) {
        close(pipefd[0]);
        return r;
    }
    char buf[4096];
    ssize_t n;
    while ((n = read(pipefd[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<size_t>(n));
    close(pipefd[0]);
    int ws = 0;
    waitpid(pid, &ws, 0);
    r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
    return r;
}

/// Lines that mean something went wrong although the script went on: a failed command or a
/// callback that failed inside the game.
std::vector<std::string> failures(const std::string& out) {
    std::vector<std::string> bad;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);)
        if (l.rfind("error:", 0) == 0 || l.rfind("log: [error]", 0) == 0) bad.push_back(l);
    return bad;
}

struct Flow {
    const char* script;
    bool offline;
};

class Flows : public ::testing::TestWithParam<Flow> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kBinary)) << kBinary;
        std::string tmpl = (fs::temp_directory_path() / "ridgeline-flow-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        data_ = tmpl;
    }
    void TearDown() override { fs::remove_all(data_); }
    std::string data_;
};

TEST_P(Flows, PassesWithNoFailedCallback) {
    const Flow& f = GetParam();
    std::vector<std::string> args{"--headless", "--data-dir", data_, "--script",
                                  kFlows + "/" + f.script + ".rsc"};
    if (f.offline) args.push_back("--offline");
    const FlowRun r = run_game(args);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(failures(r.out).empty()) << failures(r.out).front() << "\n" << r.out;
}

// The first run goes through the start-up screen as shipped (its configuration fetch finds
// nothing served); the others start offline, which leaves the start-up screen at once.
INSTANTIATE_TEST_SUITE_P(Content, Flows,
                         ::testing::Values(Flow{"first_run", false}, Flow{"fail_restart", true},
                                           Flow{"pause_resume", true},
                                           Flow{"level_selection", true},
                                           Flow{"offline_start", true}, Flow{"killing_shot", true},
                                           Flow{"outpost_on_foot", true}),
                         [](const auto& info) { return std::string(info.param.script); });

TEST(FlowScripts, EveryScriptHasATest) {
    // A script dropped into the folder without a row above would never run.
    const std::vector<std::string> known{"first_run",       "fail_restart",  "pause_resume",
                                         "level_selection", "offline_start", "killing_shot",
                                         "outpost_on_foot"};
    for (auto& e : fs::directory_iterator(kFlows)) {
        if (e.path().extension() != ".rsc") continue;
        const std::string stem = e.path().stem().string();
        EXPECT_NE(std::find(known.begin(), known.end(), stem), known.end()) << stem;
    }
}

}  // namespace
