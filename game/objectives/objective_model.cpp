/*
 * Binds the authored fields of a level, its objectives and their objects to string keys, each
 * record nesting the next through a list. Scene data refers to the keys, so a key keeps its odd
 * spelling even if the member is renamed.
 */
#include "game/objectives/objective_model.hpp"

void AssociatedObject::describe(engine::RecordBuilder<AssociatedObject>& r) {
    r.field("DisableOnNext", &AssociatedObject::DisableOnNext);
    r.field("Template", &AssociatedObject::Template);
    r.field("AObject", &AssociatedObject::AObject);
    r.field("Instanced", &AssociatedObject::Instanced);
}

void Objective::describe(engine::RecordBuilder<Objective>& r) {
    r.field("type", &Objective::type);
    r.field("SwitchPlayer", &Objective::SwitchPlayer);
    r.field("PositionRef", &Objective::PositionRef);
    r.field("Use", &Objective::Use);
    r.field("AsociatedObjectsToEnable", &Objective::AsociatedObjectsToEnable);
    r.field("AsociatedObjectsToDisable", &Objective::AsociatedObjectsToDisable);
    r.field("AsociatedObjects", &Objective::AsociatedObjects);
    r.field("Step", &Objective::Step);
    r.field("Done", &Objective::Done);
    // ObjectiveGuide activates this only for the latest completed Secure objective, while the
    // player's animator has Carry set.
    r.field("Carried", &Objective::Carried);
    r.field("ShownWhenDone", &Objective::ShownWhenDone);
}

void Level::describe(engine::RecordBuilder<Level>& r) {
    r.field("SwitchPlayer", &Level::SwitchPlayer);
    r.field("PositionRef", &Level::PositionRef);
    r.field("Name", &Level::Name);
    // List position matters: at Progress 1, entry 0 is done and entry 1 is current.
    r.field("All", &Level::All);
}
