/*
 * After every frame, casts a ray backwards from the parent's position and eases the camera toward
 * the point that ray reaches.
 */
#include "game/cameras/wallDetcZ.hpp"

#include "engine/core/runtime.hpp"

void wallDetcZ::on_start() {
    // Replaces any target the scene had set.
    target = engine::ObjectRef(object().parent());
}

void wallDetcZ::on_late_update() {
    engine::Object& cam = object();
    const engine::Vec3 direction = cam.rotation() * -engine::kForward;
    const engine::Vec3 origin = target->position();
    // With nothing in the way d is distance, 5 by default; an obstacle 2 units off makes it 2.
    const float d = AdjustLineOfSight(origin, direction);
    // At smooth 10 and a 0.02 s frame, a fifth of the gap is closed.
    cam.set_position(
        engine::lerp(cam.position(), origin + direction * d, smooth * engine::delta_time()));
}

float wallDetcZ::AdjustLineOfSight(engine::Vec3 origin, engine::Vec3 direction) {
    const auto hit =
        engine::Physics::raycast(origin, direction, distance,
                                 engine::LayerMask(static_cast<std::uint32_t>(lineOfSightMask)));
    return hit ? hit->distance : distance;
}

void wallDetcZ::describe(engine::TypeBuilder<wallDetcZ>& t) {
    t.field("pivot", &wallDetcZ::pivot);
    t.field("target", &wallDetcZ::target);
    t.field("distance", &wallDetcZ::distance);
    t.field("lineOfSightMask", &wallDetcZ::lineOfSightMask);
    t.field("smooth", &wallDetcZ::smooth);
}
ENGINE_REGISTER_COMPONENT(wallDetcZ)
