#include "engine/core/input.hpp"

#include <array>
#include <map>

namespace engine {
namespace {

struct State {
    std::map<std::string, float, std::less<>> axes;
    std::array<bool, 3> buttons{};
    std::array<bool, static_cast<size_t>(Key::Count)> held{};
    std::array<bool, static_cast<size_t>(Key::Count)> down{};
    std::array<bool, static_cast<size_t>(Key::Count)> up{};
    // Edges set since the last begin_frame, shown during the next frame.
    std::array<bool, static_cast<size_t>(Key::Count)> pending_down{};
    std::array<bool, static_cast<size_t>(Key::Count)> pending_up{};
};

State& state() {
    static State s;
    return s;
}

size_t index(Key k) { return static_cast<size_t>(k); }

}  // namespace

float Input::get_axis(std::string_view name) {
    auto it = state().axes.find(name);
    return it == state().axes.end() ? 0.0f : it->second;
}

bool Input::get_mouse_button(int button) {
    if (button < 0 || button >= 3) return false;
    return state().buttons[static_cast<size_t>(button)];
}

bool Input::get_key(Key key) { return state().held[index(key)]; }
bool Input::get_key_up(Key key) { return state().up[index(key)]; }
bool Input::get_key_down(Key key) { return state().down[index(key)]; }

void Input::set_axis(std::string_view name, float value) {
    auto it = state().axes.find(name);
    if (it == state().axes.end())
        state().axes.emplace(std::string(name), value);
    else
        it->second = value;
}

void Input::set_mouse_button(int button, bool held) {
    if (button < 0 || button >= 3) return;
    state().buttons[static_cast<size_t>(button)] = held;
}

void Input::set_key(Key key, bool held) {
    State& s = state();
    const size_t i = index(key);
    if (held && !s.held[i]) s.pending_down[i] = true;
    if (!held && s.held[i]) s.pending_up[i] = true;
    s.held[i] = held;
}

void Input::begin_frame() {
    State& s = state();
    s.down = s.pending_down;
    s.up = s.pending_up;
    s.pending_down.fill(false);
    s.pending_up.fill(false);
}

void Input::reset() { state() = State{}; }

}  // namespace engine
