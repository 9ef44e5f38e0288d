#include "game/combat/Ragggdolll.hpp"

#include "engine/physics/physics.hpp"

void Ragggdolll::on_start() {
    // The animated body moves the bones.
    for (const engine::ObjectRef& bone : deers) {
        bone->require_component<engine::Rigidbody>().set_kinematic(true);
        auto& capsule = bone->require_component<engine::CapsuleCollider>();
        capsule.set_trigger(true);
        capsule.set_enabled(false);
    }
}

void Ragggdolll::ACtiveraggDoll() {
    for (const engine::ObjectRef& bone : deers) {
        bone->require_component<engine::Rigidbody>().set_kinematic(false);
        auto& capsule = bone->require_component<engine::CapsuleCollider>();
        capsule.set_trigger(false);
        capsule.set_enabled(true);
    }
}

void Ragggdolll::describe(engine::TypeBuilder<Ragggdolll>& t) {
    t.field("deers", &Ragggdolll::deers);
    t.op("ACtiveraggDoll", &Ragggdolll::ACtiveraggDoll);
}
ENGINE_REGISTER_COMPONENT(Ragggdolll)
