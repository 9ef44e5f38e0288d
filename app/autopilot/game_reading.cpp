/*
 * Reads the scene for the autopilot: whether an object is dead, which part of it can be shot,
 * where its checkpoint is, what a ray meets first and which heading is open. Pilot::think picks a
 * part or checkpoint through these functions; engage and walk_to then use the ray and heading
 * results to choose between firing and moving. Nothing is kept between calls, so each answer
 * reflects the current frame.
 */
#include "app/autopilot/game_reading.hpp"

#include <algorithm>
#include <cmath>

#include "app/autopilot/scene_index.hpp"
#include "engine/core/object.hpp"
#include "engine/terrain/terrain.hpp"
#include "game/combat/RUVKane_CharacterHealth.hpp"
#include "game/gameplay/game_registry.hpp"
#include "game/objectives/CheckPoint.hpp"
#include "kit/character_motor.hpp"
#include "kit/player_controller.hpp"

namespace app {

using engine::Object;
using engine::Vec3;

// Either component is enough to report death; an object with neither counts as alive.
bool is_dead(Object& o) {
    if (auto* m = o.get_component<kit::CharacterMotor>(); m && m->is_dead()) return true;
    if (auto* h = o.get_component<RUVKane_CharacterHealth>(); h && (h->IsDeath || h->Health <= 0))
        return true;
    return false;
}

Vec3 centre_of(Object& o) {
    if (auto* c = o.get_component<engine::Collider>()) return o.transform_point(c->center);
    return o.position();
}

bool is_within(const Object* o, const Object& root) {
    for (; o; o = o->parent())
        if (o == &root) return true;
    return false;
}

// Tagged children come first, so they are found even when the object itself is dead.
Object* shootable_part(Object& o) {
    if (!o.active_in_hierarchy()) return nullptr;
    for (const engine::ObjectRef& cr : o.children())
        if (Object* c = cr.get(); c && c->active_in_hierarchy() &&
                                  c->compare_tag(tags::MissionObj) &&
                                  c->get_component<engine::Collider>() && !is_dead(*c))
            return c;
    // This answer is final: a dead object yields null here, and its children's health is not
    // tried.
    if (o.get_component<RUVKane_CharacterHealth>() && o.get_component<engine::Collider>())
        return is_dead(o) ? nullptr : &o;
    for (const engine::ObjectRef& cr : o.children())
        if (Object* c = cr.get(); c && c->active_in_hierarchy() &&
                                  c->get_component<RUVKane_CharacterHealth>() &&
                                  c->get_component<engine::Collider>() && !is_dead(*c))
            return c;
    return nullptr;
}

Object* checkpoint_of(Object& o) {
    if (!o.active_in_hierarchy()) return nullptr;
    if (o.get_component<CheckPoint>() && o.get_component<engine::Collider>()) return &o;
    if (auto* cp = o.get_component_in_children<CheckPoint>()) return &cp->object();
    return nullptr;
}

float flat_distance(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

std::optional<engine::RaycastHit> first_hit(Vec3 from, Vec3 point) {
    const Vec3 d = point - from;
    const float len = glm::length(d);
    // Dividing by a length near zero would spoil the direction, so coinciding points count as no
    // hit.
    if (len < 1e-4f) return std::nullopt;
    const engine::LayerMask mask = ~engine::layer_bit(2);
    if (kit::PlayerController* pc = SceneIndex::player())
        return engine::Physics::raycast_ignoring(pc->object(), from, d / len, len + 2.0f, mask);
    // The ray runs 2 units past the point, so a surface just behind it is still met.
    return engine::Physics::raycast(from, d / len, len + 2.0f, mask);
}

// Yaw 0 faces +z and 90 faces +x. With base 90, if 90 and 120 are blocked and 60 is open, the
// result is 60.
float clear_heading(Vec3 pos, Vec3 goal, const Object* goal_object) {
    const float base = glm::degrees(std::atan2(goal.x - pos.x, goal.z - pos.z));
    const float dist = flat_distance(pos, goal);
    for (float off : {0.0f, 30.0f, -30.0f, 60.0f, -60.0f, 90.0f, -90.0f, 135.0f, -135.0f}) {
        const float a = glm::radians(base + off);
        const Vec3 dir{std::sin(a), 0.0f, std::cos(a)};
        const Vec3 from = pos + Vec3{0.0f, 0.9f, 0.0f};
        // Looks at most 3 units ahead, to which first_hit adds its 2.
        const Vec3 to = from + dir * std::min(dist, 3.0f);
        auto hit = first_hit(from, to);
        // The ground ahead is walked over, up a slope as on the level: only what stands on it
        // is in the way.
        const bool ground = hit && hit->object && hit->object->get_component<engine::Terrain>();
        if (!hit || ground || (goal_object && is_within(hit->object.get(), *goal_object)))
            return base + off;
    }
    // Every heading was blocked, so head straight for the goal.
    return base;
}

}  // namespace app
