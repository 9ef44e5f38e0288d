#pragma once
// A replay: one level as it was played, from the frame its scene was built to the frame that
// left it. It holds what the level started from (the build and content it was played with, the
// level, the difficulty, the seed of its random draws, the clocks, the store) and, frame by
// frame, the real time of the frame, what the game read as input in it (engine::Input's view),
// and the clicks and player commands given before or during it; then the outcome (result, time
// left, shots, kills and the store at the end) that playing it back must reach again.
//
// On disk it is text, one record a line, compressed with gzip (zlib); see replay_file.cpp.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace app {

using StoreEntries = std::vector<std::pair<std::string, std::variant<int, std::string>>>;

struct ReplayFrame {
    float dt = 0.0f;  // real seconds
    std::vector<std::string>
        before;  // commands given before the frame ("click 3.0.1 Play", "turn YAW PITCH", ...)
    std::string input;                // engine::Input::frame_text() in the frame
    std::vector<std::string> during;  // clicks the frame's input step gave (the window's pointer)
    std::optional<std::pair<int, int>> screen;  // the window's size, when it changed
};

struct ReplayOutcome {
    std::string result;  // "won", "lost" or "unfinished"
    float time_left = 0.0f;
    int shots = 0;
    int kills = 0;
    int bullet_cam = 0;  // kills landed by the bullet camera
    StoreEntries store;  // the store when the level was left
};

struct Replay {
    std::string version;  // the build that played it ("ridgeline 0.1.0 (commit abc1234)")
    std::string content;  // the content folder's digest
    int level = 0;
    std::string difficulty;
    std::uint32_t seed = 0;  // of the game's random draws for the level
    // The frame loop's clocks when the scene was built (Runtime::Clocks).
    double time = 0.0, real_time = 0.0, fixed_accumulator = 0.0;
    float time_scale = 1.0f;
    long frame = 0;
    std::pair<int, int> screen{1280, 720};
    StoreEntries store;    // the store when the scene was built
    StoreEntries statics;  // the game's process-wide state then, by name (level_state.hpp)
    std::vector<ReplayFrame> frames;
    bool left_scene = false;  // the last frame left the scene (else the game ended in it)
    ReplayOutcome outcome;
};

/// Writes r to path (gzip-compressed text); false with why set when it cannot.
bool write_replay(const std::string& path, const Replay& r, std::string& why);
/// Reads a replay written by write_replay; nullopt with why set for a file that cannot be read
/// or is not a replay.
std::optional<Replay> read_replay(const std::string& path, std::string& why);

}  // namespace app
