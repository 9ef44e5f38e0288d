#pragma once
// The human-limited player's decisions, apart from the game: from what the player perceives in
// one frame (Sight) to what its hands do (Moves), within the limits of a Skill. It reacts to a
// target only after its reaction time, turns the view no faster than its turn rate and gains
// speed no faster than its acceleration, aims with an error that grows with distance and
// shrinks in the scope, waits for the scope to settle (unless the shot is a hurried one), walks
// with pauses, and looks around when it sees nothing to do. Its random draws come from its own
// generator, so the same seed and the same sights give the same moves.
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <vector>

#include "app/autopilot/skill.hpp"

namespace app {

/// A direction of the view, in degrees: the heading (yaw) and the pitch (positive looks down).
struct Aim {
    float yaw = 0.0f;
    float pitch = 0.0f;
};

/// A target the player has noticed this frame.
struct SeenTarget {
    std::uint64_t id = 0;
    Aim at;                 // the view that puts the crosshair on its middle
    float distance = 0.0f;  // metres from the view
};

/// Where to go when no target is in sight.
struct Lead {
    Aim look;                   // toward the thing (a target out of sight, a checkpoint)
    float distance = 0.0f;      // metres to it
    float walk_heading = 0.0f;  // the heading to walk it by (around what stands in the way)
    bool reach = false;         // the thing is a place to walk into (else one to find and shoot)
};

/// What the player perceives in one frame.
struct Sight {
    float dt = 0.0f;                  // real seconds since the last frame
    Aim view;                         // where the view points now
    bool zoomed = false;              // the scope is up
    bool can_fire = false;            // the gun would fire now
    bool in_play = true;              // the level is being played: no dialog, no slow motion
    std::vector<SeenTarget> targets;  // the targets noticed now (on screen, in plain sight)
    std::optional<Lead> lead;         // where to head when none is
};

/// What the hands do in this frame.
struct Moves {
    std::optional<Aim> turn;  // turn the view to this
    bool fire = false;
    bool toggle_zoom = false;
    float forward = 0.0f;  // 1 walks forward, 0 stands
};

class SkillBrain {
  public:
    SkillBrain(const Skill& skill, std::uint32_t seed);

    /// The moves for one frame.
    Moves think(const Sight& sight);

    /// The target being dealt with (0: none).
    std::uint64_t target() const { return target_; }

  private:
    /// The hands one frame nearer to goal, no faster than max_rate and within the
    /// acceleration; returns where they are.
    Aim turn_toward(Aim goal, float dt, float max_rate);
    /// The hands one frame on, slowing to a stop.
    Aim coast(float dt);
    /// A new aim error for the next shot at a target distance metres away.
    void draw_shot(float distance, bool zoomed);
    float gauss(float sigma);
    /// The scope's sway now (zero once it has settled).
    Aim sway() const;
    Moves engage(const Sight& s, const SeenTarget& t);
    Moves follow(const Sight& s, const Lead& lead);
    Moves scan(const Sight& s);
    /// Walks in one-second windows: walk_speed of each one, then a pause.
    float walk_input() const;
    void zoom_to(bool want, const Sight& s, Moves& m);

    Skill skill_;
    std::mt19937 random_;
    double clock_ = 0.0;  // real seconds seen so far
    Aim hand_;            // where the hands hold the view (before the sway)
    Aim out_;             // the view asked for last
    bool hand_known_ = false;
    Aim speed_;  // degrees a second, yaw and pitch
    std::uint64_t target_ = 0;
    float reaction_left_ = 0.0f;
    Aim error_;                // this shot's aim error
    bool hurried_ = false;     // this shot goes as soon as the crosshair is near
    double zoomed_at_ = -1e9;  // when the scope last came up
    double zoom_toggled_at_ = -1e9;
    bool was_zoomed_ = false;
    struct Memory {
        Aim at;
        double seen_at = 0.0;
    };
    std::map<std::uint64_t, Memory> seen_;  // targets seen lately, by id
    double looked_at_lead_ = 0.0;           // seconds the view has been on a lead without seeing it
    double approach_until_ = -1.0;          // walking toward the lead until then
    float scan_direction_ = 1.0f;
};

/// The difference a - b of two headings, from -180 to 180 degrees.
float heading_difference(float a, float b);

}  // namespace app
