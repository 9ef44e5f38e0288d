#pragma once
// Records every level played, headless or in the window, as a replay (replay_file.hpp) in the
// data folder's replays/ (the last 20 kept). Each level starts from its own seed of the game's
// random draws (level_seed), so that it can be played back alone. While it lives it hangs into
// the frame's input step (after the window's, if any), into scene loads and into button clicks.
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/replay/level_state.hpp"
#include "app/replay/replay_file.hpp"
#include "engine/core/runtime.hpp"

namespace app {

class Hands;

class LevelRecorder {
  public:
    /// Records into data_dir/replays; session_seed is the run's --seed (or the game's own).
    LevelRecorder(std::string data_dir, std::uint64_t session_seed, std::ostream& out);
    /// A level still being played is written as it stands, then the hooks are taken out.
    ~LevelRecorder();
    LevelRecorder(const LevelRecorder&) = delete;
    LevelRecorder& operator=(const LevelRecorder&) = delete;

    /// Hands that do what direct hands do and record it for the replay (the window's hands
    /// need none: what they send is recorded as the window's input).
    std::unique_ptr<Hands> recording(Hands& direct);
    /// A command given before the next frame (the recording hands give them).
    void before_frame(std::string command);

    /// The replays kept in a data folder, oldest first.
    static std::vector<std::string> replays_in(const std::string& data_dir);
    static constexpr int kKept = 20;

  private:
    void begin(std::string_view scene);
    void input_step();
    void finish(bool left_scene);
    void save();

    std::string dir_;
    std::uint64_t session_seed_;
    std::ostream& out_;
    std::string version_, content_;
    engine::FrameHooks previous_;
    std::map<int, int> attempts_;  // times each level has been started
    bool recording_ = false;
    bool in_input_ = false;
    Replay replay_;
    std::vector<std::string> before_, during_;
    ResultWatch result_;
    std::pair<int, int> screen_;
};

}  // namespace app
