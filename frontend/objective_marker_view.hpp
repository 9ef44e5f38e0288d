#pragma once
// The objective marker in the view: where the objective guide (game/objectives/ObjectiveGuide)
// says the place of the current objective is, a marker with the distance to it over the
// picture, or at the screen's edge, pointing toward it, when it lies outside the view.
#include "engine/core/math.hpp"

struct ImDrawList;
struct ImFont;

namespace frontend {

/// Adds the marker (if the guide shows one) to dl for a window of screen pixels; the distance is
/// written in font at px pixels.
void draw_objective_marker(ImDrawList* dl, engine::Vec2 screen, ImFont* font, float px);

}  // namespace frontend
