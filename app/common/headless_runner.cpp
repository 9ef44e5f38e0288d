/*
 * Runs the game frame by frame without a window. A script, from a file or from standard input when
 * it is named "-", takes charge of the run; without one, the first scene of the build list is
 * loaded and stepped until the console stops. The shorter overload starts its own GameSession
 * first and returns early if start-up yields a status.
 */
#include "app/common/headless_runner.hpp"

#include <fstream>
#include <iostream>

#include "app/common/game_session.hpp"
#include "engine/console/console.hpp"
#include "engine/core/runtime.hpp"
#include "engine/platform/platform.hpp"

namespace app {

int run_headless(GameSession& session, const AppOptions& o, std::ostream& out) {
    (void)session;
    engine::Console console(out, o.dt);
    // Lets the console see a quit asked for by the game; nullopt means carry on.
    console.set_quit_check([]() -> std::optional<int> {
        if (engine::Platform::quit_requested()) return engine::Platform::exit_code();
        return std::nullopt;
    });
    if (!o.script.empty()) {
        if (o.script == "-") return console.run_script(std::cin);
        std::ifstream in(o.script);
        if (!in) {
            out << "error: cannot read the script " << o.script << "\n" << std::flush;
            return engine::kConsoleBadInput;
        }
        return console.run_script(in);
    }
    if (engine::runtime().build_list().empty()) {
        out << "error: content/build.yaml: the build list is empty\n" << std::flush;
        return engine::kConsoleBadInput;
    }
    engine::runtime().load_scene_now(engine::runtime().build_list().front().name);
    while (console.step_frame()) {
    }
    return console.quit_code().value_or(engine::kConsoleOk);
}

int run_headless(const AppOptions& o, std::ostream& out) {
    GameSession session(out);
    if (auto status = session.start(o)) return *status;
    return run_headless(session, o, out);
}

}  // namespace app
