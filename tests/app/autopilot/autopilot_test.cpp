// The autopilot run of the built executable on the real content: it passes the screens, wins
// level 0, prints the same table for the same seed, and reports a level it cannot win as lost
// instead of playing on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/game_process.hpp"

namespace {

namespace fs = std::filesystem;

const std::string kBinary = RIDGELINE_BINARY_DIR "/app/ridgeline";

using GameRun = testing_support::ProcessRun;

GameRun run_ridgeline(const std::vector<std::string>& args) {
    return testing_support::run_ridgeline(args);
}

/// The table: the "autoplay: " lines, words split on blanks.
std::vector<std::vector<std::string>> table_of(const std::string& out) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) {
        if (l.rfind("autoplay: ", 0) != 0) continue;
        std::istringstream words(l.substr(10));
        std::vector<std::string> row;
        for (std::string w; words >> w;) row.push_back(w);
        rows.push_back(row);
    }
    return rows;
}

class AutopilotTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("ridgeline-autopilot-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    GameRun autoplay(const std::string& data, std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"--headless", "--autoplay",          "--levels",
                                      "0-0",        "--difficulty",        "Medium",
                                      "--data-dir", (dir_ / data).string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return run_ridgeline(args);
    }

    fs::path dir_;
};

TEST_F(AutopilotTest, WinsLevelZeroAndPrintsTheSameTableTwice) {
    const GameRun first = autoplay("first", {"--seed", "11"});
    ASSERT_EQ(first.status, 0) << first.out;
    const auto rows = table_of(first.out);
    ASSERT_EQ(rows.size(), 3u) << first.out;  // header, level 0, summary
    EXPECT_EQ(rows[0], (std::vector<std::string>{"level", "result", "time_left", "shots", "kills",
                                                 "bulletcam"}));
    ASSERT_EQ(rows[1].size(), 6u);
    EXPECT_EQ(rows[1][0], "0");
    EXPECT_EQ(rows[1][1], "won");
    // Level 0 has six animals to take (three deer, two stags, the old stag), within 60 s.
    EXPECT_EQ(rows[1][4], "6");
    EXPECT_GE(std::stoi(rows[1][3]), 6);
    // Each of its three kill objectives ends with the bullet camera.
    EXPECT_EQ(rows[1][5], "3");
    const float left = std::stof(rows[1][2]);
    EXPECT_GT(left, 0.0f);
    EXPECT_LT(left, 60.0f);
    EXPECT_EQ(rows[2], (std::vector<std::string>{"summary", "1/1", "won", "on", "Medium"}));
    // The whole way was taken through the screens, and the success dialog led back to the menu.
    for (const char* scene : {"platform: scene Consent", "platform: scene init",
                              "platform: scene Game_Play", "log: Mission Successs"})
        EXPECT_NE(first.out.find(scene), std::string::npos) << scene;
    EXPECT_NE(first.out.rfind("platform: scene Main_Menu"),
              first.out.find("platform: scene Main_Menu"));
    // Nothing failed on the way: no callback, reference or file is reported.
    const auto error_line = first.out.find("log: [error]");
    EXPECT_EQ(error_line, std::string::npos) << first.out.substr(error_line, 200);

    const GameRun second = autoplay("second", {"--seed", "11"});
    ASSERT_EQ(second.status, 0) << second.out;
    EXPECT_EQ(table_of(second.out), rows);
}

TEST_F(AutopilotTest, ALevelItCannotWinIsReportedLost) {
    // A copy of the content whose first deer is replaced by a waypoint nobody can shoot: the
    // kill count can never reach zero, so the clock (or the herd's escape) ends the level.
    const fs::path content = dir_ / "content";
    fs::copy(RIDGELINE_SOURCE_DIR "/content", content, fs::copy_options::recursive);
    const fs::path scene = content / "scenes/game_play.yaml";
    std::ifstream in(scene);
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    std::string s = text.str();
    const std::string from = "{AObject: Groups/G0/Deer1, DisableOnNext: false}";
    const auto at = s.find(from);
    ASSERT_NE(at, std::string::npos) << "level 0 no longer starts with Deer1";
    s.replace(at, from.size(), "{AObject: Groups/G0/Calm, DisableOnNext: false}");
    std::ofstream(scene) << s;

    const GameRun r = autoplay("data", {"--content", content.string()});
    EXPECT_EQ(r.status, 1) << r.out;
    const auto rows = table_of(r.out);
    ASSERT_EQ(rows.size(), 3u) << r.out;
    ASSERT_GE(rows[1].size(), 2u);
    EXPECT_EQ(rows[1][1], "lost");
    EXPECT_EQ(rows[2][1], "0/1");
}

TEST_F(AutopilotTest, RejectsABadLevelRange) {
    for (const char* bad : {"3-1", "x", "1-", "-2"}) {
        const GameRun r = run_ridgeline(
            {"--headless", "--autoplay", "--levels", bad, "--data-dir", (dir_ / "d").string()});
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.out.find("error: --levels"), std::string::npos) << bad << ": " << r.out;
    }
}

}  // namespace
