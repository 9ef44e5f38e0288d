#include "engine/core/input.hpp"

#include <array>
#include <map>
#include <string>

namespace engine {
namespace {

constexpr size_t kKeys = static_cast<size_t>(Key::Count);
constexpr size_t kPadButtons = static_cast<size_t>(PadButton::Count);
constexpr size_t kButtons = 3;

/// Held states with their edges: pending ones (set since the last frame began) and the ones
/// the current frame shows.
template <size_t N>
struct Switches {
    std::array<bool, N> held{};
    std::array<bool, N> down{};
    std::array<bool, N> up{};
    std::array<bool, N> pending_down{};
    std::array<bool, N> pending_up{};

    void set(size_t i, bool h) {
        if (h && !held[i]) pending_down[i] = true;
        if (!h && held[i]) pending_up[i] = true;
        held[i] = h;
    }
    void begin_frame() {
        down = pending_down;
        up = pending_up;
        pending_down.fill(false);
        pending_up.fill(false);
    }
};

struct State {
    std::map<std::string, float, std::less<>> axes;
    Switches<kButtons> buttons;
    Switches<kKeys> keys;
    Switches<kPadButtons> pad;
    bool pad_connected = false;
    bool pointer_locked = false;
    std::optional<Input::Rumble> rumble;
};

State& state() {
    static State s;
    return s;
}

size_t index(Key k) { return static_cast<size_t>(k); }
size_t index(PadButton b) { return static_cast<size_t>(b); }
bool is_button(int b) { return b >= 0 && static_cast<size_t>(b) < kButtons; }

constexpr std::array<std::string_view, kKeys> kKeyNames{
    "Escape", "Left Alt", "Left Ctrl", "W", "A", "S", "D", "Z", "Space",
    "B", "C", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "T", "U",
    "V", "X", "Y",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "Up Arrow", "Down Arrow", "Left Arrow", "Right Arrow",
    "Enter", "Tab", "Backspace", "Delete", "Left Shift", "Right Shift", "Right Ctrl",
    "Right Alt"};

}  // namespace

std::string_view key_name(Key key) {
    return index(key) < kKeys ? kKeyNames[index(key)] : std::string_view();
}

std::optional<Key> key_from_name(std::string_view name) {
    for (size_t i = 0; i < kKeys; ++i)
        if (kKeyNames[i] == name) return static_cast<Key>(i);
    return std::nullopt;
}

float Input::get_axis(std::string_view name) {
    auto it = state().axes.find(name);
    return it == state().axes.end() ? 0.0f : it->second;
}

bool Input::get_mouse_button(int b) { return is_button(b) && state().buttons.held[size_t(b)]; }
bool Input::get_mouse_button_down(int b) { return is_button(b) && state().buttons.down[size_t(b)]; }
bool Input::get_mouse_button_up(int b) { return is_button(b) && state().buttons.up[size_t(b)]; }

bool Input::get_key(Key key) { return state().keys.held[index(key)]; }
bool Input::get_key_up(Key key) { return state().keys.up[index(key)]; }
bool Input::get_key_down(Key key) { return state().keys.down[index(key)]; }

bool Input::get_pad_button(PadButton b) { return state().pad.held[index(b)]; }
bool Input::get_pad_button_down(PadButton b) { return state().pad.down[index(b)]; }
bool Input::get_pad_button_up(PadButton b) { return state().pad.up[index(b)]; }
bool Input::pad_connected() { return state().pad_connected; }

bool Input::pointer_locked() { return state().pointer_locked; }
void Input::set_pointer_locked(bool locked) { state().pointer_locked = locked; }

void Input::request_rumble(float strength, float seconds) {
    state().rumble = Rumble{strength, seconds};
}

std::optional<Input::Rumble> Input::take_rumble() {
    std::optional<Rumble> r = state().rumble;
    state().rumble.reset();
    return r;
}

void Input::set_axis(std::string_view name, float value) {
    auto it = state().axes.find(name);
    if (it == state().axes.end())
        state().axes.emplace(std::string(name), value);
    else
        it->second = value;
}

void Input::set_mouse_button(int b, bool held) {
    if (is_button(b)) state().buttons.set(size_t(b), held);
}

void Input::set_key(Key key, bool held) { state().keys.set(index(key), held); }

void Input::set_pad_button(PadButton b, bool held) { state().pad.set(index(b), held); }

void Input::set_pad_connected(bool connected) { state().pad_connected = connected; }

void Input::begin_frame() {
    state().buttons.begin_frame();
    state().keys.begin_frame();
    state().pad.begin_frame();
}

void Input::reset() { state() = State{}; }

}  // namespace engine
