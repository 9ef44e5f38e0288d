#include "app/autopilot/skill_brain.hpp"

#include <algorithm>
#include <cmath>

namespace app {
namespace {

constexpr float kPi = 3.14159265358979f;
// The crosshair is on the point a person means when within this many degrees (about a pixel
// of the unzoomed view), and a hurried shot goes within this many.
constexpr float kOnTarget = 0.15f;
constexpr float kHurryWindow = 1.0f;
// A settled shot waits for the view to be this still (degrees a second).
constexpr float kSteady = 3.0f;
// A lead is looked at for this long before walking toward it, and walked toward for this long.
constexpr double kLookBeforeWalking = 1.5;
constexpr double kApproach = 3.0;
// While walking, the view is turned toward the way ahead within this many degrees.
constexpr float kWalkCone = 30.0f;
// The scope is not toggled again sooner than this (seconds).
constexpr double kZoomRepeat = 0.4;

float length(Aim a) {
    return std::hypot(a.yaw, a.pitch);
}

/// goal - from, the heading wrapped.
Aim difference(Aim goal, Aim from) {
    return {heading_difference(goal.yaw, from.yaw), goal.pitch - from.pitch};
}

Aim plus(Aim a, Aim b) {
    return {a.yaw + b.yaw, a.pitch + b.pitch};
}

}  // namespace

float heading_difference(float a, float b) {
    return std::remainder(a - b, 360.0f);
}

SkillBrain::SkillBrain(const Skill& skill, std::uint32_t seed) : skill_(skill), random_(seed) {}

float SkillBrain::gauss(float sigma) {
    if (sigma <= 0.0f) return 0.0f;
    // Box-Muller by hand: the standard library's normal distribution differs between
    // implementations, and a seed must give the same moves everywhere.
    const double u1 = (static_cast<double>(random_()) + 1.0) / 4294967297.0;
    const double u2 = static_cast<double>(random_()) / 4294967296.0;
    return static_cast<float>(sigma * std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * kPi * u2));
}

void SkillBrain::draw_shot(float distance, bool zoomed) {
    const float sigma = (skill_.aim_error + skill_.aim_error_per_100m * distance / 100.0f) *
                        (zoomed ? skill_.scope_error_factor : 1.0f);
    error_ = {gauss(sigma), gauss(sigma)};
    hurried_ = static_cast<double>(random_()) / 4294967296.0 < skill_.hurried_shot_chance;
}

Aim SkillBrain::sway() const {
    if (!was_zoomed_ || skill_.scope_settle_time <= 0.0f) return {};
    const float t = static_cast<float>(clock_ - zoomed_at_);
    const float amplitude = skill_.scope_sway * std::max(0.0f, 1.0f - t / skill_.scope_settle_time);
    return {amplitude * std::sin(2.0f * kPi * 0.9f * t),
            0.7f * amplitude * std::cos(2.0f * kPi * 0.6f * t)};
}

Aim SkillBrain::turn_toward(Aim goal, float dt, float max_rate) {
    const Aim d = difference(goal, hand_);
    const float dist = length(d);
    const float acc = skill_.turn_acceleration;
    // The speed wanted: toward the goal, no faster than the rate, and slow enough to stop on it
    // in whole frames (v dt + (v - a dt) dt + ... reaches no farther than dist).
    const float unit = acc * dt * dt;
    const float braking =
        unit > 0.0f ? acc * dt * (std::sqrt(0.25f + 2.0f * dist / unit) - 0.5f) : max_rate;
    const float want = dist > 1e-5f ? std::min(max_rate, braking) : 0.0f;
    const Aim wanted = dist > 1e-5f ? Aim{d.yaw / dist * want, d.pitch / dist * want} : Aim{};
    Aim change{wanted.yaw - speed_.yaw, wanted.pitch - speed_.pitch};
    const float most = acc * dt;
    if (const float c = length(change); c > most)
        change = {change.yaw / c * most, change.pitch / c * most};
    speed_ = plus(speed_, change);
    // A hand overshoots a little rather than stop dead: it comes back in the frames after.
    if (dist < 1e-4f && length(speed_) <= most) {
        hand_ = goal;
        speed_ = {};
    } else {
        hand_ = plus(hand_, Aim{speed_.yaw * dt, speed_.pitch * dt});
    }
    hand_.yaw = std::remainder(hand_.yaw, 360.0f);
    return hand_;
}

Aim SkillBrain::coast(float dt) {
    // Slowing to a stop, as fast as the acceleration allows.
    const float s = length(speed_);
    const float left = std::max(0.0f, s - skill_.turn_acceleration * dt);
    speed_ = s > 0.0f ? Aim{speed_.yaw / s * left, speed_.pitch / s * left} : Aim{};
    hand_ = plus(hand_, Aim{speed_.yaw * dt, speed_.pitch * dt});
    hand_.yaw = std::remainder(hand_.yaw, 360.0f);
    return hand_;
}

float SkillBrain::walk_input() const {
    return std::fmod(clock_, 1.0) < skill_.walk_speed ? 1.0f : 0.0f;
}

void SkillBrain::zoom_to(bool want, const Sight& s, Moves& m) {
    if (s.zoomed == want || clock_ - zoom_toggled_at_ < kZoomRepeat) return;
    m.toggle_zoom = true;
    zoom_toggled_at_ = clock_;
}

Moves SkillBrain::think(const Sight& s) {
    clock_ += s.dt;
    // The view as the game has it: the hands start from there, and follow it when the game
    // turned it by itself (a new position, the bullet camera's return).
    const float slack = 1.0f + 2.0f * length(speed_) * s.dt;
    if (!hand_known_ || length(difference(s.view, out_)) > slack) {
        hand_ = s.view;
        speed_ = {};
        hand_known_ = true;
    }
    if (s.zoomed && !was_zoomed_) zoomed_at_ = clock_;
    const bool zoom_changed = s.zoomed != was_zoomed_;
    was_zoomed_ = s.zoomed;
    Moves m;
    if (!s.in_play) {
        speed_ = {};
        out_ = s.view;
        return m;
    }

    // What was seen lately is remembered for a while.
    for (const SeenTarget& t : s.targets) seen_[t.id] = Memory{t.at, clock_};
    for (auto it = seen_.begin(); it != seen_.end();)
        it = clock_ - it->second.seen_at > skill_.memory ? seen_.erase(it) : std::next(it);

    // The target: the one being dealt with while it is in sight, else the one nearest the
    // crosshair, reacted to after the reaction time.
    const SeenTarget* chosen = nullptr;
    for (const SeenTarget& t : s.targets)
        if (t.id == target_) chosen = &t;
    if (!chosen && !seen_.count(target_)) {
        for (const SeenTarget& t : s.targets)
            if (!chosen || length(difference(t.at, hand_)) < length(difference(chosen->at, hand_)))
                chosen = &t;
        if (chosen) {
            target_ = chosen->id;
            reaction_left_ = std::max(0.5f * skill_.reaction_time,
                                      skill_.reaction_time + gauss(skill_.reaction_spread));
            draw_shot(chosen->distance, s.zoomed);
        } else {
            target_ = 0;
        }
    } else if (chosen && zoom_changed) {
        draw_shot(chosen->distance, s.zoomed);
    }

    if (chosen) {
        m = engage(s, *chosen);
    } else if (target_ != 0) {
        // Out of sight: looked for where it was last seen.
        m.turn = turn_toward(seen_[target_].at, s.dt, skill_.turn_rate);
    } else if (s.lead) {
        m = follow(s, *s.lead);
    } else {
        m = scan(s);
    }
    if (m.turn) m.turn = plus(*m.turn, sway());
    out_ = m.turn.value_or(s.view);
    return m;
}

Moves SkillBrain::engage(const Sight& s, const SeenTarget& t) {
    Moves m;
    approach_until_ = -1.0;
    looked_at_lead_ = 0.0;
    if (reaction_left_ > 0.0f) {
        reaction_left_ -= s.dt;
        m.turn = coast(s.dt);
        return m;
    }
    const bool want_zoom = t.distance > skill_.scope_distance;
    zoom_to(want_zoom, s, m);
    const Aim goal = plus(t.at, error_);
    turn_toward(goal, s.dt, skill_.turn_rate);
    m.turn = hand_;
    // Fired when the crosshair (with the scope's sway) is on the point meant, the view still
    // and the scope settled; a hurried shot goes as soon as it is near.
    const float off = length(difference(goal, plus(hand_, sway())));
    const bool settled = !s.zoomed || clock_ - zoomed_at_ >= skill_.scope_settle_time;
    const bool ready = s.can_fire && s.zoomed == want_zoom && !m.toggle_zoom;
    if (ready && ((off <= kOnTarget && settled && length(speed_) <= kSteady) ||
                  (hurried_ && off <= kHurryWindow))) {
        m.fire = true;
        draw_shot(t.distance, s.zoomed);
    }
    return m;
}

Moves SkillBrain::follow(const Sight& s, const Lead& lead) {
    Moves m;
    const bool walking = lead.reach || clock_ < approach_until_;
    if (walking) {
        zoom_to(false, s, m);
        const Aim way{lead.walk_heading, std::clamp(lead.look.pitch, -10.0f, 10.0f)};
        m.turn = turn_toward(way, s.dt, skill_.turn_rate);
        if (std::fabs(heading_difference(lead.walk_heading, hand_.yaw)) < kWalkCone)
            m.forward = walk_input();
        return m;
    }
    // A target known to be there but not in sight: looked at (through the scope when far),
    // then walked toward.
    zoom_to(lead.distance > skill_.scope_distance, s, m);
    m.turn = turn_toward(lead.look, s.dt, skill_.turn_rate);
    if (length(difference(lead.look, hand_)) < 5.0f) {
        looked_at_lead_ += s.dt;
        if (looked_at_lead_ > kLookBeforeWalking) {
            looked_at_lead_ = 0.0;
            approach_until_ = clock_ + kApproach;
        }
    }
    return m;
}

Moves SkillBrain::scan(const Sight& s) {
    Moves m;
    zoom_to(false, s, m);
    const Aim ahead{hand_.yaw + 90.0f * scan_direction_, 4.0f};
    m.turn = turn_toward(ahead, s.dt, std::min(skill_.scan_rate, skill_.turn_rate));
    return m;
}

}  // namespace app
