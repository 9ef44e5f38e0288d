#include "game/cameras/SmoothFollow.hpp"

#include "engine/core/runtime.hpp"

void SmoothFollow::CameraSwitch(engine::ObjectRef, float, float) {}

void SmoothFollow::follow_step() {
    if (!target) return;
    engine::Object& t = *target;
    engine::Object& self = object();
    const float dt = engine::delta_time();
    // 1.-2. Where the camera wants to be, and where it is: yaw and height.
    const float wanted_yaw = t.euler_angles_world().y + X;
    const float wanted_height = t.position().y + height;
    float current_yaw = self.euler_angles_world().y;
    float current_height = self.position().y;
    // 3.-4. Eases toward the wanted yaw and height.
    current_yaw = engine::lerp_angle(current_yaw, wanted_yaw, rotationDamping * dt);
    current_height = engine::lerp(current_height, wanted_height, heightDamping * dt);
    // 5.-6. Stands distance behind the target at the eased yaw and height.
    const engine::Quat current_rotation = engine::euler(0.0f, current_yaw, 0.0f);
    engine::Vec3 position = t.position() - (current_rotation * engine::kForward) * distance;
    position.y = current_height;
    self.set_position(position);
    // 7. Looks at the target.
    self.look_at(t.position() + offset);
}

void SmoothFollow::on_late_update() {
    if (Mode == SmoothFollowUpdateMode::Late) follow_step();
}

void SmoothFollow::on_fixed_update() {
    if (Mode == SmoothFollowUpdateMode::Fixed) follow_step();
}

void SmoothFollow::describe(engine::TypeBuilder<SmoothFollow>& t) {
    t.field("target", &SmoothFollow::target);
    t.field("offset", &SmoothFollow::offset);
    t.field("distance", &SmoothFollow::distance);
    t.field("height", &SmoothFollow::height);
    t.field("heightDamping", &SmoothFollow::heightDamping);
    t.field("rotationDamping", &SmoothFollow::rotationDamping);
    t.field("X", &SmoothFollow::X);
    t.field("Y", &SmoothFollow::Y);
    t.field("Mode", &SmoothFollow::Mode);
}
ENGINE_REGISTER_COMPONENT(SmoothFollow)
