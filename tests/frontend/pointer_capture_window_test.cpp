// The pointer in the real window under a virtual display, driven by SDL events at pixels: the
// window captures it (SDL's relative mode) while level 0 is in play and gives it back as a cursor
// before Play, over the instruction's OK, the pause dialog and the settings screen; Left Alt lets
// it go and a click in the view takes it again.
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

TEST(PointerCaptureWindow, CapturedInPlayFreeBeforePlayOverTheInstructionThePauseAndTheSettings) {
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps adds it)";
    const fs::path dir =
        fs::temp_directory_path() / ("ridgeline-pointer-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string script = (dir / "pointer.rsc").string();
    std::ofstream(script) << R"(scene Game_Play
run 6
expect active UI/Play == true
expect pointer == free
click UI/Play
step 2
expect active UI/Instruction == true
expect pointer == free
click UI/Instruction/Ok
step 2
expect active UI/Instruction == false
expect pointer == captured
key Escape
step 2
expect active UI/Dialogs/Paused == true
expect pointer == free
click UI/Dialogs/Paused/Settings
expect active UI/Dialogs/Options == true
expect pointer == free
key Escape
step 2
expect active UI/Dialogs/Options == false
expect pointer == free
click UI/Dialogs/Paused/Resume
step 2
expect active UI/Dialogs/Paused == false
expect pointer == captured
key "Left Alt"
step 2
expect pointer == free
click 320 270
step 2
expect pointer == captured
quit
)";
    std::vector<std::string> argv{"xvfb-run", "-a", "-s", "-screen 0 640x360x24"};
    for (const auto& a : testing_support::window_leak_check_prefix()) argv.push_back(a);
    for (const auto& a :
         {testing_support::ridgeline_binary(), std::string("--offline"), std::string("--quality"),
          std::string("low"), std::string("--size"), std::string("640x360"),
          std::string("--data-dir"), (dir / "data").string(), std::string("--script"), script})
        argv.push_back(a);
    const auto r = testing_support::run_process(argv, "", {"SDL_AUDIODRIVER=dummy"}, true);
    EXPECT_EQ(r.status, 0) << r.out;
    fs::remove_all(dir);
}

}  // namespace
