/*
 * Casts 32 rays in two rings round the shooter, keeps the nearest accepted hit of them all, and
 * turns the sound's path by way of that point into a delay.
 */
#include "kit/echo.hpp"

#include <cmath>

#include "engine/audio/audio.hpp"
#include "engine/physics/physics.hpp"

namespace kit {

Echo find_echo(engine::Vec3 origin, engine::Vec3 facing, engine::Vec3 listener,
               float fallback_distance, float min_distance, float max_distance) {
    constexpr int kAround = 16;
    constexpr float kElevations[] = {3.0f, 12.0f};  // degrees above the horizon
    Echo best;
    float nearest = max_distance;
    for (float elevation : kElevations)
        for (int i = 0; i < kAround; ++i) {
            // Steps of 22.5 degrees from +z: i = 4 gives 90, which points along +x.
            const float yaw = glm::radians(360.0f * static_cast<float>(i) / kAround);
            const float up = glm::radians(elevation);
            const engine::Vec3 dir(std::sin(yaw) * std::cos(up), std::sin(up),
                                   std::cos(yaw) * std::cos(up));
            // The first solid thing out past the shooter's own surroundings.
            for (const auto& hit : engine::Physics::raycast_all(origin, dir, max_distance)) {
                // Near hits are passed over rather than ending the ray; the break further down
                // needs the hits ordered nearest first.
                if (hit.distance < min_distance) continue;
                if (hit.distance < nearest) {
                    nearest = hit.distance;
                    best.point = hit.point;
                    best.found = true;
                }
                break;
            }
        }
    if (!best.found) {
        // Flattened so that a steep aim still puts the point at the full distance; straight up or
        // down falls back on kForward.
        engine::Vec3 flat(facing.x, 0.0f, facing.z);
        flat = glm::length(flat) > 1e-4f ? glm::normalize(flat) : engine::kForward;
        best.point = origin + flat * fallback_distance;
    }
    const float path = glm::length(best.point - origin) + glm::length(listener - best.point);
    best.delay = path / engine::kSpeedOfSound;
    return best;
}

}  // namespace kit
