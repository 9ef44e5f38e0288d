#pragma once
// Vectors, rotations and the angle conventions of the engine.
// +y is up, +z forward, +x right. Euler angles are degrees, applied z, then x, then y
// (roll, pitch, yaw); a yaw of +90 turns +z into +x, a positive pitch looks down.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr Vec3 kForward{0.0f, 0.0f, 1.0f};
inline constexpr Vec3 kUp{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 kRight{1.0f, 0.0f, 0.0f};

/// Rotation from Euler angles in degrees (x pitch, y yaw, z roll), applied z, x, y.
Quat euler(Vec3 degrees);
/// Rotation from Euler angles in degrees.
inline Quat euler(float x, float y, float z) {
    return euler(Vec3{x, y, z});
}
/// Euler angles in degrees, each in [0, 360), of a rotation (inverse of euler()).
Vec3 euler_angles(Quat q);
/// Rotation of angle degrees about axis.
Quat angle_axis(float degrees, Vec3 axis);
/// Rotation whose forward (+z) is along forward and whose up is as close to up as possible.
/// Identity when forward has no length.
Quat look_rotation(Vec3 forward, Vec3 up = kUp);

/// Linear interpolation, t clamped to [0, 1].
float lerp(float a, float b, float t);
/// Interpolation of angles in degrees along the shorter way, t clamped to [0, 1].
float lerp_angle(float a, float b, float t);
/// Component-wise linear interpolation, t clamped to [0, 1].
Vec3 lerp(Vec3 a, Vec3 b, float t);
Vec4 lerp(Vec4 a, Vec4 b, float t);
/// Normalised linear quaternion interpolation, t clamped to [0, 1].
Quat lerp(Quat a, Quat b, float t);
/// Moves current toward target by at most max_delta.
Vec3 move_towards(Vec3 current, Vec3 target, float max_delta);
/// Unsigned angle in degrees between two vectors.
float angle_between(Vec3 a, Vec3 b);
/// Value clamped to [lo, hi].
float clamp(float v, float lo, float hi);
/// Shortest difference b - a of two angles in degrees, in [-180, 180].
float delta_angle(float a, float b);

}  // namespace engine
