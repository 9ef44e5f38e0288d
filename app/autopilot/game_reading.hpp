#pragma once
// What the autopilot reads of the game to decide what to do: whether a thing is dead, where
// its middle is, which part of it a shot should go to, the checkpoint in it, what a ray from the
// view meets first, and a way around what stands in the way.
#include <optional>

#include "engine/core/math.hpp"
#include "engine/physics/physics.hpp"

namespace engine {
class Object;
}  // namespace engine

namespace app {

/// A character whose motor or health says it is dead.
bool is_dead(engine::Object& o);
/// An object's centre: its collider's centre when it has one, else its position.
engine::Vec3 centre_of(engine::Object& o);
/// True when o is root or lies under it.
bool is_within(const engine::Object* o, const engine::Object& root);
/// The part of o a shot should go to: o itself when it can be hurt (a character or a vehicle
/// with health), else a live child tagged "MissionObj" or carrying health (a fuel barrel).
engine::Object* shootable_part(engine::Object& o);
/// A checkpoint the player walks into: o or a child of it.
engine::Object* checkpoint_of(engine::Object& o);
float flat_distance(engine::Vec3 a, engine::Vec3 b);
/// The first thing a ray from `from` toward point meets (a little beyond it), other than the
/// player and the dead.
std::optional<engine::RaycastHit> first_hit(engine::Vec3 from, engine::Vec3 point);
/// The heading (degrees) to walk from pos toward goal: straight, or turned aside as little as
/// will clear what stands within 3 m (goal_object itself does not stand in the way).
float clear_heading(engine::Vec3 pos, engine::Vec3 goal, const engine::Object* goal_object);

}  // namespace app
