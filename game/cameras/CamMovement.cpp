/*
 * Turns the camera to Parent every frame and lets it sink while its local height exceeds 4.5; each
 * trigger callback pushes it the opposite way.
 */
#include "game/cameras/CamMovement.hpp"

#include "engine/core/runtime.hpp"

void CamMovement::on_update() {
    engine::Object& cam = object();
    cam.look_at(Parent->position());
    if (cam.local_position().y > 4.5f) {
        const float dt = engine::delta_time();
        cam.set_position(cam.position() + engine::Vec3{0.0f, -4.0f * dt, 4.0f * dt});
    }
}

void CamMovement::on_trigger_stay(engine::Collider&) {
    engine::Object& cam = object();
    // A fixed step per callback, not scaled by frame time.
    cam.set_position(cam.position() + engine::Vec3{0.0f, 0.2f, -0.2f});
}

void CamMovement::describe(engine::TypeBuilder<CamMovement>& t) {
    t.field("Parent", &CamMovement::Parent);
}
ENGINE_REGISTER_COMPONENT(CamMovement)
