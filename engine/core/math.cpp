/*
 * Does the engine's rotation and angle arithmetic on top of glm. Angles come in and go out in
 * degrees; radians appear only around the trigonometric calls. euler() and euler_angles() must
 * agree on one multiplication order, since the second reads its angles from the matrix which that
 * order produces. The interpolating functions share clamp(), so a t beyond 0 or 1 stops at an end.
 */
#include "engine/core/math.hpp"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

float wrap360(float a) {
    float r = std::fmod(a, 360.0f);
    // fmod keeps the sign of a, so -90 becomes 270; a tiny negative can round up to exactly 360
    // here, which the next line turns into 0.
    if (r < 0.0f) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

}  // namespace

Quat angle_axis(float degrees, Vec3 axis) {
    return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

Quat euler(Vec3 d) {
    // Roll first, then pitch, then yaw.
    return angle_axis(d.y, kUp) * angle_axis(d.x, kRight) * angle_axis(d.z, kForward);
}

Vec3 euler_angles(Quat q) {
    q = glm::normalize(q);
    const Mat4 m = glm::mat4_cast(q);
    // m = Ry * Rx * Rz; column-major: m[col][row].
    const float sin_x = -m[2][1];
    float x, y, z;
    // Past this limit cos x is near zero and yaw and roll turn about the same axis: (90, 30, 10)
    // comes back as (90, 20, 0).
    if (std::fabs(sin_x) < 0.9999f) {
        x = std::asin(std::clamp(sin_x, -1.0f, 1.0f));
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: put everything into yaw.
        x = sin_x > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {wrap360(glm::degrees(x)), wrap360(glm::degrees(y)), wrap360(glm::degrees(z))};
}

Quat look_rotation(Vec3 forward, Vec3 up) {
    if (glm::length(forward) < 1e-6f) return Quat{1, 0, 0, 0};
    Vec3 f = glm::normalize(forward);
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) {
        // Looking straight up or down: pick any right axis.
        r = glm::cross(Vec3{0, 0, 1}, f);
        if (glm::length(r) < 1e-6f) r = Vec3{1, 0, 0};
    }
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m;
    m[0] = r;
    m[1] = u;
    m[2] = f;
    return glm::normalize(glm::quat_cast(m));
}

float clamp(float v, float lo, float hi) {
    return std::min(std::max(v, lo), hi);
}

float lerp(float a, float b, float t) {
    return a + (b - a) * clamp(t, 0.0f, 1.0f);
}

float delta_angle(float a, float b) {
    // From 350 to 10 fmod gives -340, which becomes 20; from 10 to 350 it gives 340, then -20.
    float d = std::fmod(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

float lerp_angle(float a, float b, float t) {
    return a + delta_angle(a, b) * clamp(t, 0.0f, 1.0f);
}

Vec3 lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * clamp(t, 0.0f, 1.0f);
}
Vec4 lerp(Vec4 a, Vec4 b, float t) {
    return a + (b - a) * clamp(t, 0.0f, 1.0f);
}

Quat lerp(Quat a, Quat b, float t) {
    t = clamp(t, 0.0f, 1.0f);
    // b and -b are the same rotation; flipping takes the shorter way round.
    if (glm::dot(a, b) < 0.0f) b = -b;
    Quat r{a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
           a.z + (b.z - a.z) * t};
    return glm::normalize(r);
}

Vec3 move_towards(Vec3 current, Vec3 target, float max_delta) {
    Vec3 d = target - current;
    float len = glm::length(d);
    if (len <= max_delta || len < 1e-9f) return target;
    return current + d / len * max_delta;
}

float angle_between(Vec3 a, Vec3 b) {
    float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-9f || lb < 1e-9f) return 0.0f;
    // Rounding can push the cosine just past 1, where acos gives NaN.
    float c = clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f);
    return glm::degrees(std::acos(c));
}

}  // namespace engine
