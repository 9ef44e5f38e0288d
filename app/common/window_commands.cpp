/*
 * Adds console commands that feed keys, pointer moves, clicks and gamepad input to the window, and
 * queries that report its state as text. The constructor registers them as lambdas that share the
 * window pointer, a frame step and one slot for the virtual pad, so the window must outlive their
 * use. A tap or click steps a frame after the press and another after the release, so that the
 * game sees both. Wrong words end in a ScriptError.
 */
#include "app/common/window_commands.hpp"

#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "engine/console/console.hpp"
#include "engine/core/input.hpp"
#include "engine/core/runtime.hpp"
#include "engine/ui/focus.hpp"
#include "engine/ui/layout.hpp"
#include "frontend/game_window.hpp"
#include "frontend/virtual_gamepad.hpp"

namespace app {
namespace {

using engine::Console;
using engine::ScriptError;

// The index is the PadButton value, so the order must follow that enum, with a name for each value
// below Count.
constexpr const char* kPadButtons[] = {"A",
                                       "B",
                                       "X",
                                       "Y",
                                       "Back",
                                       "Start",
                                       "LeftStick",
                                       "RightStick",
                                       "LeftShoulder",
                                       "RightShoulder",
                                       "DpadUp",
                                       "DpadDown",
                                       "DpadLeft",
                                       "DpadRight"};
// Indexed by PadAxis in the same way.
constexpr const char* kPadAxes[] = {"LeftX",  "LeftY",       "RightX",
                                    "RightY", "LeftTrigger", "RightTrigger"};

// Matches the exact spelling, capitals included: "DpadUp" is entry 10 and gives the button of
// value 10. The nullopt lets the pad command go on to try the axes.
std::optional<engine::PadButton> pad_button(const std::string& name) {
    for (int i = 0; i < static_cast<int>(engine::PadButton::Count); ++i)
        if (name == kPadButtons[i]) return static_cast<engine::PadButton>(i);
    return std::nullopt;
}

std::optional<frontend::PadAxis> pad_axis(const std::string& name) {
    for (int i = 0; i < static_cast<int>(frontend::PadAxis::Count); ++i)
        if (name == kPadAxes[i]) return static_cast<frontend::PadAxis>(i);
    return std::nullopt;
}

/// "down", "up", or nothing (a tap: down, a frame, up, a frame).
enum class Press { Tap, Down, Up };
// Here at is the index where the optional word would stand. For "key W down" it is 1 and there are
// two words, giving Down; a third word is an error, not ignored.
Press press_word(const Console::Args& args, size_t at, const char* command) {
    if (args.size() <= at) return Press::Tap;
    if (args.size() == at + 1 && args[at] == "down") return Press::Down;
    if (args.size() == at + 1 && args[at] == "up") return Press::Up;
    throw ScriptError(std::string(command) + ": the last word is down, up or nothing (a tap)");
}

/// The pad `pad attach` plugged in, until the commands end.
std::shared_ptr<std::unique_ptr<frontend::VirtualGamepad>> g_pad;

}  // namespace

// Empties the shared slot instead of dropping the pointer to it: the lambdas hold the same slot,
// and afterwards find no pad in it.
WindowCommands::~WindowCommands() {
    if (g_pad) g_pad->reset();
}

WindowCommands::WindowCommands(frontend::GameWindow& window, float dt) {
    frontend::GameWindow* w = &window;
    auto frame = [dt] { engine::runtime().step(dt); };
    // Two levels of pointer, so that attach and detach can swap the pad inside while the commands,
    // the rumbles query and the destructor all keep looking at one slot.
    auto pad = g_pad = std::make_shared<std::unique_ptr<frontend::VirtualGamepad>>();

    Console::add_command("key", [w, frame](const Console::Args& args, std::ostream&, int) {
        if (args.empty())
            throw ScriptError("key needs a key's name (\"W\", \"Up Arrow\", \"Enter\")");
        const std::optional<engine::Key> k = engine::key_from_name(args[0]);
        if (!k) throw ScriptError("key: no key named " + args[0]);
        // Read before any key is pushed, so a wrong last word leaves no key held down.
        const Press p = press_word(args, 1, "key");
        // Down only presses, Up only releases, and Tap does both with a frame after each. Down and
        // Up step no frame themselves, so several keys can be held before the next one.
        if (p != Press::Up) w->push_key(*k, true);
        if (p == Press::Tap) frame();
        if (p != Press::Down) w->push_key(*k, false);
        if (p == Press::Tap) frame();
    });

    // Where the pointer reaches the button at a path now, in the window's drawable pixels.
    auto reach = [w](const Console::Args& args, const char* command) {
        if (args.size() != 1)
            throw ScriptError(std::string(command) + " needs the path of a control");
        engine::Object* o = engine::runtime().find_path(args[0]);
        engine::Button* b = o ? o->get_component<engine::Button>() : nullptr;
        if (!b) throw ScriptError(std::string(command) + ": no button at " + args[0]);
        const auto [width, height] = w->size();
        // Computed afresh from the current size, so the point stays right after the window is
        // resized.
        const engine::UiLayout layout = engine::UiLayout::compute(
            engine::Vec2(static_cast<float>(width), static_cast<float>(height)));
        const std::optional<engine::Vec2> p = engine::reachable_point(layout, *b);
        if (!p)
            throw ScriptError(std::string(command) + ": " + args[0] +
                              " is not where a pointer reaches it");
        return *p;
    };

    // The pointer moved onto a control, and left there.
    Console::add_command("point", [w, frame, reach](const Console::Args& args, std::ostream&, int) {
        // reach throws before the pointer is moved when the control cannot be found or reached.
        w->push_pointer_to(reach(args, "point"));
        frame();
    });

    Console::add_command("click", [w, frame, reach](const Console::Args& args, std::ostream&, int) {
        engine::Vec2 p;
        if (args.size() == 2) {
            // A pixel of the window, wherever it lands.
            try {
                // stof throws invalid_argument for a non-number and out_of_range for one too
                // large; both are logic_error.
                p = engine::Vec2(std::stof(args[0]), std::stof(args[1]));
            } catch (const std::logic_error&) {
                throw ScriptError("click X Y needs two numbers of pixels");
            }
        } else {
            p = reach(args, "click");
        }
        // A pointer the window holds for looking does not move to a pixel: the click is where
        // it is.
        if (!w->pointer_captured()) w->push_pointer_to(p);
        w->push_pointer_button(0, true, p);
        frame();
        w->push_pointer_button(0, false, p);
        frame();
    });

    Console::add_command("pad", [pad, frame](const Console::Args& args, std::ostream&, int) {
        if (args.empty()) throw ScriptError("pad needs attach, detach, a button or an axis");
        if (args[0] == "attach") {
            std::string why;
            // Attaching again keeps the pad already in the slot, and only the frame below is run.
            if (!*pad && !(*pad = frontend::VirtualGamepad::attach(why)))
                throw ScriptError("pad attach: " + why);
            frame();
            return;
        }
        if (args[0] == "detach") {
            pad->reset();
            frame();
            return;
        }
        // Buttons and axes need a pad; attach and detach have returned by now.
        if (!*pad) throw ScriptError("pad: no pad is attached (pad attach)");
        if (auto b = pad_button(args[0])) {
            const Press p = press_word(args, 1, "pad");
            if (p != Press::Up) (*pad)->set_button(*b, true);
            if (p == Press::Tap) frame();
            if (p != Press::Down) (*pad)->set_button(*b, false);
            if (p == Press::Tap) frame();
            return;
        }
        if (auto a = pad_axis(args[0])) {
            // Unlike a button tap, setting an axis steps no frame, so both axes of a stick can be
            // set before the game next runs.
            if (args.size() != 2) throw ScriptError("pad " + args[0] + " needs a value");
            (*pad)->set_axis(*a, std::stof(args[1]));
            return;
        }
        throw ScriptError("pad: no button or axis named " + args[0]);
    });

    Console::add_query("rumbles", [pad](const Console::Args& args, int) -> std::string {
        if (!args.empty()) throw ScriptError("rumbles takes no words");
        // Without a pad the answer is 0, not an error, so a script can ask at any time.
        return std::to_string(*pad ? (*pad)->rumbles() : 0);
    });

    Console::add_query("window", [w](const Console::Args& args, int) -> std::string {
        const frontend::GameWindow::Shape s = w->shape();
        if (args.size() == 1 && args[0] == "size")
            return std::to_string(s.width) + "x" + std::to_string(s.height);
        if (args.size() == 1 && args[0] == "mode") return s.fullscreen ? "fullscreen" : "windowed";
        if (args.size() == 1 && args[0] == "vsync") return std::to_string(s.swap_interval);
        throw ScriptError("the window query is: window size|mode|vsync");
    });

    Console::add_query("pointer", [w](const Console::Args& args, int) -> std::string {
        if (!args.empty()) throw ScriptError("pointer takes no words");
        return w->pointer_captured() ? "captured" : "free";
    });

    Console::add_query("focus", [](const Console::Args& args, int) -> std::string {
        if (!args.empty()) throw ScriptError("focus takes no words");
        const engine::UiFocus& f = engine::UiFocus::get();
        // The focused control is looked up only while the focus is shown.
        return f.shown() ? f.focused()->object().path() : "none";
    });
}

}  // namespace app
