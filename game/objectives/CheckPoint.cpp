#include "game/objectives/CheckPoint.hpp"

#include "engine/core/log.hpp"
#include "engine/physics/physics.hpp"
#include "game/gameplay/game_registry.hpp"
#include "game/objectives/KTOne_ObjectiveHandler.hpp"

void CheckPoint::on_collision_enter(const engine::Collision& c) {
    // The other collider's object: the player's root collider carries the tag.
    engine::Object* other = c.other.get();
    if (!other || !other->compare_tag(tags::Player)) return;
    KTOne_ObjectiveHandler::instance->Progressed();
    engine::debug_log("checkpoint");
    // Gone for the rest of the level, so the player's touch counts once.
    object().set_active(false);
}

void CheckPoint::describe(engine::TypeBuilder<CheckPoint>&) {}
ENGINE_REGISTER_COMPONENT(CheckPoint)
