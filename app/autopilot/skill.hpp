#pragma once
// A playing skill: the limits of a person at the controls, which the human-limited autopilot
// keeps to (content/skills/NAME.yaml). Every time is in real seconds and every angle in degrees
// of the view.
#include <string>
#include <vector>

namespace app {

struct Skill {
    std::string name;
    // Seconds from a target first seen (or the next one chosen) to the first move toward it:
    // the mean and the spread (one standard deviation) of a draw, never below half the mean.
    float reaction_time = 0.4f;
    float reaction_spread = 0.1f;
    // The view turns at most this fast (degrees a second), and gains or loses speed at most
    // this fast (degrees a second, per second).
    float turn_rate = 180.0f;
    float turn_acceleration = 720.0f;
    // Aim error, one standard deviation in degrees, drawn anew for each shot: aim_error at
    // point-blank range, aim_error_per_100m more for each 100 m, times scope_error_factor
    // through the scope.
    float aim_error = 0.3f;
    float aim_error_per_100m = 0.3f;
    float scope_error_factor = 0.4f;
    // The scope sways by scope_sway degrees when it comes up, dying away over
    // scope_settle_time seconds; a settled shot waits for it.
    float scope_settle_time = 0.6f;
    float scope_sway = 1.0f;
    // Targets farther than this (metres) are shot through the scope.
    float scope_distance = 40.0f;
    // The chance that a shot goes as soon as the crosshair is near the target, without waiting
    // for the aim or the scope to settle.
    float hurried_shot_chance = 0.1f;
    // The share of the time spent walking while on the way somewhere (the rest: stopping to
    // look), walked as one second windows.
    float walk_speed = 0.85f;
    // A target is noticed when it looks at least this tall on a view 720 pixels high, is on
    // the screen and nothing stands between.
    float notice_size = 5.0f;
    // Seconds a target out of sight is still looked for where it was last seen.
    float memory = 3.0f;
    // Degrees a second the view sweeps while looking around for something to do.
    float scan_rate = 60.0f;
};

/// The names of the skills under content_dir/skills, sorted, and "perfect" (the machine's aim,
/// which knows where everything is).
std::vector<std::string> skill_names(const std::string& content_dir);

/// Reads content_dir/skills/NAME.yaml; throws engine::ContentError
/// ("content/skills/NAME.yaml:LINE: what is wrong") for a missing file, an unknown key or a
/// value out of range.
Skill load_skill(const std::string& content_dir, const std::string& name);

}  // namespace app
