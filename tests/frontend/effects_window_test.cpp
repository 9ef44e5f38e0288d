// The effects drawn in the window: a blast set off in the demo scene lights up the sky where it
// is, and is gone again once it has burnt out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "frontend/screenshot.hpp"
#include "tests/support/game_process.hpp"

namespace {

namespace fs = std::filesystem;

/// Mean red and blue (0..255) of a rectangle of a picture, from the top-left.
std::array<double, 2> red_blue(const frontend::Picture& p, int x0, int y0, int x1, int y1) {
    double r = 0, b = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n) {
            r += p.channel(x, y, 0);
            b += p.channel(x, y, 2);
        }
    return {r / std::max(n, 1), b / std::max(n, 1)};
}

TEST(EffectsWindow, ABlastLightsUpWhereItIsAndBurnsOut) {
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps adds it)";
    const fs::path dir =
        fs::temp_directory_path() / ("ridgeline-effects-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // Frames of 0.1 s: the blast (6 s) is over within 60 of them.
    std::ofstream(dir / "blast.rsc") << "scene Window_Demo\nstep 10\n"
                                        "call Blast:ParticleBurst.play\nstep 70\nquit\n";
    std::vector<std::string> argv{"xvfb-run", "-a", "-s", "-screen 0 1280x720x24"};
    for (const auto& a : testing_support::window_leak_check_prefix()) argv.push_back(a);
    for (const std::string& a : std::vector<std::string>{
             RIDGELINE_BINARY_DIR "/app/ridgeline", "--offline", "--data-dir",
             (dir / "data").string(), "--content", RIDGELINE_SOURCE_DIR "/tests/frontend/content",
             "--dt", "0.1", "--script", (dir / "blast.rsc").string(), "--screenshot", "10",
             (dir / "before.png").string(), "--screenshot", "12", (dir / "blast.png").string(),
             "--screenshot", "75", (dir / "after.png").string()})
        argv.push_back(a);
    const auto r = testing_support::run_process(argv, "", {"SDL_AUDIODRIVER=dummy"}, true);
    ASSERT_EQ(r.status, 0) << r.out;
    const auto before = frontend::read_png((dir / "before.png").string());
    const auto blast = frontend::read_png((dir / "blast.png").string());
    const auto after = frontend::read_png((dir / "after.png").string());
    fs::remove_all(dir);
    ASSERT_TRUE(before && blast && after);
    // The blast stands 34 m ahead, 4 m above the camera: on screen about (640, 196).
    const auto sky = red_blue(*before, 600, 160, 680, 230);
    const auto fire = red_blue(*blast, 600, 160, 680, 230);
    EXPECT_GT(sky[1], sky[0]) << "blue sky there before";
    EXPECT_GT(fire[0], fire[1] + 40.0) << "a fireball: red well over blue";
    const auto later = red_blue(*after, 600, 160, 680, 230);
    EXPECT_NEAR(later[0], sky[0], 12.0) << "burnt out, the sky again";
    // Elsewhere the sky is as it was.
    const auto aside = red_blue(*blast, 100, 160, 180, 230);
    EXPECT_NEAR(aside[0], red_blue(*before, 100, 160, 180, 230)[0], 6.0);
}

}  // namespace
