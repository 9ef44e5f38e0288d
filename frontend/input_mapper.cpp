#include "frontend/input_mapper.hpp"

#include <SDL.h>

#include <utility>

namespace frontend {

using engine::Key;

std::optional<Key> key_for_sdl(int code) {
    switch (code) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:  // a device's back key
            return Key::Escape;
        case SDLK_LALT:
            return Key::LeftAlt;
        case SDLK_LCTRL:
            return Key::LeftControl;
        case SDLK_w:
            return Key::W;
        case SDLK_a:
            return Key::A;
        case SDLK_s:
            return Key::S;
        case SDLK_d:
            return Key::D;
        case SDLK_z:
            return Key::Z;
        case SDLK_SPACE:
            return Key::Space;
        default:
            return std::nullopt;
    }
}

int sdl_key_for(Key k) {
    switch (k) {
        case Key::Escape: return SDLK_ESCAPE;
        case Key::LeftAlt: return SDLK_LALT;
        case Key::LeftControl: return SDLK_LCTRL;
        case Key::W: return SDLK_w;
        case Key::A: return SDLK_a;
        case Key::S: return SDLK_s;
        case Key::D: return SDLK_d;
        case Key::Z: return SDLK_z;
        case Key::Space: return SDLK_SPACE;
        case Key::Count: break;
    }
    return SDLK_UNKNOWN;
}

void InputMapper::key(Key k, bool down) {
    held_[static_cast<int>(k)] = down;
    engine::Input::set_key(k, down);
}

void InputMapper::pointer_motion(float dx, float dy) {
    motion_ += engine::Vec2(dx, dy);
}

void InputMapper::pointer_button(int button, bool down, bool on_ui) {
    if (button < 0 || button > 2) return;
    if (button == 0) {
        if (down && on_ui) {
            interface_press_ = true;
            return;
        }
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

void InputMapper::apply() {
    const engine::Vec2 motion = std::exchange(motion_, engine::Vec2(0.0f));
    engine::Input::set_axis("Mouse X", motion.x * kPointerAxisPerPixel);
    engine::Input::set_axis("Mouse Y", -motion.y * kPointerAxisPerPixel);
    engine::Input::set_axis("Mouse ScrollWheel", std::exchange(wheel_, 0.0f) * 0.1f);
    auto axis = [&](Key plus, Key minus) {
        return (held_[static_cast<int>(plus)] ? 1.0f : 0.0f) -
               (held_[static_cast<int>(minus)] ? 1.0f : 0.0f);
    };
    engine::Input::set_axis("Horizontal", axis(Key::D, Key::A));
    engine::Input::set_axis("Vertical", axis(Key::W, Key::S));
}

}  // namespace frontend
