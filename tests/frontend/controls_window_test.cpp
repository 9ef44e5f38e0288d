// The controls in the real window under a virtual display, through SDL's own events: the
// settings screen changes the settings at once and they are there after a restart; a key bound
// on the screen fires the rifle when its SDL key event comes; level 0 is won with the keyboard
// alone on the screens, and with a virtual gamepad (SDL's virtual joystick, plugged in once the
// window is open) alone, which rumbles on the shots.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/game_process.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::has_line;

bool have_xvfb() {
    return std::system("command -v xvfb-run > /dev/null 2>&1") == 0;
}

class ControlsWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!have_xvfb())
            GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps adds it)";
        dir = fs::temp_directory_path() /
              ("ridgeline-controls-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream((dir / name).string()) << text;
        return (dir / name).string();
    }
    /// The game in a window of a 1920x1080 virtual display on the shipped content, with args.
    testing_support::ProcessRun game(std::vector<std::string> args) const {
        std::vector<std::string> argv{"xvfb-run", "-a", "-s", "-screen 0 1920x1080x24"};
        for (const auto& a : testing_support::window_leak_check_prefix()) argv.push_back(a);
        for (const auto& a : {testing_support::ridgeline_binary(), std::string("--offline"),
                              std::string("--data-dir"), (dir / "data").string()})
            argv.push_back(a);
        argv.insert(argv.end(), args.begin(), args.end());
        return testing_support::run_process(argv, "", {"SDL_AUDIODRIVER=dummy"}, true);
    }
    fs::path dir;
};

TEST_F(ControlsWindow, SettingsChangedOnTheScreenApplyAtOnceAndSurviveARestart) {
    // First run: the settings screen from the main menu, by clicks and a key at the window.
    const std::string first = write("first.rsc", R"(scene Main_Menu
step 2
click Canvas/Main/Settings
click Canvas/Settings/Box/More
click Canvas/Options/Box/Pages/Controls/LookSensitivity/More
click Canvas/Options/Box/Tabs/Keys
click Canvas/Options/Box/Pages/Keys/Fire/OtherKey
key F
expect store get-string ridgeline.keys.fire.alt == F
click Canvas/Options/Box/Tabs/Display
expect window size == 1280x720
click Canvas/Options/Box/Pages/Display/WindowSize/Less
click Canvas/Options/Box/Pages/Display/WindowSize/Less
step 2
expect window size == 800x600
click Canvas/Options/Box/Back
expect active Canvas/Options == false
quit
)");
    const auto one = game({"--script", first});
    ASSERT_EQ(one.status, 0) << one.out;

    // Second run: the window takes the size it was left at on its first frame, and the new key
    // fires the rifle in play.
    const std::string second = write("second.rsc", R"(step 2
expect window size == 800x600
expect store get-int ridgeline.controls.look_sensitivity == 110
scene Game_Play
run 12
click UI/Play
click UI/Instruction/Ok
expect get Player/Rifle:Gun.shots == 0
key F down
step 3
key F up
step 2
expect get Player/Rifle:Gun.shots == 1
quit
)");
    const auto two = game({"--script", second, "--dt", "0.1"});
    EXPECT_EQ(two.status, 0) << two.out;
}

TEST_F(ControlsWindow, LevelZeroIsWonWithTheKeyboardAloneOnTheScreens) {
    const auto run = game({"--autoplay", "--input", "keyboard", "--levels", "0-0", "--seed", "7",
                           "--dt", "0.1", "--size", "640x360"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(has_line(run.out, "autoplay: summary 1/1 won on Medium")) << run.out;
}

TEST_F(ControlsWindow, LevelZeroIsWonWithAVirtualGamepadAloneWhichRumblesOnTheShots) {
    const auto run = game({"--autoplay", "--input", "gamepad", "--levels", "0-0", "--seed", "7",
                           "--dt", "0.1", "--size", "640x360"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(has_line(run.out, "autoplay: summary 1/1 won on Medium")) << run.out;
    // SDL passes a rumble on unless the same one still runs: at least one, at most one a shot.
    int rumbles = -1;
    for (const std::string& line : testing_support::lines_of(run.out))
        if (std::sscanf(line.c_str(), "autoplay: gamepad rumbled %d times", &rumbles) == 1) break;
    EXPECT_GE(rumbles, 1) << run.out;
    EXPECT_LE(rumbles, 6) << run.out;
}

TEST_F(ControlsWindow, APadPluggedInWorksTheMenusAndUnpluggedLetsGo) {
    const std::string script = write("pad.rsc", R"(scene Main_Menu
step 2
pad attach
pad DpadDown
expect focus == Canvas/Main/Play
pad DpadDown
pad DpadDown
pad DpadDown
expect focus == Canvas/Main/Settings
pad A
step
expect active Canvas/Settings == true
expect focus == Canvas/Settings/Box/Easy
pad LeftY -1
step 2
expect focus == Canvas/Settings/Box/Medium
pad detach
step 60
expect focus == Canvas/Settings/Box/Medium
quit
)");
    const auto run = game({"--script", script});
    EXPECT_EQ(run.status, 0) << run.out;
}

}  // namespace
