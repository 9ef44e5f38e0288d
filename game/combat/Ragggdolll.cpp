#include "game/combat/Ragggdolll.hpp"

#include "engine/physics/physics.hpp"
#include "engine/physics/ragdoll.hpp"
#include "kit/character_motor.hpp"

namespace {

// How hard the killing shot throws the body: metres per second given to a body of 70 kg.
constexpr float kShotPush = 2.2f;

}  // namespace

void Ragggdolll::on_start() {
    if (deers.empty())
        if (auto* rig = get_component<engine::RagdollRig>()) deers = rig->bones();
    // The animated body moves the bones.
    for (const engine::ObjectRef& bone : deers) {
        bone->require_component<engine::Rigidbody>().set_kinematic(true);
        auto& capsule = bone->require_component<engine::CapsuleCollider>();
        capsule.set_trigger(true);
        capsule.set_enabled(false);
    }
}

void Ragggdolll::ACtiveraggDoll() {
    // The first time, the bones take the body's pose of the moment (a corpse stays as it lies).
    auto* rig = get_component<engine::RagdollRig>();
    const bool first = rig && !rig->limp();
    if (first) rig->pose_bones();
    for (const engine::ObjectRef& bone : deers) {
        bone->require_component<engine::Rigidbody>().set_kinematic(false);
        auto& capsule = bone->require_component<engine::CapsuleCollider>();
        capsule.set_trigger(false);
        capsule.set_enabled(true);
    }
    if (!first) return;
    for (engine::Object* o = &object(); o; o = o->parent())
        if (auto* motor = o->get_component<kit::CharacterMotor>()) {
            if (const auto& shot = motor->last_shot())
                rig->push(shot->point, shot->direction * (kShotPush * rig->mass));
            break;
        }
}

void Ragggdolll::describe(engine::TypeBuilder<Ragggdolll>& t) {
    t.field("deers", &Ragggdolll::deers);
    t.op("ACtiveraggDoll", &Ragggdolll::ACtiveraggDoll);
}
ENGINE_REGISTER_COMPONENT(Ragggdolll)
