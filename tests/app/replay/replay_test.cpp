// Replays of the built game on the real content: a level the autopilot played is recorded in
// the data folder (the last 20 kept) and plays back to the same table line and store; a replay
// of other content, of another build or cut short is refused in one line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/replay/replay_file.hpp"
#include "tests/support/game_process.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::lines_of;
using testing_support::run_ridgeline;

/// The lines of out that start with prefix, the prefix taken off.
std::vector<std::string> lines_after(const std::string& out, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& l : lines_of(out))
        if (l.rfind(prefix, 0) == 0) found.push_back(l.substr(prefix.size()));
    return found;
}

std::vector<std::string> replays_in(const fs::path& data) {
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(data / "replays"))
        files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

class ReplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("ridgeline-replay-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    /// Level 0 played by the casual autopilot on Hard; returns its table line (no prefix).
    std::string play_level_zero(const fs::path& data) {
        const auto r =
            run_ridgeline({"--headless", "--autoplay", "--levels", "0-0", "--skill", "casual",
                           "--difficulty", "Hard", "--seed", "4", "--data-dir", data.string()});
        const auto rows = lines_after(r.out, "autoplay: ");
        EXPECT_EQ(rows.size(), 3u) << r.out;
        return rows.size() == 3 ? rows[1] : "";
    }

    fs::path dir_;
};

TEST_F(ReplayTest, ARecordedLevelPlaysBackToTheSameTableLineAndKeepsTheLastTwenty) {
    const fs::path data = dir_ / "data";
    // Twenty-five older replays are there already; the new one pushes six of them out.
    fs::create_directories(data / "replays");
    for (int i = 0; i < 25; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "20200101-0000%02d-000-level00-Easy.replay.gz", i);
        std::ofstream(data / "replays" / name) << "old";
    }
    const std::string line = play_level_zero(data);
    ASSERT_FALSE(line.empty());
    const auto kept = replays_in(data);
    ASSERT_EQ(kept.size(), 20u);
    EXPECT_NE(kept.front().find("20200101-000006-"), std::string::npos) << "the oldest went first";
    const std::string recorded = kept.back();
    EXPECT_NE(recorded.find("-level00-Hard.replay.gz"), std::string::npos) << recorded;

    const auto r = run_ridgeline(
        {"--headless", "--replay", recorded, "--data-dir", (dir_ / "other").string()});
    EXPECT_EQ(r.status, 0) << r.out;
    const auto said = lines_after(r.out, "replay: ");
    ASSERT_GE(said.size(), 3u) << r.out;
    EXPECT_EQ(said[1], line) << r.out;
    EXPECT_EQ(said.back(), "the same outcome as recorded") << r.out;
    // Playing back records nothing of its own.
    EXPECT_FALSE(fs::exists(dir_ / "other" / "replays"));
}

TEST_F(ReplayTest, AReplayOfOtherContentOfAnotherBuildOrCutShortIsRefusedInOneLine) {
    const fs::path data = dir_ / "data";
    ASSERT_FALSE(play_level_zero(data).empty());
    const std::string recorded = replays_in(data).back();

    // The same content but for one comment.
    const fs::path content = dir_ / "content";
    fs::copy(RIDGELINE_SOURCE_DIR "/content", content, fs::copy_options::recursive);
    std::ofstream(content / "skills" / "casual.yaml", std::ios::app) << "# tuned\n";
    // The same replay, said to come from another build.
    std::string why;
    auto replay = app::read_replay(recorded, why);
    ASSERT_TRUE(replay) << why;
    replay->version = "ridgeline 0.0.9 (commit 1234567)";
    const std::string other_build = (dir_ / "other-build.replay.gz").string();
    ASSERT_TRUE(app::write_replay(other_build, *replay, why)) << why;
    // The same replay without its last part.
    std::ifstream in(recorded, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string cut = (dir_ / "cut.replay.gz").string();
    std::ofstream(cut, std::ios::binary) << bytes.str().substr(0, bytes.str().size() / 2);

    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    for (const Case& c :
         {Case{{"--replay", recorded, "--content", content.string()},
               "recorded with other content"},
          Case{{"--replay", other_build},
               "was recorded by ridgeline 0.0.9 (commit 1234567); this is ridgeline "},
          Case{{"--replay", cut}, "cannot play the replay"}}) {
        std::vector<std::string> args{"--headless", "--data-dir", (dir_ / "d").string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = run_ridgeline(args);
        EXPECT_EQ(r.status, 2) << r.out;
        const auto lines = lines_of(r.out);
        ASSERT_EQ(lines.size(), 1u) << r.out;
        EXPECT_EQ(lines[0].rfind("error: ", 0), 0u) << r.out;
        EXPECT_NE(lines[0].find(c.says), std::string::npos) << r.out;
    }
}

}  // namespace
