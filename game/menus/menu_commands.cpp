// The console's device back key: `back` presses and releases Escape, seen by the next frame.
#include <ostream>

#include "engine/console/console.hpp"
#include "engine/core/errors.hpp"
#include "engine/core/input.hpp"

namespace {

const bool registered = [] {
    engine::Console::add_command("back", [](const engine::Console::Args& args, std::ostream&, int) {
        if (!args.empty()) throw engine::ScriptError("back takes no arguments");
        engine::Input::set_key(engine::Key::Escape, true);
        engine::Input::set_key(engine::Key::Escape, false);
    });
    return true;
}();

}  // namespace
