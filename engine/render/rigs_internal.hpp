#pragma once
// Private to engine/render: the makers of the rigs and the small helpers they share.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/render/animator.hpp"
#include "engine/render/rig.hpp"

namespace engine::rigs {

std::unique_ptr<Rig> make_deer();
std::unique_ptr<Rig> make_human();
/// jeep, truck, tank, helicopter, jet, turret.
std::unique_ptr<Rig> make_machine(std::string_view kind);

/// A turn about a bone's own x axis, degrees: its tail swings toward the bone's +z (for a bone
/// along the body, nose down; for a bone pointing up, forward; for a leg, backward).
inline Quat pitch(float degrees) {
    return angle_axis(degrees, Vec3(1.0f, 0.0f, 0.0f));
}
/// A turn about a bone's own y axis (along the bone), degrees.
inline Quat roll(float degrees) {
    return angle_axis(degrees, Vec3(0.0f, 1.0f, 0.0f));
}
/// A turn about a bone's own z axis, degrees.
inline Quat bank(float degrees) {
    return angle_axis(degrees, Vec3(0.0f, 0.0f, 1.0f));
}

inline float smooth(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

inline float wrap01(float x) {
    return x - std::floor(x);
}

/// How much of each gait a speed asks for: the gaits' natural speeds in rising order; a speed
/// between two shares them linearly, one beyond the ends takes the end gait.
inline std::vector<float> gait_weights(const std::vector<float>& speeds, float speed) {
    std::vector<float> w(speeds.size(), 0.0f);
    if (speeds.empty()) return w;
    if (speed <= speeds.front()) {
        w.front() = 1.0f;
        return w;
    }
    for (std::size_t i = 0; i + 1 < speeds.size(); ++i)
        if (speed <= speeds[i + 1]) {
            const float t = (speed - speeds[i]) / (speeds[i + 1] - speeds[i]);
            w[i] = 1.0f - t;
            w[i + 1] = t;
            return w;
        }
    w.back() = 1.0f;
    return w;
}

/// How far a state change has faded in: 0 at the change, 1 after seconds.
inline float fade_in(const Animator& a, float seconds) {
    return a.previous_state().empty() ? 1.0f : std::clamp(a.state_time() / seconds, 0.0f, 1.0f);
}

/// A bone mask: 1 for the named bones (their index in skeleton), 0 elsewhere.
inline std::vector<float> mask_of(const Skeleton& s,
                                  std::initializer_list<std::pair<const char*, float>> bones) {
    std::vector<float> m(s.size(), 0.0f);
    for (const auto& [name, w] : bones) {
        const int i = s.find(name);
        if (i >= 0) m[static_cast<std::size_t>(i)] = w;
    }
    return m;
}

}  // namespace engine::rigs
