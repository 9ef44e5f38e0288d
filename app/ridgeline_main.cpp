// The game executable. `--headless` runs without a window (the console); see README.md.
#include <iostream>

#include "app/autopilot/autopilot.hpp"
#include "app/common/app_options.hpp"
#include "app/common/headless_runner.hpp"
#include "app/common/windowed_runner.hpp"
#include "app/playtest/playtest.hpp"
#include "app/replay/replay_player.hpp"

int main(int argc, char** argv) {
    app::AppOptions options;
    if (auto status = app::parse_app_options(argc, argv, options)) return *status;
    // The autopilot without --headless plays in the window (see run_windowed).
    const bool replay = !options.replay_file.empty();
    const int status = options.playtest             ? app::run_playtest(options, std::cout)
                       : replay && options.headless ? app::run_replay(options, std::cout)
                       : options.autoplay && options.headless
                           ? app::run_autoplay(options, std::cout)
                       : options.headless ? app::run_headless(options, std::cout)
                                          : app::run_windowed(options, std::cout);
    std::cout.flush();
    return status;
}
