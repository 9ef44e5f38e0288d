/*
 * Turns player input, set by calls or read from the device, into commands for the aim camera,
 * animator, motor and gun. Fire, zoom and movement are stored first and applied by the next update
 * that is not paused, while set_aim, aim_at and fire_once act at once. With use_device_input on,
 * the polled values replace the stored ones each such update, so values set by calls do not last.
 */
#include "kit/player_controller.hpp"

#include <cmath>

#include "engine/core/input.hpp"
#include "engine/core/runtime.hpp"
#include "engine/render/animator.hpp"
#include "kit/character_motor.hpp"
#include "kit/extension_points.hpp"
#include "kit/gun.hpp"
#include "kit/third_person_camera.hpp"

namespace kit {

void PlayerController::describe(engine::TypeBuilder<PlayerController>& t) {
    t.field("camera", &PlayerController::camera);
    t.field("use_device_input", &PlayerController::use_device_input);
    t.field("look_sensitivity", &PlayerController::look_sensitivity);
    t.field("normal_state", &PlayerController::normal_state);
    t.field("zoom_state", &PlayerController::zoom_state);
    t.op("set_fire", &PlayerController::set_fire);
    t.op("set_zoom", &PlayerController::set_zoom);
}
ENGINE_REGISTER_COMPONENT(PlayerController)

ThirdPersonCamera* PlayerController::aim_camera() const {
    if (ThirdPersonCamera* c = camera.get()) return c;
    auto all = engine::runtime().find_components<ThirdPersonCamera>();
    return all.empty() ? nullptr : all.front();
}

void PlayerController::set_aim(float yaw, float pitch) {
    if (ThirdPersonCamera* cam = aim_camera()) {
        cam->yaw = yaw;
        cam->set_pitch(pitch);  // places the camera too
    }
}

void PlayerController::aim_at(engine::Vec3 point) {
    ThirdPersonCamera* cam = aim_camera();
    if (!cam) return;
    // Two passes: the orbit position depends on the angles, so settle it once more.
    for (int pass = 0; pass < 2; ++pass) {
        const engine::Vec3 d = point - cam->object().position();
        const float flat = std::sqrt(d.x * d.x + d.z * d.z);
        // A point at the camera itself gives no direction, so the current aim is kept.
        if (flat < 1e-6f && std::fabs(d.y) < 1e-6f) return;
        // Yaw is measured from +z toward +x, and y is negated because a positive pitch looks down:
        // d = (3, -3, 0) gives yaw 90 and pitch 45.
        set_aim(glm::degrees(std::atan2(d.x, d.z)), glm::degrees(std::atan2(-d.y, flat)));
    }
}

void PlayerController::set_movement(float x, float z, float seconds) {
    move_ = {engine::clamp(x, -1.0f, 1.0f), engine::clamp(z, -1.0f, 1.0f)};
    move_left_ = seconds;
}

bool PlayerController::fire_once() {
    auto* motor = get_component<CharacterMotor>();
    if (!motor || motor->is_dead()) return false;
    Gun* gun = motor->current_gun();
    return gun && gun->fire();
}

void PlayerController::read_device_input() {
    using engine::Input;
    if (ThirdPersonCamera* cam = aim_camera()) {
        const float dx = Input::get_axis("Mouse X"), dy = Input::get_axis("Mouse Y");
        if (dx != 0.0f || dy != 0.0f)
            set_aim(cam->yaw + dx * look_sensitivity, cam->pitch - dy * look_sensitivity);
    }
    fire_ = Input::get_mouse_button(0);
    zoom_ = Input::get_mouse_button(1);
    move_ = {Input::get_axis("Horizontal"), Input::get_axis("Vertical")};
    // The axes are read afresh each frame, so a countdown left by a timed set_movement must not
    // run on and clear them.
    move_left_ = -1.0f;
}

void PlayerController::on_update() {
    if (ExtensionPoints::paused()) return;
    if (use_device_input) read_device_input();
    ThirdPersonCamera* cam = aim_camera();
    if (cam) cam->set_state(zoom_ ? zoom_state : normal_state);
    // Zoomed in, the hunter has the rifle at his shoulder.
    if (auto* animator = get_component<engine::Animator>()) animator->set_bool("Aim", zoom_);

    // The camera state and the Aim flag above still follow the zoom for a dead character; movement
    // and firing stop here.
    auto* motor = get_component<CharacterMotor>();
    if (!motor || motor->is_dead()) return;
    // Movement is relative to where the player aims; the body faces the aim heading.
    const float yaw = cam ? cam->yaw : object().euler_angles_world().y;
    const engine::Quat heading = engine::euler(0.0f, yaw, 0.0f);
    const engine::Vec3 dir = heading * engine::Vec3{move_.x, 0.0f, move_.y};
    // Diagonal input (1, 1) has length 1.41, so the cap keeps it from being faster than straight
    // input.
    const float mag = std::fmin(1.0f, glm::length(move_));
    motor->set_movement(dir, mag);
    motor->set_look_target(object().position() + heading * engine::kForward * 10.0f);
    // The countdown runs after the motor got its input, so even 0 seconds moves for one update.
    // With 0.5 seconds and frames of 0.2, movement is applied on three updates; set_movement then
    // resets move_left_ to -1, which idles this block.
    if (move_left_ >= 0.0f) {
        move_left_ -= engine::delta_time();
        if (move_left_ <= 0.0f) set_movement(0.0f, 0.0f);
    }
    // A held trigger asks for a shot every update; no timing is kept here, so the pace is the
    // gun's to limit.
    if (fire_) fire_once();
}

}  // namespace kit
