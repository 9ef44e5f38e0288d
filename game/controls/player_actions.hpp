#pragma once
// What the player's devices ask for this frame, by the player's settings: the bound keys and
// pointer buttons, and the gamepad (left stick moves, right stick aims, right trigger fires,
// left trigger zooms, Start pauses). The sticks pass a radial dead zone and a response curve,
// so a worn stick rests still and small deflections aim finely. The gameplay's input rules
// (game/gameplay/player_input.hpp) decide what counts when.
#include "engine/core/math.hpp"
#include "game/controls/player_settings.hpp"

/// Degrees a full deflection of the aim stick turns the view per second, at 100 %.
inline constexpr float kStickTurnRate = 150.0f;
/// The aim stick's response: deflection beyond the dead zone, raised to this power.
inline constexpr float kStickCurve = 2.0f;

/// A stick's deflection after a radial dead zone (0..1 of its travel) and a response curve
/// (the power of the deflection beyond the dead zone, rescaled to 0..1): 0 inside the dead
/// zone, the same direction, at most 1 long.
engine::Vec2 stick_response(engine::Vec2 raw, float dead_zone, float curve);
/// The raw deflection stick_response maps to response (its inverse, for a response up to 1
/// long): what a pad must be pushed to for a wanted turn.
engine::Vec2 stick_deflection_for(engine::Vec2 response, float dead_zone, float curve);

struct PlayerActions {
    bool fire_by_pointer = false;  // a bound pointer button is held or was pressed
    bool fire_by_device = false;   // a bound key, or the right trigger
    bool zoom_pressed = false;
    bool zoom_released = false;
    bool pause =
        false;  // the pause binding (but Escape, the back key's) or the pad's Start, released
    engine::Vec2 move{0.0f};          // x right, y forward, each -1..1
    engine::Vec2 look_pointer{0.0f};  // pointer motion, in pointer axis units (y up)
    engine::Vec2 look_stick{0.0f};    // the aim stick after its dead zone and curve (y up)
};

/// Reads this frame's actions; keeps the triggers' state between frames (a trigger is pulled
/// past half its travel and let go below a third of it).
class PlayerActionReader {
  public:
    PlayerActions read(const PlayerSettings& settings);

  private:
    bool fire_trigger_ = false;
    bool zoom_trigger_ = false;
};

/// Degrees the view turns per unit of pointer axis (x yaw, y pitch up) with the settings:
/// base (the kit's look_sensitivity) times the sensitivity, the scoped one while zoomed; y
/// negative when the look is inverted.
engine::Vec2 pointer_look_scale(const PlayerSettings& settings, float base, bool zoomed);
/// Degrees per second the view turns per unit of stick response, the same way.
engine::Vec2 stick_look_scale(const PlayerSettings& settings, bool zoomed);
