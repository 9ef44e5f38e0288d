// What tells a player what to do, in the real window under a virtual display, by SDL's own
// events (clicks on the drawn controls, W held to walk): the step line and the marker through
// the last level (the leaders, the hostage carried over the shoulder, the helicopter that stays
// with her in it), the reason on the failure dialog, and the difficulty marked in the settings
// (and back on Medium in the next run: it is not kept).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frontend/screenshot.hpp"
#include "tests/support/game_process.hpp"

namespace {

namespace fs = std::filesystem;

bool have_xvfb() {
    return std::system("command -v xvfb-run > /dev/null 2>&1") == 0;
}

/// Pixels of a rectangle (from the top-left) close to the marker's amber (the step line's
/// yellow has more blue).
int amber_pixels(const frontend::Picture& p, int x0, int y0, int w, int h) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (p.channel(x, y, 0) > 220 && std::abs(p.channel(x, y, 1) - 205) < 30 &&
                p.channel(x, y, 2) < 100)
                ++n;
    return n;
}

class GuidanceWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!have_xvfb())
            GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps adds it)";
        dir = fs::temp_directory_path() /
              ("ridgeline-guidance-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    /// Runs script in a 640x360 window at the low preset, 0.1 s a frame, on the shipped content;
    /// "DIR/" in it is the test's own folder.
    testing_support::ProcessRun game(std::string script) const {
        for (size_t at; (at = script.find("DIR/")) != std::string::npos;)
            script.replace(at, 4, (dir / "").string());
        std::ofstream(path("run.rsc")) << script;
        std::vector<std::string> argv{"xvfb-run", "-a", "-s", "-screen 0 1280x720x24"};
        for (const auto& a : testing_support::window_leak_check_prefix()) argv.push_back(a);
        for (const auto& a :
             {testing_support::ridgeline_binary(), std::string("--offline"),
              std::string("--quality"), std::string("low"), std::string("--size"),
              std::string("640x360"), std::string("--dt"), std::string("0.1"),
              std::string("--data-dir"), path("data"), std::string("--script"), path("run.rsc")})
            argv.push_back(a);
        return testing_support::run_process(argv, "", {"SDL_AUDIODRIVER=dummy"}, true);
    }
    frontend::Picture picture(const std::string& name) {
        auto p = frontend::read_png(path(name));
        if (!p) {
            ADD_FAILURE() << "no screenshot " << name;
            return {};
        }
        return *p;
    }
    fs::path dir;
};

TEST_F(GuidanceWindow, TheLastLevelSaysEachStepAndMarksTheHostageThenTheHelicopter) {
    const auto run = game(R"(store set-int Instruction 1
set GlobalScripts.CurrLevelIndex 14
scene Game_Play
skip 140
click UI/Play
step 2
expect get UI/Mobile/HUD/Step/Line:Text.text == Take down the gang's two leaders  0/2
hit Groups/G14/Leader1 100000
hit Groups/G14/Leader2 100000
step 3
expect get UI/Mobile/HUD/Step/Line:Text.text == Leaders down
skip 80
expect get UI/Mobile/HUD/Step/Line:Text.text == Free the hostage on the cabin's porch
screenshot DIR/hostage.png
aim Groups/G14/Hostage
key W down
skip 450
key W up
expect get @KTOne_ObjectiveHandler.Progress == 2
skip 80
expect get UI/Mobile/HUD/Step/Line:Text.text == Get her to the helicopter on its pad
expect active Player/CarriedPerson == true
screenshot DIR/behind.png
aim Groups/G14/Helicopter
key W down
skip 60
screenshot DIR/helicopter.png
skip 840
key W up
expect get @KTOne_ObjectiveHandler.LevelCompleted == true
expect active Groups/G14/Helicopter == true
expect active Groups/G14/Helicopter/Passenger == true
expect active Player/CarriedPerson == false
quit
)");
    ASSERT_EQ(run.status, 0) << run.out;
    // The hostage ahead, marked over the cabin's porch in the middle of the view; then the
    // helicopter behind, marked at the bottom edge; then ahead, marked in the view.
    const auto hostage = picture("hostage.png"), behind = picture("behind.png"),
               helicopter = picture("helicopter.png");
    EXPECT_GT(amber_pixels(hostage, 220, 150, 200, 100), 20);
    EXPECT_GT(amber_pixels(behind, 220, 300, 200, 60), 20);
    EXPECT_EQ(amber_pixels(behind, 220, 120, 200, 160), 0);
    EXPECT_GT(amber_pixels(helicopter, 220, 120, 200, 160), 20);
}

TEST_F(GuidanceWindow, TheFailureDialogSaysWhy) {
    const auto run = game(R"(store set-int Instruction 1
scene Game_Play
skip 140
click UI/Play
step 2
hit Player 100000
run 3.5
expect active UI/Dialogs/Failed == true
expect get UI/Dialogs/Failed/Box/Reason:Text.text == You were killed.
screenshot DIR/failed.png
quit
)");
    ASSERT_EQ(run.status, 0) << run.out;
    // The reason's line in the dialog's box, between the title and the buttons, is written.
    const auto failed = picture("failed.png");
    int light = 0;
    for (int y = 168; y < 194; ++y)
        for (int x = 240; x < 400; ++x)
            if (failed.channel(x, y, 0) > 200 && failed.channel(x, y, 1) > 170) ++light;
    EXPECT_GT(light, 15) << "the box is dark red where nothing is written";
}

TEST_F(GuidanceWindow, TheChosenDifficultyIsMarkedAndTheNextRunIsBackOnMedium) {
    // The settings box is 560 px of a 720 px window high, centred: EASY's panel sits 116 px
    // below its top, its left end clear of the words.
    auto panel_is_gold = [](const frontend::Picture& p, int y) {
        const int r = p.channel(265, y, 0), g = p.channel(265, y, 1), b = p.channel(265, y, 2);
        return r > 150 && r > g && g > b + 40;
    };
    const auto first = game(R"(scene Main_Menu
step 2
click Canvas/Main/Settings
step
expect get Canvas/Settings/Box/Medium:Text.text == » MEDIUM «
click Canvas/Settings/Box/Easy
step
expect get Game_Mode.CurrentMode == Easy
expect get Canvas/Settings/Box/Easy:Text.text == » EASY «
expect get Canvas/Settings/Box/Medium:Text.text == MEDIUM
screenshot DIR/easy.png
quit
)");
    ASSERT_EQ(first.status, 0) << first.out;
    const auto easy = picture("easy.png");
    EXPECT_TRUE(panel_is_gold(easy, 98));
    EXPECT_FALSE(panel_is_gold(easy, 131)) << "MEDIUM is no longer marked";

    const auto second = game(R"(scene Main_Menu
step 2
click Canvas/Main/Settings
step
expect get Game_Mode.CurrentMode == Medium
expect get Canvas/Settings/Box/Medium:Text.text == » MEDIUM «
expect get Canvas/Settings/Box/Easy:Text.text == EASY
quit
)");
    EXPECT_EQ(second.status, 0) << second.out;
}

}  // namespace
