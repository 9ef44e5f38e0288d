#include "game/combat/Activedeer1.hpp"

#include "engine/core/log.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/animator.hpp"
#include "game/combat/CharterScript.hpp"
#include "game/combat/Chartertwoo.hpp"
#include "game/combat/RUVKane_CharacterHealth.hpp"
#include "game/gameplay/RX19_Panels_Handler.hpp"
#include "game/gameplay/game_registry.hpp"
#include "kit/character_motor.hpp"

void Activedeer1::RunnDeer() {
    // 1. The deer that was hit does not run; neither does a dead one.
    if (auto* health = get_component<RUVKane_CharacterHealth>(); health && health->IsDeath) return;
    if (auto* motor = get_component<kit::CharacterMotor>(); motor && motor->is_dead()) return;
    // 2. The flight is logged.
    engine::debug_log("Runnn Deer");
    // 3. The calm follower stops, the flight's follower starts.
    if (auto* calm = get_component<Chartertwoo>()) calm->set_enabled(false);
    if (auto* flight = get_component<CharterScript>()) flight->set_enabled(true);
    // 4. The running animation.
    if (auto* animator = get_component<engine::Animator>()) animator->play("Run");
    // 5. Keeps to the ground: only the height stays free.
    if (auto* body = get_component<engine::Rigidbody>())
        body->set_constraints(engine::RigidbodyConstraints::FreezePositionX |
                              engine::RigidbodyConstraints::FreezePositionZ |
                              engine::RigidbodyConstraints::FreezeRotation);
}

void Activedeer1::on_start() {
    // A herd manager's start: it runs once, the first time the component is enabled.
    if (!Isactivemanger) return;
    for (const engine::ObjectRef& deer : deers) deer->require_component<Activedeer1>().RunnDeer();
}

void Activedeer1::on_trigger_enter(engine::Collider& other) {
    if (object().name() != kEscapeZoneName) return;
    if (!other.object().compare_tag(tags::Enemy)) return;
    engine::debug_log("Failllllll");
    RX19_Panels_Handler::instance->FailedBecause(FailureCause::Escaped);
    // Fires once.
    if (auto* zone = get_component<engine::Collider>()) zone->set_enabled(false);
}

void Activedeer1::describe(engine::TypeBuilder<Activedeer1>& t) {
    t.field("FinalPath", &Activedeer1::FinalPath);
    t.field("Isactivemanger", &Activedeer1::Isactivemanger);
    t.field("deers", &Activedeer1::deers);
    t.op("RunnDeer", &Activedeer1::RunnDeer);
}
ENGINE_REGISTER_COMPONENT(Activedeer1)
