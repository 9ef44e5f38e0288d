#pragma once
// Plays a replay back (`--replay FILE`): the level starts from what it started from when it was
// recorded (store, seed, clocks, the game's process-wide state), and each frame runs as long as
// it ran then, with the same input and the same clicks and commands. At the end the outcome is
// compared with the recorded one and both are printed as the autopilot's table line ("replay: "
// prefix). A replay made by another build or with other content is refused in one line.
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "app/common/app_options.hpp"
#include "app/replay/replay_file.hpp"

namespace app {

/// Reads options.replay_file and checks that this build and content can play it; nullopt with
/// the exit status (2, after one "error: ..." line) when not.
std::optional<int> load_replay(const AppOptions& options, std::ostream& out, Replay& replay);

/// Plays replay in a started session: step runs one frame of dt real seconds (false once the
/// game can go no further, e.g. its window was closed). Returns 0 when the outcome is the
/// recorded one, 1 when it is not.
int play_replay(const Replay& replay, std::ostream& out, const std::function<bool(float dt)>& step);

/// `--headless --replay FILE`.
int run_replay(const AppOptions& options, std::ostream& out);

}  // namespace app
