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

#include "tests/support/game_process.hpp"

namespace {

namespace fs = std::filesystem;

const std::string kBinary = RIDGELINE_BINARY_DIR "/app/ridgeline";
const std::string kFlows = RIDGELINE_SOURCE_DIR "/tests/app/flows";

using FlowRun = testing_support::ProcessRun;

FlowRun run_game(const std::vector<std::string>& args) {
    return testing_support::run_ridgeline(args);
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

// Every flow that runs, the one list both the runs and the folder check below read. The first
// run goes through the start-up screen as shipped (its configuration fetch finds nothing
// served); the others start offline, which leaves the start-up screen at once.
const Flow kEveryFlow[] = {
    {"first_run", false},      {"fail_restart", true},  {"pause_resume", true},
    {"level_selection", true}, {"offline_start", true}, {"killing_shot", true},
    {"outpost_on_foot", true}, {"back_key", true},
};

INSTANTIATE_TEST_SUITE_P(Content, Flows, ::testing::ValuesIn(kEveryFlow),
                         [](const auto& info) { return std::string(info.param.script); });

TEST(FlowScripts, EveryScriptInTheFolderRunsAndEveryRunHasItsScript) {
    // A script dropped into the folder without a row above would never run.
    std::vector<std::string> listed;
    for (const Flow& f : kEveryFlow) {
        listed.emplace_back(f.script);
        EXPECT_TRUE(fs::exists(kFlows + "/" + f.script + ".rsc")) << f.script;
    }
    int scripts = 0;
    for (auto& e : fs::directory_iterator(kFlows)) {
        if (e.path().extension() != ".rsc") continue;
        ++scripts;
        const std::string stem = e.path().stem().string();
        EXPECT_NE(std::find(listed.begin(), listed.end(), stem), listed.end()) << stem;
    }
    EXPECT_EQ(scripts, static_cast<int>(listed.size())) << "a script is listed twice";
}

}  // namespace
