#pragma once
// What a recording and its replay both read of the level: the result its dialogs show, the
// outcome, the game's process-wide state a level starts from, and the buttons by where they
// sit in the scene.
#include <optional>
#include <string>

#include "app/replay/replay_file.hpp"

namespace engine {
class Button;
}  // namespace engine

namespace app {

/// "won" while the success dialog (or the rate prompt after it) is up, "lost" while the failure
/// or time-up dialog is, else "".
std::string result_shown();
/// The outcome now: result, the clock's time left, the player's shots, the kills counted by the
/// objectives and those the bullet camera landed, the store.
ReplayOutcome measure_outcome(const std::string& result);

/// Follows a level's result frame by frame: the result, and the time left, shots and kills as
/// they were when its dialog came up (what the autopilot's table shows).
class ResultWatch {
  public:
    /// At the end of each frame (after the frame's GUI, before a scene load).
    void frame_end();
    /// The outcome: the last result shown with its numbers then (else "unfinished" and the
    /// numbers now), and the store now.
    ReplayOutcome outcome();

  private:
    std::string shown_;                  // the result dialog up at the last frame's end
    std::optional<ReplayOutcome> last_;  // the last result, as it came up
};

/// The game's process-wide state that a level reads (besides the level and the difficulty).
StoreEntries game_statics();
/// Sets it back; false for a name it does not know.
bool set_game_statics(const StoreEntries& statics);

/// Where a button sits: the child indexes from the scene's root down, and its name
/// ("3.0.1 Play"), as a replay's click command names it.
std::string button_path(const engine::Button& button);
/// The button at such a path; nullptr when there is none or its name differs.
engine::Button* find_button(const std::string& path);

}  // namespace app
