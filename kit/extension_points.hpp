#pragma once
// The places where a game extends the kit. Each is a hook the game fills in at start-up; an
// empty hook means the kit's own behaviour (nothing extra, never paused, every hit delivered).
#include <functional>
#include <optional>

#include "engine/core/handle.hpp"
#include "engine/physics/physics.hpp"
#include "kit/hit_record.hpp"

namespace kit {

class CharacterMotor;
class Gun;

/// A hit the shot resolution has found, handed to the shot rule before anything is delivered.
struct Shot {
    Gun* gun = nullptr;
    engine::ObjectRef target;  // the hit collider's object
    engine::RaycastHit hit;    // the ray's hit (pointers valid during the call only)
    HitRecord record;          // what "OnHit" carries when the hit is delivered
    /// Sends "OnHit" with record to target (once; later calls do nothing).
    std::function<void()> deliver;
    /// Set by a rule that lands the hit later itself (the bullet camera): the shot then shows
    /// no impact of its own.
    bool lands_later = false;
};

struct ExtensionPoints {
    /// An AI-driven character has just died (first "OnDead").
    static inline std::function<void(CharacterMotor&)> on_ai_death;
    /// The player character has just died (first "OnDead").
    static inline std::function<void(CharacterMotor&)> on_player_death;
    /// True while motors and AI controllers are to hold still.
    static inline std::function<bool()> is_paused;
    /// Decides what a hit of the player's gun does; it delivers the hit by calling
    /// shot.deliver(). Unset: every hit is delivered. A rule that throws is logged once and
    /// that shot delivers nothing (the kill and death hooks fail the same way, alone).
    static inline std::function<void(Shot&)> shot_rule;
    /// Runs at the end of CharacterMotor::respawn() (the game restores health there).
    static inline std::function<void(CharacterMotor&)> respawn;

    /// True when the is_paused hook is set and says so.
    static bool paused() { return is_paused && is_paused(); }
    /// Empties every hook (tests).
    static void reset() {
        on_ai_death = nullptr;
        on_player_death = nullptr;
        is_paused = nullptr;
        shot_rule = nullptr;
        respawn = nullptr;
    }
};

}  // namespace kit
