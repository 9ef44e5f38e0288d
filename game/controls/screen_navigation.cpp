#include "game/controls/screen_navigation.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/input.hpp"
#include "engine/core/runtime.hpp"
#include "engine/ui/layout.hpp"
#include "game/controls/back_key.hpp"
#include "game/controls/settings_screen.hpp"
#include "game/gameplay/player_input.hpp"

using engine::FocusDirection;
using engine::Input;
using engine::Key;
using engine::PadButton;

void ScreenNavigation::describe(engine::TypeBuilder<ScreenNavigation>&) {}
ENGINE_REGISTER_COMPONENT(ScreenNavigation)

namespace {

/// The direction held now on the keys or the d-pad.
std::optional<FocusDirection> held_direction() {
    if (Input::get_key(Key::Up) || Input::get_pad_button(PadButton::DpadUp))
        return FocusDirection::Up;
    if (Input::get_key(Key::Down) || Input::get_pad_button(PadButton::DpadDown))
        return FocusDirection::Down;
    if (Input::get_key(Key::Left) || Input::get_pad_button(PadButton::DpadLeft))
        return FocusDirection::Left;
    if (Input::get_key(Key::Right) || Input::get_pad_button(PadButton::DpadRight))
        return FocusDirection::Right;
    return std::nullopt;
}

/// The direction the left stick is pushed past half way, if any.
std::optional<FocusDirection> stick_direction() {
    const float x = Input::get_axis("Pad Left X"), y = Input::get_axis("Pad Left Y");
    if (std::max(std::abs(x), std::abs(y)) < 0.5f) return std::nullopt;
    if (std::abs(x) > std::abs(y)) return x > 0.0f ? FocusDirection::Right : FocusDirection::Left;
    return y > 0.0f ? FocusDirection::Up : FocusDirection::Down;
}

/// A press of a key's or the d-pad's direction this frame, held or not by now (a quick tap
/// between frames counts).
std::optional<FocusDirection> pressed_direction() {
    if (Input::get_key_down(Key::Up) || Input::get_pad_button_down(PadButton::DpadUp))
        return FocusDirection::Up;
    if (Input::get_key_down(Key::Down) || Input::get_pad_button_down(PadButton::DpadDown))
        return FocusDirection::Down;
    if (Input::get_key_down(Key::Left) || Input::get_pad_button_down(PadButton::DpadLeft))
        return FocusDirection::Left;
    if (Input::get_key_down(Key::Right) || Input::get_pad_button_down(PadButton::DpadRight))
        return FocusDirection::Right;
    return std::nullopt;
}

bool pointer_used() {
    if (Input::pointer_locked()) return false;
    for (int b = 0; b < 3; ++b)
        if (Input::get_mouse_button_down(b)) return true;
    return Input::get_axis("Mouse X") != 0.0f || Input::get_axis("Mouse Y") != 0.0f;
}

}  // namespace

// A key or the d-pad moves on its press (its edge), the stick when it is pushed into a
// direction; either repeats while held.
std::optional<FocusDirection> ScreenNavigation::direction() {
    const std::optional<FocusDirection> stick = stick_direction();
    const bool stick_moved = stick && stick != stick_;
    stick_ = stick;
    std::optional<FocusDirection> start = pressed_direction();
    if (!start && stick_moved) start = stick;
    if (start) {
        held_ = start;
        held_for_ = 0.0f;
        next_repeat_ = kRepeatDelay;
        return start;
    }
    const std::optional<FocusDirection> now = held_direction() ? held_direction() : stick;
    if (!now || now != held_) {
        held_.reset();
        return std::nullopt;
    }
    held_for_ += engine::unscaled_delta_time();
    if (held_for_ < next_repeat_) return std::nullopt;
    next_repeat_ += kRepeatInterval;
    return now;
}

void ScreenNavigation::on_update() {
    engine::UiFocus& focus = engine::UiFocus::get();
    // A binding waiting for its key takes every key.
    if (SettingsScreen::capturing()) {
        held_.reset();
        return;
    }
    if (pointer_used()) focus.hide();
    const std::optional<FocusDirection> dir = direction();
    const bool tab = Input::get_key_down(Key::Tab);
    const bool confirm =
        Input::get_key_down(Key::Return) || Input::get_pad_button_down(PadButton::A);
    // A full-screen ad covers the screen: Enter, the pad's A or the back key close it, and
    // nothing under it is walked or clicked.
    if (full_screen_ad_up()) {
        if (confirm) close_full_screen_ad();
        take_back_key();
        return;
    }
    if (!dir && !tab && !confirm) {
        // Nothing asked: follow the screen only while the keys or the pad are in use, and not
        // through the play while nothing has the focus (a dialog ends the play first).
        if (!focus.active() || (!focus.focused() && play_counts())) return;
    }

    const engine::UiLayout layout = engine::UiLayout::compute(engine::ui_screen_size());
    const std::vector<engine::Button*> buttons =
        engine::focusable_buttons(layout, play_counts() ? 1 : 0);
    engine::Button* current = focus.focused();
    if (std::find(buttons.begin(), buttons.end(), current) == buttons.end()) current = nullptr;
    // The screen changed under an active focus: it moves to the new screen's first control.
    if (!current && focus.active()) {
        focus.set(buttons.empty() ? nullptr : buttons.front(), true);
        return;
    }
    if (buttons.empty() || (!dir && !tab && !confirm)) return;

    // The first key after the pointer shows where the focus is, and does nothing else.
    if (!current || !focus.active()) {
        focus.set(current ? current : buttons.front(), true);
        return;
    }
    if (confirm) {
        current->click();
        return;
    }
    if (tab) {
        const bool back = Input::get_key(Key::LeftShift) || Input::get_key(Key::RightShift);
        const auto at = std::find(buttons.begin(), buttons.end(), current) - buttons.begin();
        const auto n = static_cast<long>(buttons.size());
        focus.set(buttons[static_cast<size_t>(((at + (back ? -1 : 1)) % n + n) % n)], true);
        return;
    }
    if (engine::Button* next = engine::focus_neighbour(layout, buttons, *current, *dir))
        focus.set(next, true);
}

void ScreenNavigation::on_disable() {
    engine::UiFocus::get().set(nullptr, false);
    held_.reset();
    stick_.reset();
}
