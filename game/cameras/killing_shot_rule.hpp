#pragma once
// The killing-shot rule, run for every hit of the player's gun: a shot at the last enemy of the
// current kill objective with 20 health or less starts the bullet camera instead of hitting.
#include <optional>

#include "engine/core/handle.hpp"
#include "kit/extension_points.hpp"

/// Health at or below which the last enemy is finished by the bullet camera.
inline constexpr float kKillingShotHealth = 20.0f;
/// Time scale of the bullet flight.
inline constexpr float kBulletTimeScale = 0.1f;

/// Decides what a hit of the player's gun does (the kit's shot-rule hook).
void killing_shot_rule(kit::Shot& shot);

/// The shot that started the bullet camera, kept until its flight ends so that a flight
/// without a target can still deliver it as an ordinary hit.
struct PendingKillShot {
    engine::ObjectRef target;
    kit::HitRecord record;
    bool ai_was_enabled = true;
    bool mover_was_enabled = false;
};

/// The pending killing shot, if a bullet flight is under way.
std::optional<PendingKillShot>& pending_kill_shot();

/// True while the bullet camera's view is up: from the killing shot through the bullet's flight
/// and the target's fall until the view returns to the main camera (or the level ends on it).
bool bullet_camera_up();
