#pragma once
// The authored objective model: each level of a mission is a list of objectives, each objective
// a kind plus the enemies and props that belong to it. Scene files author these records inside
// the objective handler's AllObjectives list.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/type_registry.hpp"

enum class ObjectiveTypes : std::int32_t {
    Secure = 0,  // reach or take something; the carry stance follows
    Kill = 1,    // kill the objective's enemies
    Rescue = 2,  // bring the carried person or thing to safety; the carry stance ends
};
ENGINE_ENUM_NAMES(ObjectiveTypes, {{0, "Secure"}, {1, "Kill"}, {2, "Rescue"}})

/// One enemy or prop of an objective: a copy of Template at AObject, or AObject itself.
struct AssociatedObject {
    bool DisableOnNext = false;
    engine::TemplateRef Template;
    engine::ObjectRef AObject;
    engine::ObjectRef Instanced;  // the copy, set at run time

    static void describe(engine::RecordBuilder<AssociatedObject>& r);
};

/// One objective of a level.
struct Objective {
    ObjectiveTypes type = ObjectiveTypes::Secure;
    bool SwitchPlayer = false;
    engine::ObjectRef PositionRef;
    bool Use = false;
    std::vector<engine::ObjectRef> AsociatedObjectsToEnable;
    std::vector<engine::ObjectRef> AsociatedObjectsToDisable;
    std::vector<AssociatedObject> AsociatedObjects;
    // What the HUD's guide says and shows (ObjectiveGuide); the handler does not read these.
    std::string Step;                 // what to do, as the HUD's step line says it
    std::string Done;                 // the line shown when it is done (a general one when empty)
    engine::ObjectRef Carried;        // shown with the player in the carry stance that follows
    engine::ObjectRef ShownWhenDone;  // shown once it is done (what was brought to safety)

    static void describe(engine::RecordBuilder<Objective>& r);
};

/// One level of a mission: its objectives in play order (the other fields are for the author).
struct Level {
    bool SwitchPlayer = false;
    engine::ObjectRef PositionRef;
    std::string Name;
    std::vector<Objective> All;

    static void describe(engine::RecordBuilder<Level>& r);
};
