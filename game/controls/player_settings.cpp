/*
 * Holds the one settings object in force and moves it between the store, the display and its
 * readers. Loading fills a fresh object from the store, with defaults for absent entries, while
 * applying and rebinding write back just the entries that changed. Changes are found by comparing
 * with the object in force, so the write has to come before that object is replaced. Both paths
 * clamp the numbers first and finish by requesting the display mode. Bindings travel as names,
 * translated by name() and from_name().
 */
#include "game/controls/player_settings.hpp"

#include <algorithm>
#include <functional>

#include "engine/platform/display.hpp"
#include "engine/store/store.hpp"

using engine::Key;

namespace {

// The position is the mouse button's number. These texts are also what the store holds, so
// changing one makes saved bindings with the old name unreadable.
constexpr const char* kMouseNames[] = {"Left Mouse", "Right Mouse", "Middle Mouse"};
// Indexed by the Action's value, so this table, the labels below and the default bindings must all
// keep the enum's order.
constexpr const char* kActionKeys[] = {"fire", "zoom", "forward", "back", "left", "right", "pause"};
constexpr const char* kActionLabels[] = {"FIRE",      "ZOOM",       "MOVE FORWARD", "MOVE BACK",
                                         "MOVE LEFT", "MOVE RIGHT", "PAUSE"};

// The store's keys of the settings that are not bindings.
namespace key {
constexpr const char* look = "ridgeline.controls.look_sensitivity";
constexpr const char* scoped = "ridgeline.controls.scoped_sensitivity";
constexpr const char* invert = "ridgeline.controls.invert_look";
constexpr const char* fov = "ridgeline.controls.field_of_view";
constexpr const char* hold_zoom = "ridgeline.controls.hold_to_zoom";
constexpr const char* dead_zone = "ridgeline.controls.stick_dead_zone";
constexpr const char* vibration = "ridgeline.controls.vibration";
constexpr const char* mode = "ridgeline.display.mode";
constexpr const char* width = "ridgeline.display.width";
constexpr const char* height = "ridgeline.display.height";
constexpr const char* vsync = "ridgeline.display.vsync";
}  // namespace key

constexpr int kMinWindow = 640, kMaxWindow = 16384;
constexpr int kMinWindowHeight = 480;

// A static inside a function is built on first use, so the settings exist even for a caller that
// runs during static initialisation.
PlayerSettings& current() {
    static PlayerSettings s;
    return s;
}

// The first four snap to the steps of their ranges; the window sizes are merely kept within
// limits, so a stored width of 100 becomes 640.
void clamp_all(PlayerSettings& s) {
    s.look_sensitivity = PlayerSettings::kSensitivity.clamp(s.look_sensitivity);
    s.scoped_sensitivity = PlayerSettings::kSensitivity.clamp(s.scoped_sensitivity);
    s.field_of_view = PlayerSettings::kFieldOfView.clamp(s.field_of_view);
    s.stick_dead_zone = PlayerSettings::kDeadZone.clamp(s.stick_dead_zone);
    s.window_width = std::clamp(s.window_width, kMinWindow, kMaxWindow);
    s.window_height = std::clamp(s.window_height, kMinWindowHeight, kMaxWindow);
}

void request_display(const PlayerSettings& s) {
    engine::Display::want({s.fullscreen, s.window_width, s.window_height, s.vsync});
}

/// Each stored entry, as a writer of the entries of `to` that differ from `from`.
void write_changes(engine::Store& store, const PlayerSettings& from, const PlayerSettings& to,
                   bool all) {
    // The switches go through here too, converted to 0 or 1, and loading reads any value but 0 as
    // on.
    auto put_int = [&](const char* k, int a, int b) {
        if (all || a != b) store.set_int(k, b);
    };
    put_int(key::look, from.look_sensitivity, to.look_sensitivity);
    put_int(key::scoped, from.scoped_sensitivity, to.scoped_sensitivity);
    put_int(key::invert, from.invert_look, to.invert_look);
    put_int(key::fov, from.field_of_view, to.field_of_view);
    put_int(key::hold_zoom, from.hold_to_zoom, to.hold_to_zoom);
    put_int(key::dead_zone, from.stick_dead_zone, to.stick_dead_zone);
    put_int(key::vibration, from.vibration, to.vibration);
    put_int(key::width, from.window_width, to.window_width);
    put_int(key::height, from.window_height, to.window_height);
    put_int(key::vsync, from.vsync, to.vsync);
    // Stored as a word. Loading takes every word other than "fullscreen" as windowed.
    if (all || from.fullscreen != to.fullscreen)
        store.set_string(key::mode, to.fullscreen ? "fullscreen" : "windowed");
    for (int a = 0; a < kActions; ++a)
        for (int slot = 0; slot < kBindingSlots; ++slot) {
            const Binding& b = to.binding(static_cast<Action>(a), slot);
            if (all || !(from.binding(static_cast<Action>(a), slot) == b))
                store.set_string(binding_store_key(static_cast<Action>(a), slot), b.name());
        }
}

}  // namespace

// --- bindings -----------------------------------------------------------------------------

std::string Binding::name() const {
    switch (kind) {
        case Kind::None:
            return "";
        case Kind::Key:
            return std::string(engine::key_name(key));
        case Kind::Mouse:
            // A button past the three named ones has no name, so it would be stored like an
            // unbound slot.
            return button >= 0 && button < 3 ? kMouseNames[button] : "";
    }
    return "";
}

// An empty name is a proper answer, an unbound slot; nullopt means the name is unknown. Loading
// depends on the difference: the first clears a slot, the second leaves its default.
std::optional<Binding> Binding::from_name(std::string_view name) {
    if (name.empty()) return Binding{};
    for (int b = 0; b < 3; ++b)
        if (name == kMouseNames[b]) return of_mouse(b);
    if (auto k = engine::key_from_name(name)) return of_key(*k);
    return std::nullopt;
}

// An unbound slot answers false here and in the two tests below, so readers can loop over the
// slots without checking the kind.
bool Binding::held() const {
    if (kind == Kind::Key) return engine::Input::get_key(key);
    if (kind == Kind::Mouse) return engine::Input::get_mouse_button(button);
    return false;
}

bool Binding::pressed() const {
    if (kind == Kind::Key) return engine::Input::get_key_down(key);
    if (kind == Kind::Mouse) return engine::Input::get_mouse_button_down(button);
    return false;
}

bool Binding::released() const {
    if (kind == Kind::Key) return engine::Input::get_key_up(key);
    if (kind == Kind::Mouse) return engine::Input::get_mouse_button_up(button);
    return false;
}

int SettingRange::clamp(int v) const {
    v = std::clamp(v, min, max);
    // Integer division drops to the step below, counted from min: with min 10 and step 5, 57
    // becomes 10 + 47 / 5 * 5 = 55. The step must not be 0.
    return min + (v - min) / step * step;
}

std::array<std::array<Binding, kBindingSlots>, kActions> PlayerSettings::default_bindings() {
    const Binding none{};
    return {{
        {Binding::of_mouse(0), none},                             // fire
        {Binding::of_mouse(1), Binding::of_key(Key::Z)},          // zoom
        {Binding::of_key(Key::W), Binding::of_key(Key::Up)},      // forward
        {Binding::of_key(Key::S), Binding::of_key(Key::Down)},    // back
        {Binding::of_key(Key::A), Binding::of_key(Key::Left)},    // left
        {Binding::of_key(Key::D), Binding::of_key(Key::Right)},   // right
        {Binding::of_key(Key::Escape), Binding::of_key(Key::P)},  // pause
    }};
}

// Fire gives "ridgeline.keys.fire" for slot 0 and "ridgeline.keys.fire.alt" for slot 1. Any
// further slot would share the second key.
std::string binding_store_key(Action action, int slot) {
    std::string k = std::string("ridgeline.keys.") + kActionKeys[static_cast<int>(action)];
    return slot == 0 ? k : k + ".alt";
}

std::string_view action_label(Action action) {
    return kActionLabels[static_cast<int>(action)];
}

// --- the settings in force ------------------------------------------------------------------

const PlayerSettings& player_settings() {
    return current();
}

void load_player_settings(engine::Store& store) {
    // Stays untouched as the source of fallback values while s is being filled.
    const PlayerSettings d;
    PlayerSettings s;
    s.look_sensitivity = store.get_int(key::look, d.look_sensitivity);
    s.scoped_sensitivity = store.get_int(key::scoped, d.scoped_sensitivity);
    s.invert_look = store.get_int(key::invert, d.invert_look) != 0;
    s.field_of_view = store.get_int(key::fov, d.field_of_view);
    s.hold_to_zoom = store.get_int(key::hold_zoom, d.hold_to_zoom) != 0;
    s.stick_dead_zone = store.get_int(key::dead_zone, d.stick_dead_zone);
    s.vibration = store.get_int(key::vibration, d.vibration) != 0;
    s.fullscreen = store.get_string(key::mode, "windowed") == "fullscreen";
    s.window_width = store.get_int(key::width, d.window_width);
    s.window_height = store.get_int(key::height, d.window_height);
    s.vsync = store.get_int(key::vsync, d.vsync) != 0;
    for (int a = 0; a < kActions; ++a)
        for (int slot = 0; slot < kBindingSlots; ++slot) {
            auto& b = s.bindings[static_cast<size_t>(a)][static_cast<size_t>(slot)];
            const std::string stored =
                store.get_string(binding_store_key(static_cast<Action>(a), slot),
                                 d.binding(static_cast<Action>(a), slot).name());
            // A name that cannot be parsed leaves the slot as the fresh object had it, so one bad
            // entry does not spoil the rest.
            if (auto parsed = Binding::from_name(stored)) b = *parsed;
        }
    // Corrected values take effect in memory only; the store keeps what it held until a later
    // change or a reset writes that entry.
    clamp_all(s);
    current() = s;
    request_display(s);
}

// Taken by value, so clamping works on a copy and the caller's object stays as it was.
void apply_player_settings(PlayerSettings s) {
    clamp_all(s);
    write_changes(engine::store(), current(), s, false);
    current() = s;
    request_display(s);
}

void bind_action(Action action, int slot, const Binding& binding) {
    PlayerSettings s = current();
    Binding& target = s.bindings[static_cast<size_t>(action)][static_cast<size_t>(slot)];
    // Kept for the swap. If fire is on Left Mouse and forward on W, binding fire to W hands Left
    // Mouse to forward, so neither action loses its control.
    const Binding old = target;
    // Clearing a slot skips the swap; otherwise every other unbound slot would match and receive
    // the old binding.
    if (binding.kind != Binding::Kind::None)
        for (auto& slots : s.bindings)
            for (Binding& other : slots)
                if (&other != &target && other == binding) other = old;
    target = binding;
    apply_player_settings(s);
}

void reset_player_settings() {
    const PlayerSettings defaults;
    // Writes every entry, even those equal to the settings in force, because the store may hold a
    // value that loading clamped or could not parse.
    write_changes(engine::store(), current(), defaults, true);
    current() = defaults;
    request_display(defaults);
}

// Resets memory alone: neither the store nor the display is touched.
void reset_player_settings_state() {
    current() = PlayerSettings{};
}

std::vector<std::pair<int, int>> offered_window_sizes() {
    static const std::pair<int, int> kCommon[] = {{800, 600},   {1024, 768},  {1280, 720},
                                                  {1366, 768},  {1600, 900},  {1920, 1080},
                                                  {2560, 1080}, {2560, 1440}, {3840, 2160}};
    const int dw = engine::Display::desktop_width(), dh = engine::Display::desktop_height();
    std::vector<std::pair<int, int>> sizes;
    // An unknown desktop size, 0 or less, offers the whole list. A 1920 by 1080 desktop keeps the
    // first six.
    for (auto [w, h] : kCommon)
        if (dw <= 0 || (w <= dw && h <= dh)) sizes.emplace_back(w, h);
    // The size in force is offered even when it is uncommon or larger than the desktop, so a menu
    // can show the current choice.
    const std::pair<int, int> now{current().window_width, current().window_height};
    if (std::find(sizes.begin(), sizes.end(), now) == sizes.end()) {
        sizes.push_back(now);
        // Ordered by area. The sort is needed only after an insertion, since the common sizes are
        // already listed that way.
        std::sort(sizes.begin(), sizes.end(),
                  [](auto a, auto b) { return a.first * a.second < b.first * b.second; });
    }
    return sizes;
}
