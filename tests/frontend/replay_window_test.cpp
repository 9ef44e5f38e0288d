// A level played in the window, through the window's own events and on real frame times, is
// recorded and plays back to the same outcome, headless and in the window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/game_process.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::lines_of;

const std::string kBinary = RIDGELINE_BINARY_DIR "/app/ridgeline";

bool have_xvfb() {
    return std::system("command -v xvfb-run > /dev/null 2>&1") == 0;
}

/// The game in a 1280x720 virtual display with args.
testing_support::ProcessRun windowed(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"xvfb-run", "-a", "-s", "-screen 0 1280x720x24"};
    for (const auto& a : testing_support::window_leak_check_prefix()) argv.push_back(a);
    argv.push_back(kBinary);
    argv.insert(argv.end(), args.begin(), args.end());
    return testing_support::run_process(argv, "", {"SDL_AUDIODRIVER=dummy"}, true);
}

/// The lines of out that start with prefix, the prefix taken off.
std::vector<std::string> lines_after(const std::string& out, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& l : lines_of(out))
        if (l.rfind(prefix, 0) == 0) found.push_back(l.substr(prefix.size()));
    return found;
}

TEST(ReplayWindow, AWindowSessionPlaysBackTheSameHeadlessAndInTheWindow) {
    if (!have_xvfb()) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps adds it)";
    const fs::path dir =
        fs::temp_directory_path() / ("ridgeline-replay-window-" + std::to_string(getpid()));
    fs::remove_all(dir);
    const std::string data = (dir / "data").string();
    // The autopilot plays level 0 with the window's events (pointer motion, clicks, keys).
    const auto played =
        windowed({"--autoplay", "--levels", "0-0", "--offline", "--seed", "3", "--data-dir", data});
    ASSERT_EQ(played.status, 0) << played.out;
    const auto table = lines_after(played.out, "autoplay: ");
    ASSERT_EQ(table.size(), 3u) << played.out;
    std::vector<std::string> replays;
    for (const auto& e : fs::directory_iterator(dir / "data" / "replays"))
        replays.push_back(e.path().string());
    ASSERT_EQ(replays.size(), 1u);

    const auto headless = testing_support::run_ridgeline(
        {"--headless", "--replay", replays[0], "--data-dir", (dir / "headless").string()});
    const auto shown = windowed({"--replay", replays[0], "--data-dir", (dir / "window").string()});
    for (const auto* r : {&headless, &shown}) {
        EXPECT_EQ(r->status, 0) << r->out;
        const auto said = lines_after(r->out, "replay: ");
        ASSERT_GE(said.size(), 3u) << r->out;
        EXPECT_EQ(said[1], table[1]) << r->out;
        EXPECT_EQ(said.back(), "the same outcome as recorded") << r->out;
    }
    fs::remove_all(dir);
}

}  // namespace
