/*
 * Plays a recorded level again on the same build and content, then checks that it ends the same
 * way. A replay is loaded and vetted first; its starting state is then put in place before the
 * scene is loaded, because the level reads that state. The frame loop and the input hook share one
 * frame index: the loop gives the commands that came before a frame and steps it, and the hook,
 * run inside that step, supplies the frame's input, size and clicks. The outcome is taken when the
 * scene unloads or, failing that, after the last frame.
 */
#include "app/replay/replay_player.hpp"

#include <cstdlib>
#include <ostream>
#include <sstream>
#include <vector>

#include "app/autopilot/autopilot.hpp"
#include "app/autopilot/hands.hpp"
#include "app/common/game_session.hpp"
#include "app/install/build_info.hpp"
#include "app/replay/content_digest.hpp"
#include "app/replay/level_state.hpp"
#include "engine/console/console.hpp"
#include "engine/core/input.hpp"
#include "engine/core/runtime.hpp"
#include "engine/platform/platform.hpp"
#include "engine/store/store.hpp"
#include "engine/ui/ui.hpp"
#include "game/gameplay/Game_Mode.hpp"
#include "game/gameplay/GlobalScripts.hpp"
#include "game/gameplay/game_registry.hpp"
#include "game/objectives/game_random.hpp"

namespace app {
namespace {

std::string short_digest(const std::string& d) {
    return d.substr(0, 12);
}

/// The autopilot's table line for an outcome, without its prefix.
std::string table_line(int level, const ReplayOutcome& o) {
    AutoplayResult r;
    r.level = level;
    r.result = o.result;
    r.time_left = o.time_left;
    r.shots = o.shots;
    r.kills = o.kills;
    r.bullet_cam = o.bullet_cam;
    // Index 1 skips the table's first line and takes the row of the single result. The cut at the
    // first space drops the prefix; with no space in the line, npos + 1 wraps to 0 and the whole
    // line is kept.
    const std::string line = autoplay_table({r}, "")[1];
    return line.substr(line.find(' ') + 1);
}

std::string value_text(const std::variant<int, std::string>& v) {
    // Quotes mark the type in the message: the number 5 prints as 5, the text 5 as "5".
    if (const int* i = std::get_if<int>(&v)) return std::to_string(*i);
    return "\"" + std::get<std::string>(v) + "\"";
}

/// What differs between the recorded outcome and the replayed one, in words ("" when nothing).
std::string differences(const ReplayOutcome& want, const ReplayOutcome& got) {
    std::vector<std::string> d;
    if (want.result != got.result)
        d.push_back("result " + want.result + " recorded, " + got.result + " replayed");
    // Compared exactly, without a tolerance: the file keeps times as hexadecimal floats, so a
    // recorded value loses nothing on its way through the disk.
    if (want.time_left != got.time_left)
        d.push_back("time left " + std::to_string(want.time_left) + " recorded, " +
                    std::to_string(got.time_left) + " replayed");
    if (want.shots != got.shots)
        d.push_back("shots " + std::to_string(want.shots) + " recorded, " +
                    std::to_string(got.shots) + " replayed");
    if (want.bullet_cam != got.bullet_cam)
        d.push_back("bullet camera kills " + std::to_string(want.bullet_cam) + " recorded, " +
                    std::to_string(got.bullet_cam) + " replayed");
    if (want.kills != got.kills)
        d.push_back("kills " + std::to_string(want.kills) + " recorded, " +
                    std::to_string(got.kills) + " replayed");
    // Entries are matched by key, so the order of the two stores does not matter. The variants
    // compare by type as well as value: a number 1 and a text "1" count as different.
    for (const auto& [key, value] : want.store) {
        auto it = std::find_if(got.store.begin(), got.store.end(),
                               [&](const auto& e) { return e.first == key; });
        if (it == got.store.end())
            d.push_back("store \"" + key + "\" " + value_text(value) +
                        " recorded, missing replayed");
        else if (it->second != value)
            d.push_back("store \"" + key + "\" " + value_text(value) + " recorded, " +
                        value_text(it->second) + " replayed");
    }
    // The pass above walks only the recorded keys, so a key that exists only after the replay has
    // to be looked for from this side.
    for (const auto& [key, value] : got.store)
        if (std::none_of(want.store.begin(), want.store.end(),
                         [&](const auto& e) { return e.first == key; }))
            d.push_back("store \"" + key + "\" missing recorded, " + value_text(value) +
                        " replayed");
    std::string out;
    for (const std::string& s : d) out += (out.empty() ? "" : "; ") + s;
    return out;
}

/// Carries out one of the commands a recording's hands gave; false when it cannot be.
bool give(Hands& hands, const std::string& command) {
    std::istringstream in(command);
    std::string verb;
    in >> verb;
    // Takes the next word and accepts it only if strtof consumes it whole: "1.5" passes, "1.5x"
    // and a missing word fail.
    auto number = [&](float& v) {
        std::string w;
        if (!(in >> w)) return false;
        char* end = nullptr;
        v = std::strtof(w.c_str(), &end);
        return *end == '\0';
    };
    if (verb == "click") {
        std::string rest;
        // The rest of the line is the path, spaces included, since a button's name follows its
        // indexes after a space, as in "3.0.1 Play".
        std::getline(in >> std::ws, rest);
        engine::Button* b = find_button(rest);
        return b && hands.click(*b);
    }
    // The && chains read the numbers in order, so "turn 90 -5" gives x = 90 and y = -5. A known
    // verb with a bad or missing number matches no later branch and ends in the final else, with
    // nothing carried out.
    float x = 0, y = 0, z = 0;
    if (verb == "aim_at" && number(x) && number(y) && number(z))
        hands.aim_at({x, y, z});
    else if (verb == "turn" && number(x) && number(y))
        hands.turn_to(x, y);
    else if (verb == "move" && number(x) && number(z))
        hands.move(x, z);
    else if (verb == "fire")
        hands.fire();
    else if (verb == "zoom")
        hands.toggle_zoom();
    else
        return false;
    return true;
}

}  // namespace

// An empty return means success. The caller's replay is assigned only after both checks pass, so a
// refused file leaves it untouched.
std::optional<int> load_replay(const AppOptions& o, std::ostream& out, Replay& replay) {
    std::string why;
    auto r = read_replay(o.replay_file, why);
    if (!r) {
        out << "error: cannot play the replay: " << why << "\n" << std::flush;
        return engine::kConsoleBadInput;
    }
    const std::string ours = version_line("ridgeline");
    if (r->version != ours) {
        out << "error: " << o.replay_file << " was recorded by " << r->version << "; this is "
            << ours << ", and a replay plays back only on the build that recorded it\n"
            << std::flush;
        return engine::kConsoleBadInput;
    }
    // A folder that yields no digest is compared as the word "unreadable", which does not match a
    // real recorded digest.
    const std::string content = content_digest(o.content_dir).value_or("unreadable");
    if (r->content != content) {
        out << "error: " << o.replay_file << " was recorded with other content (digest "
            << short_digest(r->content) << ", this content folder's is " << short_digest(content)
            << "), and a replay plays back only on the content it was recorded with\n"
            << std::flush;
        return engine::kConsoleBadInput;
    }
    replay = std::move(*r);
    return std::nullopt;
}

int play_replay(const Replay& r, std::ostream& out, const std::function<bool(float dt)>& step) {
    // What the level started from: its store (in memory: the player's own stays as it is),
    // the game's process-wide state, the seed and the clocks.
    engine::set_store(engine::make_memory_store());
    for (const auto& [key, value] : r.store) {
        if (const int* i = std::get_if<int>(&value))
            engine::store().set_int(key, *i);
        else
            engine::store().set_string(key, std::get<std::string>(value));
    }
    GlobalScripts::CurrLevelIndex = r.level;
    Game_Mode::CurrentMode = r.difficulty;
    if (!set_game_statics(r.statics)) {
        out << "error: the replay names game state this build does not have\n" << std::flush;
        return engine::kConsoleBadInput;
    }
    engine::Input::reset();
    engine::set_ui_screen_size(
        {static_cast<float>(r.screen.first), static_cast<float>(r.screen.second)});
    // Seed and clocks are set before the scene loads, so that whatever is drawn or timed during
    // the load already starts from the recorded values.
    GameRandom::set_seed(r.seed);
    engine::runtime().set_clocks({r.time, r.real_time, r.fixed_accumulator, r.time_scale, r.frame});

    auto hands = direct_hands();
    std::vector<std::string> notes;
    auto note = [&](size_t frame, const std::string& what) {
        // Keeps the first five notes only, as one early divergence can make many later commands
        // fail. Frames are counted from 1 here, so index 0 reads "frame 1".
        if (notes.size() < 5) notes.push_back("frame " + std::to_string(frame + 1) + ": " + what);
    };
    size_t at = 0;  // the frame being played
    ResultWatch result;
    std::optional<ReplayOutcome> outcome;
    engine::FrameHooks& h = engine::runtime().hooks();
    // A copy, not a reference: the hooks below call the earlier ones through it, and it is what
    // gets restored at the end.
    const engine::FrameHooks previous = h;
    h.input = [&] {
        if (previous.input) previous.input();  // the window's own events (it takes no devices)
        if (at >= r.frames.size()) return;
        const ReplayFrame& f = r.frames[at];
        // Set after the previous hook has run, so the recorded input has the last word in the
        // frame.
        if (!engine::Input::set_frame_text(f.input)) note(at, "unreadable input");
        if (f.screen)
            engine::set_ui_screen_size(
                {static_cast<float>(f.screen->first), static_cast<float>(f.screen->second)});
        for (const std::string& c : f.during)
            if (!give(*hands, c)) note(at, "cannot give '" + c + "'");
    };
    h.render = [&] {
        if (previous.render) previous.render();
        result.frame_end();
    };

    out << "replay: level " << r.level << " on " << r.difficulty << ", " << r.frames.size()
        << " frames, seed " << r.seed << "\n"
        << std::flush;
    engine::runtime().load_scene_now(scenes::Game_Play);
    // From here on, the level's scene going ends the level.
    h.scene_unloading = [&] {
        // Only the first unloading counts; a later one must not overwrite the level's outcome.
        if (!outcome) outcome = result.outcome();
        if (previous.scene_unloading) previous.scene_unloading();
    };
    bool stopped = false;
    for (; at < r.frames.size(); ++at) {
        if (outcome) {
            // With 100 frames and the scene unloaded during the tenth, at is 10 here and the note
            // says 90 frames early. Leaving in the last frame ends the loop without a note.
            note(at,
                 "the level was left " + std::to_string(r.frames.size() - at) + " frames early");
            break;
        }
        for (const std::string& c : r.frames[at].before)
            if (!give(*hands, c)) note(at, "cannot give '" + c + "'");
        if (!step(r.frames[at].dt)) {
            stopped = true;
            break;
        }
    }
    // Must be read before the next line fills outcome in, since an empty outcome is what tells
    // that the scene was still up.
    const bool left = outcome.has_value();
    if (!outcome) outcome = result.outcome();
    // The three lambdas refer to locals of this function, so they must be out of the runtime's
    // hooks before it returns.
    h.input = previous.input;
    h.render = previous.render;
    h.scene_unloading = previous.scene_unloading;

    out << "replay: " << table_line(r.level, *outcome) << "\n";
    if (stopped) {
        out << "replay: stopped after " << at << " of " << r.frames.size() << " frames\n"
            << std::flush;
        return 1;
    }
    std::string diff = differences(r.outcome, *outcome);
    if (left != r.left_scene)
        diff += std::string(diff.empty() ? "" : "; ") +
                (r.left_scene ? "the level was not left" : "the level was left");
    // Notes are information only: a replay with notes still returns 0 when the outcome matches.
    for (const std::string& n : notes) out << "replay: " << n << "\n";
    if (diff.empty()) {
        out << "replay: the same outcome as recorded\n" << std::flush;
        return 0;
    }
    out << "replay: a different outcome: recorded " << table_line(r.level, r.outcome) << "; "
        << diff << "\n"
        << std::flush;
    return 1;
}

int run_replay(const AppOptions& o, std::ostream& out) {
    Replay replay;
    // Loaded before the session starts, so an unusable file is refused without starting the game.
    if (auto status = load_replay(o, out, replay)) return *status;
    GameSession session(out);
    if (auto status = session.start(o)) return *status;
    return play_replay(replay, out, [](float dt) {
        engine::runtime().step(dt);
        return !engine::Platform::quit_requested();
    });
}

}  // namespace app
