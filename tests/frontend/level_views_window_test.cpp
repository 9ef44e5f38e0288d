// The start and scope views of the game's own levels as drawn in a real window under a virtual
// display: level 0 from the top of the hunter's stand looks out over the meadow (sky above,
// meadow below), not at the stand's own timbers, and level 2's scope looks through the fence,
// not at a wall.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "frontend/screenshot.hpp"
#include "tests/support/game_process.hpp"

namespace {

namespace fs = std::filesystem;

bool have_xvfb() {
    return std::system("command -v xvfb-run > /dev/null 2>&1") == 0;
}

/// Mean colour (0..255) of a rectangle of a picture, from the top-left.
std::array<double, 3> mean(const frontend::Picture& p, int x0, int y0, int w, int h) {
    std::array<double, 3> sum{0, 0, 0};
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            for (int c = 0; c < 3; ++c) sum[c] += p.channel(x, y, c);
    for (double& s : sum) s /= w * h;
    return sum;
}
std::string text(const std::array<double, 3>& c) {
    return "(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) +
           ")";
}
bool sky(const std::array<double, 3>& c) {
    return c[2] > c[0] + 20.0;
}
bool meadow(const std::array<double, 3>& c) {
    return c[1] > c[0] + 10.0 && c[1] > c[2] + 10.0;
}
/// Grass or bare earth: warm, where a wall, the fence's wire or the sky is grey or blue.
bool ground(const std::array<double, 3>& c) {
    return (c[1] > c[2] + 20.0 && c[0] > c[2] + 20.0) || meadow(c);
}

class LevelViewsWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("ridgeline-views-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string path(const std::string& name) const { return (dir / name).string(); }

    /// Plays level up to its start view (frame 530) and its scope view (frame 600) in a
    /// 1280x720 window on the game's own content, and reads both screenshots.
    std::pair<frontend::Picture, frontend::Picture> views(int level) {
        const std::string script = path("views.rsc");
        std::ofstream(script) << "store set-int Instruction 1\n"
                              << "set GlobalScripts.CurrLevelIndex " << level << "\n"
                              << "scene Game_Play\nstep 480\npress UI/Play\nstep 60\n"
                              << "zoom\nstep 60\nquit\n";
        const std::string start = path("start.png"), scope = path("scope.png");
        std::vector<std::string> argv{"xvfb-run", "-a", "-s", "-screen 0 1280x720x24"};
        for (const auto& a : testing_support::window_leak_check_prefix()) argv.push_back(a);
        // The low preset: these views are about what stands where, and software GL draws the
        // full scenery slowly.
        for (const auto& a :
             {testing_support::ridgeline_binary(), std::string("--offline"),
              std::string("--quality"), std::string("low"), std::string("--data-dir"), path("data"),
              std::string("--script"), script, std::string("--screenshot"), std::string("530"),
              start, std::string("--screenshot"), std::string("600"), scope})
            argv.push_back(a);
        const auto r = testing_support::run_process(argv, "", {"SDL_AUDIODRIVER=dummy"}, true);
        EXPECT_EQ(r.status, 0) << r.out;
        auto a = frontend::read_png(start), b = frontend::read_png(scope);
        if (!a || !b) {
            ADD_FAILURE() << "no screenshots of level " << level;
            return {};
        }
        return {*a, *b};
    }
    fs::path dir;
};

TEST_F(LevelViewsWindow, LevelZeroLooksOutFromTheStandOverTheMeadow) {
    if (!have_xvfb()) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps adds it)";
    const auto [start, scope] = views(0);
    ASSERT_EQ(start.width, 1280);
    // The start view is a picture, not a wall: many colours.
    std::set<std::uint32_t> colours;
    for (int y = 0; y < 720; y += 7)
        for (int x = 0; x < 1280; x += 7) colours.insert(start.at(x, y));
    EXPECT_GT(colours.size(), 150u);
    // Sky over the mountains at the top of the view, on the right of the hunter.
    EXPECT_TRUE(sky(mean(start, 950, 2, 200, 14))) << text(mean(start, 950, 2, 200, 14));
    // Through the scope: the meadow below the crosshair, and above it the meadow still,
    // rising toward the ridge behind the herd.
    EXPECT_TRUE(meadow(mean(scope, 560, 500, 60, 60))) << text(mean(scope, 560, 500, 60, 60));
    EXPECT_TRUE(meadow(mean(scope, 560, 150, 60, 50))) << text(mean(scope, 560, 150, 60, 50));
}

TEST_F(LevelViewsWindow, LevelTwosScopeLooksThroughTheFence) {
    if (!have_xvfb()) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps adds it)";
    const auto scope = views(2).second;
    ASSERT_EQ(scope.width, 1280);
    // Above the fence the woods round the camp, or the grey sky over them; below it the road
    // up to the camp's gate.
    const auto above = mean(scope, 560, 150, 60, 50), below = mean(scope, 560, 500, 60, 60);
    const bool bright = above[0] + above[1] + above[2] > below[0] + below[1] + below[2] + 90.0;
    EXPECT_TRUE(meadow(above) || bright) << text(above);
    EXPECT_TRUE(ground(below)) << text(below);
}

}  // namespace
