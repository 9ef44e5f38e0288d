#pragma once
// The game without a window: a console script, or the start scene until the game quits.
#include <iosfwd>

#include "app/common/app_options.hpp"

namespace app {

class GameSession;

/// Runs the game headless on a started session, writing every output line to out; returns the
/// exit status (a console status, or the game's own exit code when it quits).
int run_headless(GameSession& session, const AppOptions& options, std::ostream& out);

/// Starts a session and runs it headless (the `--headless` path of the executable).
int run_headless(const AppOptions& options, std::ostream& out);

}  // namespace app
