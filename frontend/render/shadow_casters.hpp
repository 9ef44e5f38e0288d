#pragma once
// Which things can cast a shadow a cascade's map is read for (no GL here, so tests can check
// it). A cascade is read by the pixels of one slice of the eye's view; a caster matters when
// the sunlight it stops can reach that slice: when the caster, swept along the sunlight, meets
// the slice. Everything else in the cascade's box (the ground under the eye in the far maps,
// trees behind the eye with the sun in its face) is left out of the map.
#include <array>

#include "engine/core/math.hpp"
#include "engine/terrain/height_field.hpp"

namespace frontend {

/// A slice of a view with the sunlight's direction: six planes, normals inward.
struct CasterVolume {
    std::array<engine::Vec4, 6> planes{};
    engine::Vec3 light{0.0f, -1.0f, 0.0f};  // where sunlight goes (unit length)

    /// The slice of depths near..far of a view from eye along fwd (right and up its other
    /// axes), tan_x and tan_y the tangents of its half angles; every plane pushed out by
    /// margin metres.
    static CasterVolume slice(engine::Vec3 eye, engine::Vec3 fwd, engine::Vec3 right,
                              engine::Vec3 up, float tan_x, float tan_y, float near, float far,
                              float margin, engine::Vec3 light);

    /// Whether something inside the box lo..hi can shade a point of the slice.
    bool may_shade(engine::Vec3 lo, engine::Vec3 hi) const;
    /// The same for a sphere.
    bool may_shade(engine::Vec3 centre, float radius) const;
    /// Whether p lies inside the slice, and inset metres inside each of its planes.
    bool holds(engine::Vec3 p, float inset = 0.0f) const;
};

/// The steepest rise of the ground's surface, metres up a metre across, on any of its
/// triangles (whichever way each cell is split).
float steepest_slope(const engine::HeightField& ground);

/// Whether ground no steeper than steepest can shade anything on or above it in sunlight going
/// along light: only where the sun stands lower than the slope, since a ray toward a higher
/// sun climbs faster than the ground can.
bool ground_may_shade(float steepest, engine::Vec3 light);

}  // namespace frontend
