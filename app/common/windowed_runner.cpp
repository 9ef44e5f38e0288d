#include "app/common/windowed_runner.hpp"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <iostream>
#include <optional>
#include <thread>

#include "app/autopilot/autopilot.hpp"
#include "app/autopilot/hands.hpp"
#include "app/common/game_session.hpp"
#include "app/common/headless_runner.hpp"
#include "app/common/window_commands.hpp"
#include "app/replay/level_recorder.hpp"
#include "app/replay/replay_player.hpp"
#include "engine/console/console.hpp"
#include "engine/core/runtime.hpp"
#include "engine/platform/display.hpp"
#include "engine/platform/platform.hpp"
#include "engine/render/quality.hpp"
#include "frontend/frame_stats.hpp"
#include "frontend/game_window.hpp"
#include "game/objectives/game_random.hpp"

namespace app {
namespace {

using Clock = std::chrono::steady_clock;

/// Hangs the window into the frame's input and render steps for its lifetime (keeping any
/// hook that was there), and times each frame.
class WindowHooks {
  public:
    WindowHooks(frontend::GameWindow& window, int draw_every)
        : window_(window), draw_every_(std::max(1, draw_every)) {
        auto& h = engine::runtime().hooks();
        previous_input_ = h.input;
        previous_render_ = h.render;
        h.input = [this] {
            if (previous_input_) previous_input_();
            window_.poll();
        };
        h.render = [this] {
            if (previous_render_) previous_render_();
            if (engine::Console::skipping_frames() || ++frames_ % draw_every_ != 0)
                window_.skip_draw();
            else
                window_.draw();
        };
    }
    ~WindowHooks() {
        auto& h = engine::runtime().hooks();
        h.input = previous_input_;
        h.render = previous_render_;
    }

  private:
    frontend::GameWindow& window_;
    int draw_every_;
    long frames_ = 0;
    std::function<void()> previous_input_, previous_render_;
};

double cpu_seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

/// Runs one frame of real_dt seconds and adds its times to stats.
void timed_step(frontend::GameWindow& window, float real_dt, frontend::FrameStats& stats) {
    const double process = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID);
    const double own = cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
    const auto start = Clock::now();
    engine::runtime().step(real_dt);
    const double total = std::chrono::duration<double>(Clock::now() - start).count();
    stats.add_cpu(cpu_seconds(CLOCK_PROCESS_CPUTIME_ID) - process,
                  cpu_seconds(CLOCK_THREAD_CPUTIME_ID) - own);
    const auto t = window.last_draw_times();
    stats.add(total, std::max(0.0, total - t.render - t.ui - t.present), t.render, t.ui);
    const frontend::Renderer& r = window.renderer();
    stats.add_passes(r.pass_times(), r.last_draw_count(), r.last_triangle_count());
    stats.add_pass_triangles(r.last_pass_triangles());
}

bool should_stop(const frontend::GameWindow& window) {
    return window.closed() || engine::Platform::quit_requested();
}

/// The real time each window frame runs: the fixed --dt (and for benchmarks), so a run does
/// not depend on how fast frames are drawn, else the wall clock since the last frame. Paced,
/// fixed frames wait for the wall clock when they are ahead of it.
class FrameClock {
  public:
    explicit FrameClock(const AppOptions& o)
        : fixed_(o.fixed_dt || o.bench_frames > 0),
          paced_(o.paced && o.bench_frames == 0),
          dt_(o.dt) {}
    float next() {
        if (fixed_ && paced_) {
            // Due one frame after the last; a frame that is late is never made up for.
            due_ = std::max(due_ + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<float>(dt_)),
                            Clock::now() - std::chrono::duration_cast<Clock::duration>(
                                               std::chrono::duration<float>(dt_)));
            std::this_thread::sleep_until(due_);
        }
        const auto now = Clock::now();
        // Never a huge leap after a stall (a dragged window, a breakpoint).
        const float wall =
            std::clamp(std::chrono::duration<float>(now - last_).count(), 0.001f, 0.1f);
        last_ = now;
        return fixed_ ? dt_ : wall;
    }

  private:
    bool fixed_, paced_;
    float dt_;
    Clock::time_point last_ = Clock::now();
    Clock::time_point due_ = Clock::now();  // when the next paced frame may start
};

}  // namespace

int run_windowed(const AppOptions& o, std::ostream& out) {
    // A replay that this build cannot play is refused before any window opens.
    Replay replay;
    if (!o.replay_file.empty())
        if (auto status = load_replay(o, out, replay)) return *status;
    frontend::WindowSettings settings;
    settings.width = o.window_width;
    settings.height = o.window_height;
    settings.fullscreen = o.fullscreen;
    settings.screenshots = o.screenshots;
    settings.describe_every = o.describe_every;
    // A benchmark counts frames as fast as they come, each part finished before the next; a
    // fixed frame time runs them as fast as they come too.
    settings.keep_vsync = o.bench_frames > 0 || o.fixed_dt;
    settings.vsync = !settings.keep_vsync;
    settings.finish_each_part = o.bench_frames > 0;
    std::string why;
    auto window = frontend::GameWindow::open(settings, why);
    if (!window) {
        // Without a display the game still shows itself working: a script runs headless, and
        // a plain start plays level 0 by itself.
        if (!o.replay_file.empty()) {
            out << "No display for the game's window (" << why
                << "); the replay plays headless instead.\n"
                << std::flush;
            return run_replay(o, out);
        }
        if (o.autoplay && !o.input.empty() && o.input != "direct") {
            out << "error: --input " << o.input << " needs the game's window, and there is none ("
                << why << ")\n"
                << std::flush;
            return engine::kConsoleBadInput;
        }
        if (o.autoplay) {
            out << "No display for the game's window (" << why
                << "); the autopilot plays headless instead.\n"
                << std::flush;
            return run_autoplay(o, out);
        }
        if (!o.script.empty()) {
            out << "No display for the game's window (" << why
                << "); running the script headless instead (--headless asks for that directly).\n"
                << std::flush;
            return run_headless(o, out);
        }
        out << "No display for the game's window (" << why
            << "); playing level 0 headless by itself instead (--headless runs the game without "
               "a window).\n"
            << std::flush;
        AppOptions autoplay = o;
        autoplay.autoplay = true;
        autoplay.autoplay_first = 0;
        autoplay.autoplay_last = 0;
        return run_autoplay(autoplay, out);
    }

    if (o.bench_frames > 0) window->renderer().enable_pass_timing(true);
    GameSession session(out);
    if (auto status = session.start(o)) return *status;
    // The session has read the player's settings: the window takes their display on its first
    // frame, unless the command line chose the window's shape.
    if (o.window_size_given || o.fullscreen) window->keep_display_as_opened();
    engine::Platform::set_windowed(true);
    if (!o.quality.empty()) engine::save_graphics_preset(o.quality);
    WindowHooks hooks(*window, o.draw_every);
    auto print_messages = [&] {
        for (const std::string& m : window->take_messages()) out << m << "\n" << std::flush;
    };

    FrameClock clock(o);
    frontend::FrameStats stats;
    if (!o.replay_file.empty()) {
        // The recorded frames at the pace they were played; the devices are not the game's.
        window->set_devices_ignored(true);
        const auto began = Clock::now();
        double played = 0.0;
        auto step = [&](float dt) {
            if (should_stop(*window)) return false;
            timed_step(*window, dt, stats);
            print_messages();
            played += dt;
            std::this_thread::sleep_until(began + std::chrono::duration_cast<Clock::duration>(
                                                      std::chrono::duration<double>(played)));
            return !should_stop(*window);
        };
        return play_replay(replay, out, step);
    }
    // Every level played is recorded as a replay.
    const bool records = o.script.empty() && o.bench_frames == 0;
    std::optional<LevelRecorder> recorder;
    if (records)
        recorder.emplace(session.data_dir(), o.seed.value_or(GameRandom::kDefaultSeed), out);
    if (o.autoplay) {
        // The game plays itself in the window: with the window's events by default, as a
        // person plays.
        auto step = [&] {
            if (should_stop(*window)) return false;
            timed_step(*window, clock.next(), stats);
            print_messages();
            return !should_stop(*window);
        };
        // Direct hands' commands go into the replay; the window's events are its input.
        auto direct = direct_hands();
        auto hands = o.input == "direct"     ? recorder->recording(*direct)
                     : o.input == "keyboard" ? keyboard_hands(*window, step)
                     : o.input == "gamepad"  ? gamepad_hands(*window, step, out)
                                             : window_hands(*window, step);
        const int status = run_autoplay(o, out, step, *hands);
        out.flush();
        return status;
    }

    int status = engine::kConsoleOk;
    bool quit = false;
    if (!o.script.empty()) {
        // A script in the window can take pictures of what it reaches.
        frontend::GameWindow* shown = window.get();
        engine::Console::add_command(
            "screenshot",
            [shown, dt = o.dt](const engine::Console::Args& args, std::ostream&, int) {
                if (args.size() != 1) throw engine::ScriptError("screenshot needs a file path");
                shown->request_screenshot(args[0]);
                engine::runtime().step(dt);
            });
        WindowCommands commands(*window, o.dt);
        engine::Console console(out, o.dt);
        console.set_quit_check([&window]() -> std::optional<int> {
            if (engine::Platform::quit_requested()) return engine::Platform::exit_code();
            if (window->closed()) return 0;
            return std::nullopt;
        });
        if (o.script == "-") {
            status = console.run_script(std::cin);
        } else {
            std::ifstream in(o.script);
            if (!in) {
                out << "error: cannot read the script " << o.script << "\n" << std::flush;
                return engine::kConsoleBadInput;
            }
            status = console.run_script(in);
        }
        print_messages();
        quit = console.quit_code().has_value() || o.bench_frames == 0;
    } else {
        if (engine::runtime().build_list().empty()) {
            out << "error: content/build.yaml: the build list is empty\n" << std::flush;
            return engine::kConsoleBadInput;
        }
        engine::runtime().load_scene_now(engine::runtime().build_list().front().name);
    }

    while (!quit && !should_stop(*window)) {
        timed_step(*window, clock.next(), stats);
        print_messages();
        if (o.bench_frames > 0 && stats.frames() >= o.bench_frames) break;
    }
    if (o.bench_frames > 0) {
        const auto [w, h] = window->size();
        stats.report(out, w, h);
    }
    if (engine::Platform::quit_requested() && o.script.empty())
        status = engine::Platform::exit_code();
    out.flush();
    return status;
}

}  // namespace app
