/*
 * Chains itself into the runtime's frame hooks and turns each play of the level scene into one
 * replay file. When the scene is being built, begin notes the seed, clocks, screen, store and
 * statics it starts from; then every input step packs the commands, input and clicks gathered
 * since the last into one frame. Unloading the scene, or destroying the recorder, ends the
 * recording, measures the outcome and saves it. Commands come in through RecordingHands, pointer
 * clicks through the button observer.
 */
#include "app/replay/level_recorder.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "app/autopilot/hands.hpp"
#include "app/autopilot/scene_index.hpp"
#include "app/common/level_seed.hpp"
#include "app/install/build_info.hpp"
#include "app/replay/content_digest.hpp"
#include "app/replay/level_state.hpp"
#include "engine/core/input.hpp"
#include "engine/store/store.hpp"
#include "engine/ui/ui.hpp"
#include "game/gameplay/Game_Mode.hpp"
#include "game/gameplay/GlobalScripts.hpp"
#include "game/gameplay/game_registry.hpp"
#include "game/objectives/game_random.hpp"
#include "kit/player_controller.hpp"

namespace app {
namespace {

namespace fs = std::filesystem;

std::string exact(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%a", v);
    return buf;
}

std::pair<int, int> screen_now() {
    const engine::Vec2 s = engine::ui_screen_size();
    return {static_cast<int>(std::lround(s.x)), static_cast<int>(std::lround(s.y))};
}

/// Direct hands whose every act is also a command of the replay.
class RecordingHands final : public Hands {
  public:
    RecordingHands(Hands& inner, LevelRecorder& recorder) : inner_(inner), recorder_(recorder) {}

    bool click(engine::Button& button) override {
        // The path is taken before the click, because the click may change the tree that the path
        // is worked out from. A click that the inner hands refuse is not recorded.
        const std::string path = button_path(button);
        if (!inner_.click(button)) return false;
        recorder_.before_frame("click " + path);
        return true;
    }
    void aim_at(engine::Vec3 p) override {
        recorder_.before_frame("aim_at " + exact(p.x) + " " + exact(p.y) + " " + exact(p.z));
        inner_.aim_at(p);
    }
    void turn_to(float yaw, float pitch) override {
        recorder_.before_frame("turn " + exact(yaw) + " " + exact(pitch));
        inner_.turn_to(yaw, pitch);
    }
    void fire() override {
        recorder_.before_frame("fire");
        inner_.fire();
    }
    void toggle_zoom() override {
        recorder_.before_frame("zoom");
        inner_.toggle_zoom();
    }
    void move(float x, float z) override {
        // The same movement again changes nothing: only changes are kept.
        const kit::PlayerController* pc = SceneIndex::player();
        // The comparison is exact, so the smallest change is still recorded. Without a player
        // there is nothing to compare with, and the movement is recorded and passed on.
        if (pc && pc->movement() == engine::Vec2(x, z)) return;
        recorder_.before_frame("move " + exact(x) + " " + exact(z));
        inner_.move(x, z);
    }
    void before_frame() override { inner_.before_frame(); }

  private:
    Hands& inner_;
    LevelRecorder& recorder_;
};

// Year first and every part of fixed width, with 7 ms written as 007, so that sorting the file
// names as text sorts them by time. UTC avoids the jumps of local time.
std::string utc_stamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    char out[48];
    std::snprintf(out, sizeof out, "%s-%03d", buf, static_cast<int>(ms));
    return out;
}

}  // namespace

LevelRecorder::LevelRecorder(std::string data_dir, std::uint64_t session_seed, std::ostream& out)
    : dir_(std::move(data_dir)), session_seed_(session_seed), out_(out) {
    version_ = version_line("ridgeline");
    content_ = content_digest(engine::runtime().content_dir()).value_or("unknown");
    engine::FrameHooks& h = engine::runtime().hooks();
    // The hooks found here are called from within the new ones and put back by the destructor.
    previous_ = h;
    h.input = [this] {
        // The flag is up only while the earlier input hook runs, which is how the click observer
        // tells the window's clicks from others. input_step comes after it, so that the frame
        // holds this step's input and clicks.
        in_input_ = true;
        if (previous_.input) previous_.input();
        in_input_ = false;
        input_step();
    };
    h.render = [this] {
        if (previous_.render) previous_.render();
        // What the frame left on screen decides the result so far (a dialog's button pressed
        // before the next frame may already have closed it).
        if (recording_) result_.frame_end();
    };
    h.scene_building = [this](std::string_view scene) {
        if (previous_.scene_building) previous_.scene_building(scene);
        begin(scene);
    };
    h.scene_unloading = [this] {
        // The outcome is measured before the earlier hook gets to act on the unloading.
        if (recording_) finish(true);
        if (previous_.scene_unloading) previous_.scene_unloading();
    };
    engine::Button::set_click_observer([this](engine::Button& b) {
        // The window's pointer clicks in the input step; the hands' clicks are their own
        // commands, and the game's own clicks follow from the rest.
        if (recording_ && in_input_) during_.push_back("click " + button_path(b));
    });
}

LevelRecorder::~LevelRecorder() {
    if (recording_) finish(false);
    // The observer and the hooks hold a pointer to this object, so they must be gone before it is.
    engine::Button::set_click_observer(nullptr);
    engine::FrameHooks& h = engine::runtime().hooks();
    h.input = previous_.input;
    h.render = previous_.render;
    h.scene_building = previous_.scene_building;
    h.scene_unloading = previous_.scene_unloading;
}

std::unique_ptr<Hands> LevelRecorder::recording(Hands& direct) {
    return std::make_unique<RecordingHands>(direct, *this);
}

void LevelRecorder::before_frame(std::string command) {
    // Commands given outside a level are dropped.
    if (recording_) before_.push_back(std::move(command));
}

void LevelRecorder::begin(std::string_view scene) {
    if (scene != scenes::Game_Play) return;
    // The level's own seed first: nothing of it has drawn yet.
    replay_ = Replay();
    replay_.version = version_;
    replay_.content = content_;
    replay_.level = GlobalScripts::CurrLevelIndex;
    replay_.difficulty = Game_Mode::CurrentMode;
    // The count is raised after use: the first start of a level passes 0, the next 1, so a
    // repeated level gets its own seed input. The counts last as long as the recorder.
    replay_.seed = level_seed(session_seed_, replay_.level, attempts_[replay_.level]++, kGameSalt);
    GameRandom::set_seed(replay_.seed);
    const engine::Runtime::Clocks c = engine::runtime().clocks();
    replay_.time = c.time;
    replay_.real_time = c.real_time;
    replay_.fixed_accumulator = c.fixed_accumulator;
    replay_.time_scale = c.time_scale;
    replay_.frame = c.frame;
    replay_.screen = screen_ = screen_now();
    replay_.store = engine::store().entries();
    replay_.statics = game_statics();
    // Whatever was gathered before the level belongs to no frame of it.
    before_.clear();
    during_.clear();
    result_ = ResultWatch();
    recording_ = true;
}

void LevelRecorder::input_step() {
    if (!recording_) {
        during_.clear();
        return;
    }
    ReplayFrame f;
    f.dt = engine::runtime().unscaled_delta_time();
    f.before = std::move(before_);
    f.input = engine::Input::frame_text();
    f.during = std::move(during_);
    // The screen size is written only into frames where it changed; the first size stands in the
    // replay's start.
    if (const auto s = screen_now(); s != screen_) f.screen = screen_ = s;
    replay_.frames.push_back(std::move(f));
    // A moved-from vector has an unspecified content, so both are emptied before they gather for
    // the next frame.
    before_.clear();
    during_.clear();
}

void LevelRecorder::finish(bool left_scene) {
    recording_ = false;
    replay_.left_scene = left_scene;
    replay_.outcome = result_.outcome();
    save();
}

void LevelRecorder::save() {
    const fs::path folder = fs::path(dir_) / "replays";
    std::error_code ec;
    fs::create_directories(folder, ec);
    char level[16];
    std::snprintf(level, sizeof level, "%02d", replay_.level);
    std::string name = utc_stamp() + "-level" + level + "-" + replay_.difficulty;
    fs::path path = folder / (name + ".replay.gz");
    // Two replays of the same millisecond, level and difficulty would share a name; the later one
    // gets "-2", then "-3" and so on.
    for (int n = 2; fs::exists(path, ec); ++n)
        path = folder / (name + "-" + std::to_string(n) + ".replay.gz");
    std::string why;
    if (!write_replay(path.string(), replay_, why)) {
        out_ << "replay: not saved: " << why << "\n" << std::flush;
        return;
    }
    out_ << "replay: saved " << path.string() << "\n" << std::flush;
    const std::vector<std::string> kept = replays_in(dir_);
    // With 23 files, i runs over 0, 1 and 2, and the three oldest go. Adding to i, rather than
    // subtracting from the size, avoids unsigned wrap-around with fewer than 20 files. A failed
    // save returns earlier, so it costs no old replay.
    for (size_t i = 0; i + kKept < kept.size(); ++i) fs::remove(kept[i], ec);
}

std::vector<std::string> LevelRecorder::replays_in(const std::string& data_dir) {
    std::vector<std::string> files;
    std::error_code ec;
    // With the error code, a folder that does not exist yet gives an empty list instead of an
    // exception.
    for (const auto& e : fs::directory_iterator(fs::path(data_dir) / "replays", ec)) {
        const std::string name = e.path().filename().string();
        // The suffix is 10 characters long, so a file named by the suffix alone does not count.
        if (name.size() > 10 && name.ends_with(".replay.gz")) files.push_back(e.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace app
