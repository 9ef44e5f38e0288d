#pragma once
// What a gun hands the object it hit, with the message "OnHit".
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"

namespace kit {

struct HitRecord {
    engine::Vec3 position{0.0f};  // world point where the shot's ray met the collider
    engine::Vec3 normal{0.0f};    // opposite to the shot's direction (not the surface normal)
    float damage = 0.0f;          // the firing gun's damage
    engine::ObjectRef attacker;   // the character that fired
};

/// Name of the message a resolved hit is delivered under.
inline constexpr const char* kHitMessage = "OnHit";
/// Name of the message that tells a character it died.
inline constexpr const char* kDeadMessage = "OnDead";

}  // namespace kit
