// Level 0 in the real window under a virtual display, through SDL's own events, with the local
// ad platform up as at a normal start: the reticle shows while the player aims in play (not at
// Play, not in the scope, not behind a dialog) and a click fires where it is; the mission
// statement waits while the scope is up; a time-up over the scope comes up over the plain view
// with the statement back; and the result dialog's big banner goes when RESTART
// closes the dialog, so the level's intro starts again without it. On the level selection a
// click on a locked tile says what opens it and leaves the screen as it is, and the levels won
// are marked.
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
using testing_support::lines_of;

bool have_xvfb() {
    return std::system("command -v xvfb-run > /dev/null 2>&1") == 0;
}

/// The game at 640x360 on the shipped content, with a script; frames of 1/20 s.
testing_support::ProcessRun play(const fs::path& dir, const std::string& script,
                                 bool offline = false) {
    const std::string path = (dir / "play.rsc").string();
    std::ofstream(path) << script;
    std::vector<std::string> argv{"xvfb-run", "-a", "-s", "-screen 0 640x360x24"};
    for (const auto& a : testing_support::window_leak_check_prefix()) argv.push_back(a);
    for (const auto& a :
         {testing_support::ridgeline_binary(), std::string("--quality"), std::string("low"),
          std::string("--size"), std::string("640x360"), std::string("--dt"), std::string("0.05"),
          std::string("--data-dir"), (dir / "data").string(), std::string("--script"), path})
        argv.push_back(a);
    return testing_support::run_process(argv, "", {"SDL_AUDIODRIVER=dummy"}, true);
}

TEST(PlayViewWindow,
     TheReticleAimsInPlayTheScopeIsClearATimeUpLeavesItAndRestartDropsTheBigBanner) {
    if (!have_xvfb()) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps adds it)";
    const fs::path dir =
        fs::temp_directory_path() / ("ridgeline-play-view-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The start-up scene brings the ad platform up and requests the banners; the consent that
    // follows is not this test's.
    const auto run = play(dir, R"(scene Startup
run 6
scene Game_Play
run 8
expect active UI/Play == true
expect get PlayerCam:ThirdPersonCamera.crosshair_shown == false
click UI/Play
click UI/Instruction/Ok
step 2
expect get PlayerCam:ThirdPersonCamera.crosshair_shown == true
aim #Enemy
step
expect get PlayerCam:ThirdPersonCamera.GotEnemy == true
click 320 180
step 2
expect log Onhittt
expect get UI/MissionText:Text.enabled == true
key Z
step 10
expect get Scope:RX19_Gun_ZoomIn.IsZoomed == true
expect get PlayerCam:ThirdPersonCamera.ISSZooom == true
expect get UI/MissionText:Text.enabled == false
set UI:TimeController.timeToCompleteLevel 0.2
run 1
expect active UI/Dialogs/TimeUp == true
expect get Scope:RX19_Gun_ZoomIn.IsZoomed == false
expect active UI/ZoomImage == false
expect get PlayerCam:ThirdPersonCamera.ISSZooom == false
expect get PlayerCam:ThirdPersonCamera.crosshair_shown == false
expect get UI/MissionText:Text.enabled == true
click 616 24
click UI/Dialogs/TimeUp/Restart
run 2
quit
)");
    EXPECT_EQ(run.status, 0) << run.out;

    // The big banner: shown with the time-up dialog, hidden again by RESTART before the level
    // reloads, and not shown again through the intro.
    bool in_play = false, shown_with_dialog = false, restarted = false, big_shown = false;
    for (const std::string& line : lines_of(run.out)) {
        if (line == "log: HBB On GAme Play") in_play = true;
        if (!in_play) continue;
        if (line == "log: HB BR") restarted = true;
        if (line == "platform: ad show_banner local-big-banner-1") {
            big_shown = true;
            if (!restarted) shown_with_dialog = true;
        }
        if (line == "platform: ad hide_banner local-big-banner-1") big_shown = false;
        if (line == "log: HB BR") {
            EXPECT_FALSE(big_shown) << "hidden as the dialog closes";
        }
    }
    EXPECT_TRUE(shown_with_dialog) << run.out;
    EXPECT_TRUE(restarted) << run.out;
    EXPECT_FALSE(big_shown) << run.out;
    fs::remove_all(dir);
}

TEST(PlayViewWindow, ALockedTileSaysWhatOpensItAndTheLevelsWonAreMarked) {
    if (!have_xvfb()) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps adds it)";
    const fs::path dir =
        fs::temp_directory_path() / ("ridgeline-tiles-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const auto run = play(dir, R"(store set-int Unlocked 2
scene Main_Menu
step 2
click Canvas/Main/Play
click Canvas/Selection/Missions/M0
step
expect get Canvas/Selection/Heading:Text.text == "MISSION 1"
expect active Canvas/Selection/Levels0/L0/Won == true
expect active Canvas/Selection/Levels0/L1/Won == true
expect active Canvas/Selection/Levels0/L2/Won == false
expect active Canvas/Selection/Levels0/L3/Lock == true
click Canvas/Selection/Levels0/L3/Lock
expect active Canvas/Selection/Notice == true
expect get Canvas/Selection/Notice:Text.text == "Level 4 is locked: win level 3 to open it."
expect active Canvas/Selection/Levels0 == true
expect get GlobalScripts.CurrLevelIndex == 0
click Canvas/Selection/Levels0/L2
step 2
expect get GlobalScripts.CurrLevelIndex == 2
quit
)",
                          true);
    EXPECT_EQ(run.status, 0) << run.out;
    fs::remove_all(dir);
}

}  // namespace
