#pragma once
// The autopilot: a player that passes the start-up, consent and menu screens through their
// on-screen buttons, plays the chosen levels with the player's inputs only (aim, fire, zoom,
// movement), and prints one table line per level ("autoplay: " prefix) and a summary. Its
// hands (hands.hpp) act directly, headless, or through the window's events.
// With RIDGELINE_AUTOPLAY_TRACE set it also writes the objective state once a second to stderr.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/common/app_options.hpp"

namespace app {

/// The outcome of one level.
struct AutoplayResult {
    int level = 0;
    // "won", "lost" (failure or time-up dialog), "timeout" (frame budget spent), "locked" (its
    // button stayed locked), "absent" (the menu offers no such level)
    std::string result;
    float time_left = 0.0f;  // seconds on the level's clock at the end
    int shots = 0;
    int kills = 0;
    int bullet_cam = 0;  // kills landed by the bullet camera
    // Why a lost level was lost: "time up", "killed" (the player) or "escaped" (a target).
    std::string cause;
};

/// The table lines for results ("autoplay: " prefix, header first, summary last).
std::vector<std::string> autoplay_table(const std::vector<AutoplayResult>& results,
                                        const std::string& difficulty);

/// Starts a session and runs the autopilot headless, with direct hands (`--headless
/// --autoplay`); returns 0 when every chosen level was won, 1 when one was not, 2 after a bad
/// option or content.
int run_autoplay(const AppOptions& options, std::ostream& out);

/// Writes results as CSV (level,result,cause,time_left,shots,kills, a header first); false when
/// the file cannot be written.
bool write_results_csv(const std::string& path, const std::vector<AutoplayResult>& results);

class Hands;
/// Runs the autopilot in a started session: step runs one frame (false once the game quit),
/// hands act on the game. Returns as above.
int run_autoplay(const AppOptions& options, std::ostream& out, const std::function<bool()>& step,
                 Hands& hands);

}  // namespace app
