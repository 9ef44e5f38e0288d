// The game in a real window under a virtual display: a screenshot of the demo scene shows the
// sky, the ground and the interface where they belong; the benchmark reports; and without a
// display the game says so and runs headless. Also the PNG files themselves.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/game_process.hpp"

#include "frontend/screenshot.hpp"

namespace {

namespace fs = std::filesystem;

const std::string kBinary = RIDGELINE_BINARY_DIR "/app/ridgeline";
const std::string kDemo = RIDGELINE_SOURCE_DIR "/tests/frontend/content";

using GameRun = testing_support::ProcessRun;

/// Runs argv with the environment changed by env ("NAME=VALUE", or "NAME=" to remove NAME);
/// its standard error is dropped.
GameRun run(std::vector<std::string> argv, const std::vector<std::string>& env = {}) {
    return testing_support::run_process(argv, "", env, true);
}

bool have_xvfb() {
    return std::system("command -v xvfb-run > /dev/null 2>&1") == 0;
}

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("ridgeline-window-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(path(name)) << text;
        return path(name);
    }
    /// The game in a 1280x720 virtual display, on the demo content.
    GameRun windowed(std::vector<std::string> args) const {
        std::vector<std::string> argv{"xvfb-run", "-a", "-s", "-screen 0 1280x720x24"};
        for (const auto& a : testing_support::window_leak_check_prefix()) argv.push_back(a);
        for (const auto& a : {kBinary, std::string("--offline"), std::string("--data-dir"),
                              path("data"), std::string("--content"), kDemo})
            argv.push_back(a);
        argv.insert(argv.end(), args.begin(), args.end());
        // No sound card needed. In a sanitized build the leak check stays on: third-party
        // leaks are suppressed by tests/support/lsan.supp (ctest passes it), and the GL driver
        // stays loaded to the end (window_leak_check_prefix).
        return run(argv, {"SDL_AUDIODRIVER=dummy"});
    }
    fs::path dir;
};

/// Mean colour (0..255) of a rectangle of a picture, from the top-left.
std::array<double, 3> mean(const frontend::Picture& p, int x0, int y0, int x1, int y1) {
    std::array<double, 3> sum{0, 0, 0};
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n)
            for (int c = 0; c < 3; ++c) sum[c] += p.channel(x, y, c);
    for (double& s : sum) s /= std::max(n, 1);
    return sum;
}

TEST_F(WindowTest, AScreenshotOfTheDemoShowsSkyGroundAndTheInterfaceInPlace) {
    if (!have_xvfb()) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps adds it)";
    const std::string script = write("shot.rsc", "scene Window_Demo\nstep 20\nquit\n");
    const std::string png = path("demo.png");
    const GameRun r = windowed({"--script", script, "--screenshot", "20", png});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("platform: scene Window_Demo"), std::string::npos) << r.out;
    const auto pic = frontend::read_png(png);
    ASSERT_TRUE(pic) << "no screenshot at " << png;
    ASSERT_EQ(pic->width, 1280);
    ASSERT_EQ(pic->height, 720);

    // Not blank: many different colours.
    std::set<std::uint32_t> colours;
    for (int y = 0; y < 720; y += 7)
        for (int x = 0; x < 1280; x += 7) colours.insert(pic->at(x, y));
    EXPECT_GT(colours.size(), 200u);

    // The panel: 360 x 160 at 40 px from the bottom-left, orange (0.9, 0.35, 0.1), drawn
    // after the screen effects so exactly its colour; its title is white text on it.
    const auto panel = mean(*pic, 45, 525, 110, 545);
    EXPECT_NEAR(panel[0], 229.5, 2.0);
    EXPECT_NEAR(panel[1], 89.25, 2.0);
    EXPECT_NEAR(panel[2], 25.5, 2.0);
    const auto button = mean(*pic, 125, 640, 160, 655);  // the green button on the panel
    EXPECT_GT(button[1], button[0] + 50);
    // The health bar fills 60 % of its 400 px from its left edge.
    EXPECT_GT(pic->channel(640 - 200 + 230, 30, 1), 180);
    EXPECT_LT(pic->channel(640 - 200 + 250, 30, 1), 180);
    // The radial timer, filled clockwise from the top over three quarters: its top-left
    // quarter is empty, its bottom-right quarter full of blue.
    const auto quarter_empty = mean(*pic, 1145, 585, 1175, 615);
    const auto quarter_full = mean(*pic, 1185, 625, 1215, 655);
    EXPECT_GT(quarter_full[2], 200.0);
    EXPECT_LT(quarter_empty[2], 160.0);

    // Sky above (blue over red), ground below (green over red and blue).
    const auto sky = mean(*pic, 600, 60, 700, 120);
    EXPECT_GT(sky[2], sky[0] + 30);
    const auto ground = mean(*pic, 600, 560, 700, 620);
    EXPECT_GT(ground[1], ground[0]);
    EXPECT_GT(ground[1], ground[2]);
    // The vignette darkens the corners against the middle of the ground.
    const auto corner = mean(*pic, 1260, 700, 1280, 720);
    EXPECT_LT(corner[1], ground[1]);
}

// A person sees which control a click would reach: the button under the pointer is lit up,
// and only while the pointer is on it. Light words carry a dark rim over bright ground.
TEST_F(WindowTest, TheButtonUnderThePointerIsLitUp) {
    if (!have_xvfb()) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps adds it)";
    auto shot = [&](const std::string& name, const std::string& steps) {
        const std::string script =
            write(name + ".rsc", "scene Window_Demo\nstep 5\n" + steps + "step 5\nscreenshot " +
                                     path(name) + ".png\nquit\n");
        const GameRun r = windowed({"--script", script});
        EXPECT_EQ(r.status, 0) << r.out;
        auto pic = frontend::read_png(path(name) + ".png");
        EXPECT_TRUE(pic) << r.out;
        return pic;
    };
    const auto away = shot("away", "");
    const auto over = shot("over", "point Canvas/Panel/Go\n");
    const auto left = shot("left", "point Canvas/Panel/Go\nstep 2\nclick Canvas/Panel/Go\n");
    ASSERT_TRUE(away && over && left);
    // The green button: 200 x 50 at 45 px above the panel's foot, the panel at 40 px from the
    // bottom-left. Sampled beside its label.
    const auto plain = mean(*away, 125, 640, 160, 655);
    const auto lit = mean(*over, 125, 640, 160, 655);
    for (int c = 0; c < 3; ++c) EXPECT_GT(lit[c], plain[c] + 15.0) << "channel " << c;
    // The panel around it stays as it was.
    const auto panel_plain = mean(*away, 45, 525, 110, 545);
    const auto panel_over = mean(*over, 45, 525, 110, 545);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(panel_over[c], panel_plain[c], 2.0);
    // A click leaves the pointer on the button: still lit.
    const auto after_click = mean(*left, 125, 640, 160, 655);
    EXPECT_GT(after_click[1], plain[1] + 15.0);
}

TEST_F(WindowTest, TheBenchmarkTimesTheFramesAndReportsTheShares) {
    if (!have_xvfb()) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps adds it)";
    const GameRun r = windowed({"--bench-frames", "20"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("bench: 20 frames at 1280x720, "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("bench: update "), std::string::npos) << r.out;
}

TEST_F(WindowTest, WithoutADisplayTheGameSaysSoAndRunsHeadless) {
    const std::string script =
        write("s.rsc", "scene Window_Demo\nstep 2\nexpect get @DemoDirector.Ticks == 0\n");
    const GameRun r = run(
        {kBinary, "--offline", "--data-dir", path("data"), "--content", kDemo, "--script", script},
        {"DISPLAY=", "WAYLAND_DISPLAY="});
    EXPECT_EQ(r.status, 0) << r.out;
    const std::string first = r.out.substr(0, r.out.find('\n'));
    EXPECT_NE(first.find("No display"), std::string::npos) << first;
    EXPECT_NE(first.find("--headless"), std::string::npos) << first;
    EXPECT_NE(r.out.find("platform: scene Window_Demo"), std::string::npos) << r.out;
}

TEST(Png, PicturesSurviveAWriteAndAReadAndFlipRows) {
    frontend::Picture p;
    p.width = 3;
    p.height = 2;
    for (int i = 0; i < 6; ++i)
        for (std::uint8_t c : {static_cast<std::uint8_t>(i * 40), std::uint8_t{7},
                               std::uint8_t{200}, std::uint8_t{255}})
            p.rgba.push_back(c);
    const std::string file = (fs::temp_directory_path() / "ridgeline-png-test.png").string();
    std::string error;
    ASSERT_TRUE(frontend::write_png(file, p, error)) << error;
    const auto back = frontend::read_png(file);
    fs::remove(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->rgba, p.rgba);
    frontend::flip_rows(p);
    EXPECT_EQ(p.channel(0, 0, 0), 3 * 40);  // the bottom row is now on top
    EXPECT_EQ(p.channel(2, 1, 0), 2 * 40);
}

TEST(Png, WhatCannotBeWrittenSaysWhy) {
    frontend::Picture empty;
    std::string error;
    EXPECT_FALSE(frontend::write_png("/tmp/never.png", empty, error));
    EXPECT_FALSE(error.empty());
    frontend::Picture one;
    one.width = one.height = 1;
    one.rgba = {1, 2, 3, 4};
    error.clear();
    EXPECT_FALSE(frontend::write_png("/no/such/folder/x.png", one, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(frontend::read_png("/no/such/folder/x.png").has_value());
}

}  // namespace
