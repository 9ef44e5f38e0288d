/*
 * Holds the window settings the game asks for, the desktop size, and a counter that a window can
 * compare with its last seen value to notice a new request.
 */
#include "engine/platform/display.hpp"

namespace engine {
namespace {

struct State {
    DisplayRequest wanted;
    std::uint64_t changes = 0;
    int desktop_width = 0;
    int desktop_height = 0;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

const DisplayRequest& Display::wanted() {
    return state().wanted;
}

void Display::want(const DisplayRequest& request) {
    // Equal requests leave the counter alone, so repeating the same settings does not make a
    // window apply them again.
    if (request == state().wanted) return;
    state().wanted = request;
    ++state().changes;
}

std::uint64_t Display::changes() {
    return state().changes;
}

int Display::desktop_width() {
    return state().desktop_width;
}

int Display::desktop_height() {
    return state().desktop_height;
}

void Display::set_desktop_size(int width, int height) {
    state().desktop_width = width;
    state().desktop_height = height;
}

void Display::reset() {
    // Saved before the wipe so the count never goes back: 5 becomes 6, not 0.
    const std::uint64_t changes = state().changes;
    state() = State{};
    state().changes = changes + 1;  // a window sees the reset as a change too
}

}  // namespace engine
