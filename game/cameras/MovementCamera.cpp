/*
 * Circles the object about the spot where target stood at start, at a rate of 20 * speedMove per
 * second; later target movement is ignored.
 */
#include "game/cameras/MovementCamera.hpp"

#include "engine/core/runtime.hpp"

void MovementCamera::on_update() {
    object().rotate_around(point, engine::kUp, 20.0f * speedMove * engine::delta_time());
}

void MovementCamera::describe(engine::TypeBuilder<MovementCamera>& t) {
    t.field("target", &MovementCamera::target);
    t.field("speedMove", &MovementCamera::speedMove);
    t.field("point", &MovementCamera::point);
}
ENGINE_REGISTER_COMPONENT(MovementCamera)
