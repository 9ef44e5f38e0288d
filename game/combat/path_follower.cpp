#include "game/combat/path_follower.hpp"

#include <cmath>

#include "engine/core/runtime.hpp"

void PathFollower::on_start() {
    Targets.clear();
    if (pathsGiven)
        for (const engine::ObjectRef& c : pathsGiven->children()) Targets.push_back(c);
    counter = 0;
}

void PathFollower::on_update() {
    engine::Object& self = object();
    const engine::Vec3 F = self.forward();
    const engine::Vec3 O = self.position() + frontoffSets;
    // Our own colliders (on this object and below it) do not block us; anything else does,
    // wherever it sits in the scene.
    hit = engine::Physics::raycast_ignoring(self, O, F, kRayLength);
    if (hit && hit->object && hit->object->name() == kBlockerName) return;
    move_step();
}

void PathFollower::move_step() {
    if (isCollideWithPoliceCar) return;
    if (Targets.empty()) return;  // nothing to follow: stay put
    engine::Object& self = object();
    const engine::Vec3 waypoint = Targets.at(static_cast<size_t>(counter))->position();
    self.set_position(
        engine::move_towards(self.position(), waypoint, speed * engine::delta_time()));
    // Stay level: look at the waypoint at our own height. On the waypoint itself there is no
    // direction to turn to.
    const engine::Vec3 pos = self.position();
    const engine::Vec3 level{waypoint.x, pos.y, waypoint.z};
    if (glm::length(level - pos) > 1e-4f) self.look_at(level);
    const float d = glm::length(pos - waypoint);
    if (d < kReached && !isComplete) {
        if (counter == static_cast<int>(Targets.size()) - 1)
            isComplete = true;
        else
            ++counter;
        return;
    }
    if (isComplete && d < kReached) {
        isComplete = false;
        counter = 0;
    }
}
