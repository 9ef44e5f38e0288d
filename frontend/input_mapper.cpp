#include "frontend/input_mapper.hpp"

#include <SDL.h>

#include "engine/core/runtime.hpp"
#include "game/gameplay/GameStates.hpp"
#include "game/gameplay/RX19_Game_Controller.hpp"
#include "kit/player_controller.hpp"
#include "kit/third_person_camera.hpp"

namespace frontend {

using engine::Key;

std::optional<Key> key_for_sdl(int code) {
    switch (code) {
        case SDLK_ESCAPE:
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

void InputMapper::key(Key k, bool down) {
    const int i = static_cast<int>(k);
    if (down && !held_[i]) pressed_[i] = true;
    held_[i] = down;
    engine::Input::set_key(k, down);
}

void InputMapper::pointer_motion(float dx, float dy) {
    motion_ += engine::Vec2(dx, dy);
}

void InputMapper::pointer_button(int button, bool down, bool on_ui) {
    if (button < 0 || button > 2) return;
    buttons_[button] = down;
    if (button == 0) {
        if (!down) {
            fire_ = false;
        } else if (!on_ui) {
            // The first press in the view takes the pointer for aiming; later ones shoot.
            if (aiming_) {
                fire_ = true;
            } else {
                view_clicked_ = true;
            }
        }
    }
    if (button == 1 && down) right_pressed_ = true;
}

void InputMapper::wheel(float amount) {
    wheel_ += amount;
}

namespace {

bool held_and_enabled(const engine::Component& c) {
    return c.is_active_and_enabled();
}

/// The first active and enabled component of a registered class, or nullptr.
engine::Component* first_of(std::string_view type) {
    for (engine::Component* c : engine::runtime().find_components_by_type(type))
        if (held_and_enabled(*c)) return c;
    return nullptr;
}

}  // namespace

void InputMapper::apply() {
    const engine::Vec2 motion = motion_;
    motion_ = engine::Vec2(0.0f);
    engine::Input::set_axis("Mouse X", motion.x * kPointerAxisPerPixel);
    engine::Input::set_axis("Mouse Y", -motion.y * kPointerAxisPerPixel);
    engine::Input::set_axis("Mouse ScrollWheel", wheel_ * 0.1f);
    wheel_ = 0.0f;
    auto axis = [&](Key plus, Key minus) {
        return (held_[static_cast<int>(plus)] ? 1.0f : 0.0f) -
               (held_[static_cast<int>(minus)] ? 1.0f : 0.0f);
    };
    engine::Input::set_axis("Horizontal", axis(Key::D, Key::A));
    engine::Input::set_axis("Vertical", axis(Key::W, Key::S));
    for (int b = 0; b < 3; ++b) engine::Input::set_mouse_button(b, buttons_[b]);

    if (pressed_[static_cast<int>(Key::LeftAlt)]) aiming_ = false;
    const bool zoom = right_pressed_ || pressed_[static_cast<int>(Key::Z)];
    const bool pause = pressed_[static_cast<int>(Key::Escape)];
    right_pressed_ = false;
    for (bool& p : pressed_) p = false;
    drive_player(motion.x, motion.y, zoom, pause);
}

void InputMapper::drive_player(float dx, float dy, bool zoom_pressed, bool pause_pressed) {
    std::vector<kit::PlayerController*> players;
    for (auto* pc : engine::runtime().find_components<kit::PlayerController>(false))
        if (pc->is_active_and_enabled()) players.push_back(pc);

    if (pause_pressed) {
        aiming_ = false;
        // Only a level in play pauses, and only a paused one resumes: with a dialog up
        // (success, failure) the key does nothing.
        for (auto* game : engine::runtime().find_components<RX19_Game_Controller>(false)) {
            if (!game->is_active_and_enabled()) continue;
            // Through the registry, so a failure inside fails that call only.
            if (game->State == GameStates::Start) {
                engine::runtime().call_op(*game, "OnTapPause");
            } else if (game->State == GameStates::Paused) {
                engine::runtime().call_op(*game, "OnTapResume");
            }
            break;
        }
    }
    if (view_clicked_) {
        view_clicked_ = false;
        if (!players.empty() && engine::time_scale() > 0.0f) aiming_ = true;
    }
    if (players.empty()) aiming_ = false;

    const float h = (held_[static_cast<int>(Key::D)] ? 1.0f : 0.0f) -
                    (held_[static_cast<int>(Key::A)] ? 1.0f : 0.0f);
    const float v = (held_[static_cast<int>(Key::W)] ? 1.0f : 0.0f) -
                    (held_[static_cast<int>(Key::S)] ? 1.0f : 0.0f);
    for (kit::PlayerController* pc : players) {
        // A controller that reads the device itself needs nothing from us. For the others we
        // only write what changed, so a script's own settings are left alone.
        if (pc->use_device_input) continue;
        if (aiming_ && (dx != 0.0f || dy != 0.0f))
            if (kit::ThirdPersonCamera* cam = pc->aim_camera())
                pc->set_aim(cam->yaw + dx * kPointerAxisPerPixel * pc->look_sensitivity,
                            cam->pitch + dy * kPointerAxisPerPixel * pc->look_sensitivity);
        if (pc->fire_held() != fire_) pc->set_fire(fire_);
        if (h != 0.0f || v != 0.0f || pc->movement() != engine::Vec2(0.0f))
            if (pc->movement() != engine::Vec2(h, v)) pc->set_movement(h, v);
    }
    if (zoom_pressed) {
        if (engine::Component* zoom = first_of("RX19_Gun_ZoomIn")) {
            engine::runtime().call_op(*zoom, "Zoom_Active");
        } else {
            for (kit::PlayerController* pc : players) pc->set_zoom(!pc->zoomed());
        }
    }
}

}  // namespace frontend
