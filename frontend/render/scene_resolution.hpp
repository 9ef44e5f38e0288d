#pragma once
// At what share of the window's resolution the 3D scene is drawn (no GL here, so tests can
// check it).
#include <algorithm>

#include "frontend/render/vegetation_lod.hpp"

namespace frontend {

/// The preset's share of the window, except through the scope: a shot is aimed there at a
/// deer's outline a few pixels wide, so a view narrower than kFullResolutionZoom of the
/// unzoomed one is drawn at the window's own resolution. The bullet camera and the orbit
/// view keep the preset's share.
inline constexpr float kFullResolutionZoom = 0.75f;

inline float scene_resolution(float preset_share, float fov_degrees) {
    if (zoom_scale(fov_degrees) < kFullResolutionZoom) return 1.0f;
    return std::clamp(preset_share, 0.25f, 1.0f);
}

}  // namespace frontend
