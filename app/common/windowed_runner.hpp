#pragma once
// The game in a window: the start scene (or a console script) with the 3D view, the interface,
// input and sound. Without a display it says so and runs headless.
#include <iosfwd>

#include "app/common/app_options.hpp"

namespace app {

/// Runs the game in a window, writing every output line to out; returns the exit status (as
/// the headless run: a console status, or the game's own exit code when it quits).
int run_windowed(const AppOptions& options, std::ostream& out);

}  // namespace app
