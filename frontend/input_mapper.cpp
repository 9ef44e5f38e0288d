/*
 * Turns SDL key, pointer and controller events into engine::Input state. Key and button changes
 * are passed on as they arrive, while pointer motion, wheel turns and stick positions wait in
 * members until apply() writes them as named axes. Keys take both paths: each change is also kept
 * in held_, from which apply() builds the movement axes. Motion and wheel are sums that apply()
 * empties, whereas held keys and sticks keep their last value until another event changes them.
 */
#include "frontend/input_mapper.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace frontend {

using engine::Key;
using engine::PadButton;

namespace {

struct KeyCode {
    Key key;
    SDL_Keycode sdl;
};

// Every key the game can bind, with the code an SDL keyboard sends for it.
constexpr KeyCode kKeys[] = {
    {Key::Escape, SDLK_ESCAPE},
    {Key::LeftAlt, SDLK_LALT},
    {Key::LeftControl, SDLK_LCTRL},
    {Key::W, SDLK_w},
    {Key::A, SDLK_a},
    {Key::S, SDLK_s},
    {Key::D, SDLK_d},
    {Key::Z, SDLK_z},
    {Key::Space, SDLK_SPACE},
    {Key::B, SDLK_b},
    {Key::C, SDLK_c},
    {Key::E, SDLK_e},
    {Key::F, SDLK_f},
    {Key::G, SDLK_g},
    {Key::H, SDLK_h},
    {Key::I, SDLK_i},
    {Key::J, SDLK_j},
    {Key::K, SDLK_k},
    {Key::L, SDLK_l},
    {Key::M, SDLK_m},
    {Key::N, SDLK_n},
    {Key::O, SDLK_o},
    {Key::P, SDLK_p},
    {Key::Q, SDLK_q},
    {Key::R, SDLK_r},
    {Key::T, SDLK_t},
    {Key::U, SDLK_u},
    {Key::V, SDLK_v},
    {Key::X, SDLK_x},
    {Key::Y, SDLK_y},
    {Key::Num0, SDLK_0},
    {Key::Num1, SDLK_1},
    {Key::Num2, SDLK_2},
    {Key::Num3, SDLK_3},
    {Key::Num4, SDLK_4},
    {Key::Num5, SDLK_5},
    {Key::Num6, SDLK_6},
    {Key::Num7, SDLK_7},
    {Key::Num8, SDLK_8},
    {Key::Num9, SDLK_9},
    {Key::Up, SDLK_UP},
    {Key::Down, SDLK_DOWN},
    {Key::Left, SDLK_LEFT},
    {Key::Right, SDLK_RIGHT},
    {Key::Return, SDLK_RETURN},
    {Key::Tab, SDLK_TAB},
    {Key::Backspace, SDLK_BACKSPACE},
    {Key::Delete, SDLK_DELETE},
    {Key::LeftShift, SDLK_LSHIFT},
    {Key::RightShift, SDLK_RSHIFT},
    {Key::RightControl, SDLK_RCTRL},
    {Key::RightAlt, SDLK_RALT},
};
// This compares totals, so it relies on each key having a single row.
static_assert(std::size(kKeys) == static_cast<size_t>(Key::Count), "a key without its SDL code");

struct PadCode {
    PadButton button;
    SDL_GameControllerButton sdl;
};

constexpr PadCode kPadButtons[] = {
    {PadButton::A, SDL_CONTROLLER_BUTTON_A},
    {PadButton::B, SDL_CONTROLLER_BUTTON_B},
    {PadButton::X, SDL_CONTROLLER_BUTTON_X},
    {PadButton::Y, SDL_CONTROLLER_BUTTON_Y},
    {PadButton::Back, SDL_CONTROLLER_BUTTON_BACK},
    {PadButton::Start, SDL_CONTROLLER_BUTTON_START},
    {PadButton::LeftStick, SDL_CONTROLLER_BUTTON_LEFTSTICK},
    {PadButton::RightStick, SDL_CONTROLLER_BUTTON_RIGHTSTICK},
    {PadButton::LeftShoulder, SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
    {PadButton::RightShoulder, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
    {PadButton::DpadUp, SDL_CONTROLLER_BUTTON_DPAD_UP},
    {PadButton::DpadDown, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
    {PadButton::DpadLeft, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
    {PadButton::DpadRight, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
};
static_assert(std::size(kPadButtons) == static_cast<size_t>(PadButton::Count),
              "a pad button without its SDL button");

// apply() indexes these names by PadAxis value, so their order must follow that enum.
constexpr const char* kPadAxisNames[] = {"Pad Left X",  "Pad Left Y",       "Pad Right X",
                                         "Pad Right Y", "Pad Left Trigger", "Pad Right Trigger"};

}  // namespace

std::optional<Key> key_for_sdl(int code) {
    // These two codes share a key with a table row, so the way back differs: keypad Enter gives
    // Key::Return, which sdl_key_for() turns into SDLK_RETURN.
    if (code == SDLK_AC_BACK) return Key::Escape;  // a device's back key
    if (code == SDLK_KP_ENTER) return Key::Return;
    for (const KeyCode& k : kKeys)
        if (k.sdl == code) return k.key;
    return std::nullopt;
}

int sdl_key_for(Key k) {
    for (const KeyCode& c : kKeys)
        if (c.key == k) return c.sdl;
    return SDLK_UNKNOWN;
}

std::optional<PadButton> pad_button_for_sdl(int sdl_button) {
    for (const PadCode& p : kPadButtons)
        if (p.sdl == sdl_button) return p.button;
    return std::nullopt;
}

int sdl_pad_button_for(PadButton b) {
    for (const PadCode& p : kPadButtons)
        if (p.button == b) return p.sdl;
    return SDL_CONTROLLER_BUTTON_INVALID;
}

void InputMapper::key(Key k, bool down) {
    // Kept as well as forwarded, because apply() needs to know which movement keys are still down.
    // k is used as an index unchecked, so it must be below Key::Count.
    held_[static_cast<int>(k)] = down;
    engine::Input::set_key(k, down);
}

void InputMapper::pointer_motion(float dx, float dy) {
    // Several events can arrive between two apply() calls, so they add up: (3, -1) then (2, 4)
    // leaves (5, 3).
    motion_ += engine::Vec2(dx, dy);
}

void InputMapper::pointer_button(int button, bool down, bool on_ui) {
    if (button < 0 || button > 2) return;
    if (button == 0) {
        if (down && on_ui) {
            interface_press_ = true;
            return;
        }
        // The remembered press decides here, not on_ui. A press that starts on the interface and
        // is let go over the game is still swallowed, so the game gets no release without its
        // press.
        if (!down && interface_press_) {
            interface_press_ = false;
            return;
        }
    }
    engine::Input::set_mouse_button(button, down);
}

void InputMapper::wheel(float amount) {
    wheel_ += amount;
}

void InputMapper::pad_button(int pad, PadButton b, bool down) {
    if (pad < 0 || pad >= kPads) return;
    pad_held_[pad][static_cast<int>(b)] = down;
    bool any = false;
    // If pads 0 and 1 both hold b, letting go on pad 0 leaves it down for the engine, because pad
    // 1's entry is still true.
    for (const auto& p : pad_held_) any = any || p[static_cast<int>(b)];
    engine::Input::set_pad_button(b, any);
}

void InputMapper::pad_axis(int pad, PadAxis axis, int raw) {
    if (pad < 0 || pad >= kPads) return;
    // Clamping first keeps the range symmetric: -32768 would otherwise come out slightly below -1.
    float v = static_cast<float>(std::clamp(raw, -32767, 32767)) / 32767.0f;
    if (axis == PadAxis::LeftY || axis == PadAxis::RightY) v = -v;  // up is positive
    if (axis == PadAxis::LeftTrigger || axis == PadAxis::RightTrigger) v = std::max(0.0f, v);
    pad_axes_[pad][static_cast<int>(axis)] = v;
}

void InputMapper::pad_removed(int pad) {
    if (pad < 0 || pad >= kPads) return;
    // Going through pad_button() keeps a button down while another pad holds it. The cleared axes
    // reach the engine at the next apply().
    for (int b = 0; b < static_cast<int>(PadButton::Count); ++b)
        pad_button(pad, static_cast<PadButton>(b), false);
    for (float& a : pad_axes_[pad]) a = 0.0f;
}

void InputMapper::set_pads(int count) {
    engine::Input::set_pad_connected(count > 0);
}

void InputMapper::apply() {
    // Reading and zeroing together makes motion count for one frame; with no new events the axes
    // are written as 0. Ten pixels down give -10 * 0.05 = -0.5, as y is flipped to point up.
    const engine::Vec2 motion = std::exchange(motion_, engine::Vec2(0.0f));
    engine::Input::set_axis("Mouse X", motion.x * kPointerAxisPerPixel);
    engine::Input::set_axis("Mouse Y", -motion.y * kPointerAxisPerPixel);
    engine::Input::set_axis("Mouse ScrollWheel", std::exchange(wheel_, 0.0f) * 0.1f);
    auto axis = [&](Key plus, Key minus) {
        // Opposite keys cancel, so W and S together give 0.
        return (held_[static_cast<int>(plus)] ? 1.0f : 0.0f) -
               (held_[static_cast<int>(minus)] ? 1.0f : 0.0f);
    };
    engine::Input::set_axis("Horizontal", axis(Key::D, Key::A));
    engine::Input::set_axis("Vertical", axis(Key::W, Key::S));
    // Several pads: each axis is the one pushed furthest.
    for (int a = 0; a < static_cast<int>(PadAxis::Count); ++a) {
        float v = 0.0f;
        // Magnitudes are compared but the signed value is kept: -0.8 beats 0.5. On a tie the lower
        // pad index stays.
        for (const auto& p : pad_axes_)
            if (std::abs(p[a]) > std::abs(v)) v = p[a];
        engine::Input::set_axis(kPadAxisNames[a], v);
    }
}

}  // namespace frontend
