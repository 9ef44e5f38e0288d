#pragma once
// The player's settings: how the view turns (mouse and stick), the scope, the gamepad, the key
// bindings and the window. They live in the store under keys of their own ("ridgeline.controls.",
// "ridgeline.keys.", "ridgeline.display."; none of the game's keys starts with "ridgeline."),
// are read once at start-up and written at each change, and take effect in the next frame:
// the player's inputs read them every frame, and the window follows the display request.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/input.hpp"

namespace engine {
class Store;
}

/// What the player does with a key or button.
enum class Action { Fire, Zoom, Forward, Back, Left, Right, Pause, Count };
inline constexpr int kActions = static_cast<int>(Action::Count);
/// Each action has a key and another key.
inline constexpr int kBindingSlots = 2;

/// What a binding listens to: a key, a pointer button, or nothing.
struct Binding {
    enum class Kind { None, Key, Mouse };
    Kind kind = Kind::None;
    engine::Key key = engine::Key::Escape;
    int button = 0;  // pointer button: 0 primary, 1 secondary, 2 middle

    static Binding of_key(engine::Key k) { return {Kind::Key, k, 0}; }
    static Binding of_mouse(int b) { return {Kind::Mouse, engine::Key::Escape, b}; }
    /// The name players read and the store keeps: "W", "Left Mouse"; "" for none.
    std::string name() const;
    /// The binding of a name name() gives ("" is none); nullopt for a name that is neither.
    static std::optional<Binding> from_name(std::string_view name);

    /// True while held, in the frame pressed, in the frame released (read from engine::Input).
    bool held() const;
    bool pressed() const;
    bool released() const;

    bool operator==(const Binding& o) const {
        return kind == o.kind &&
               (kind == Kind::None || (kind == Kind::Key ? key == o.key : button == o.button));
    }
};

/// An integer setting's range and step.
struct SettingRange {
    int min, max, step;
    int clamp(int v) const;
};

struct PlayerSettings {
    int look_sensitivity = 100;   // percent of the base turn per pointer motion or stick travel
    int scoped_sensitivity = 40;  // percent, its own value while the scope is up
    bool invert_look = false;     // pointer or stick up looks down
    int field_of_view = 60;       // vertical degrees of the unzoomed view
    bool hold_to_zoom = false;    // the scope is up while zoom is held (else each press toggles)
    int stick_dead_zone = 15;     // percent of the sticks' travel that counts as rest
    bool vibration = true;        // the gamepad rumbles on the shot
    std::array<std::array<Binding, kBindingSlots>, kActions> bindings = default_bindings();
    bool fullscreen = false;
    int window_width = 1280;
    int window_height = 720;
    bool vsync = true;

    static std::array<std::array<Binding, kBindingSlots>, kActions> default_bindings();
    const Binding& binding(Action a, int slot) const {
        return bindings[static_cast<size_t>(a)][static_cast<size_t>(slot)];
    }
    bool operator==(const PlayerSettings&) const = default;

    static constexpr SettingRange kSensitivity{10, 300, 10};
    static constexpr SettingRange kFieldOfView{50, 80, 5};
    static constexpr SettingRange kDeadZone{5, 40, 5};
};

/// The settings in force now.
const PlayerSettings& player_settings();
/// Reads every setting from store (a missing entry: its default; one out of range: clamped; a
/// binding of no known name: its default) and asks the window for the stored display.
void load_player_settings(engine::Store& store);
/// Puts s in force (clamped to the ranges), writes each entry that changed to the process-wide
/// store and asks the window for its display.
void apply_player_settings(PlayerSettings s);
/// Binds slot of action to binding. Another action or slot that had the binding takes this
/// one's old binding instead, so no key does two things.
void bind_action(Action action, int slot, const Binding& binding);
/// Every setting back to its default, written to the store.
void reset_player_settings();
/// Back to the defaults without touching any store (tests, between runs).
void reset_player_settings_state();

/// The store key of each entry (the binding keys: "ridgeline.keys.fire", "...fire.alt").
std::string binding_store_key(Action action, int slot);
/// Players' name of an action ("FIRE", "MOVE FORWARD").
std::string_view action_label(Action action);

/// Window sizes the settings offer: the common ones that fit the desktop (all of them while
/// its size is unknown), and the current one.
std::vector<std::pair<int, int>> offered_window_sizes();
