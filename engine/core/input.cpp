#include "engine/core/input.hpp"

#include <array>
#include <map>

namespace engine {
namespace {

constexpr size_t kKeys = static_cast<size_t>(Key::Count);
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
    bool pointer_locked = false;
};

State& state() {
    static State s;
    return s;
}

size_t index(Key k) { return static_cast<size_t>(k); }
bool is_button(int b) { return b >= 0 && static_cast<size_t>(b) < kButtons; }

}  // namespace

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

bool Input::pointer_locked() { return state().pointer_locked; }
void Input::set_pointer_locked(bool locked) { state().pointer_locked = locked; }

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

void Input::begin_frame() {
    state().buttons.begin_frame();
    state().keys.begin_frame();
}

void Input::reset() { state() = State{}; }

}  // namespace engine
