/*
 * Keeps the object at the target's position plus an offset on every update, leaving its rotation
 * alone.
 */
#include "game/cameras/CamFollow.hpp"

#include "engine/core/log.hpp"

void CamFollow::Refresh() {
    if (!target) {
        engine::log_warning("Missing target ref !");
        return;
    }
    // Local passes the offset through the target's transform, so it turns with the target; World
    // adds it along fixed axes.
    if (offsetPositionSpace == CamFollowSpace::Local)
        object().set_position(target->transform_point(offsetPosition));
    else
        object().set_position(target->position() + offsetPosition);
}

void CamFollow::describe(engine::TypeBuilder<CamFollow>& t) {
    t.field("target", &CamFollow::target);
    t.field("offsetPosition", &CamFollow::offsetPosition);
    t.field("offsetPositionSpace", &CamFollow::offsetPositionSpace);
    t.field("lookAt", &CamFollow::lookAt);
}
ENGINE_REGISTER_COMPONENT(CamFollow)
