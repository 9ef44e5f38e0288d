#pragma once
// Which level of detail a piece of scenery is drawn at (no GL here, so tests can check it).
#include <cmath>
#include <cstddef>

namespace frontend {

/// Levels 0, 1 and 2 are the kind's model, whole and simplified twice; level 3 is its
/// impostor, a picture of the whole model on one quad turned to the eye.
inline constexpr std::size_t kVegetationLevels = 4;
inline constexpr std::size_t kImpostorLevel = 3;

/// How much nearer a view of fov degrees (vertical) brings things than the unzoomed 60
/// degrees: distances times this are the distances the eye sees them at.
inline float zoom_scale(float fov_degrees) {
    constexpr float kHalfUnzoomed = 0.57735027f;  // tan(30 degrees)
    return std::tan(fov_degrees * 0.5f * 0.017453293f) / kHalfUnzoomed;
}

/// The level for the picture of the view: by the distance the eye sees it at (metres times
/// the zoom's narrowing, so the scope keeps the detail of what it brings near).
inline std::size_t vegetation_level(float seen) {
    return seen < 140.0f ? 0 : seen < 250.0f ? 1 : kImpostorLevel;
}

/// The level for a shadow map: the middle model in the near cascades, the roughest in the far
/// one (an impostor's flat quad casts no true shadow).
inline std::size_t vegetation_shadow_level(int cascade) {
    return cascade >= 2 ? 2 : 1;
}

}  // namespace frontend
