#pragma once
// What the window shows, as text: the controls a click reaches and where, the texts on screen,
// the enemies in sight and where they are drawn, the crosshair, the pointer and whether the
// bullet camera shows the view. Tests and tools
// outside the game read it to act on the window as a person looking at it would (click a
// control, turn toward a deer) with real device events.
#include <string>
#include <vector>

#include "engine/core/math.hpp"

namespace frontend {

/// The "screen: " lines for a window of screen pixels now:
///   screen: frame N scene NAME pointer free|held crosshair enemy|clear scope on|off
///           view main|bullet               (bullet: the bullet camera shows the killing shot)
///   screen: button PATH X Y W H      (each button a click at its rect's centre reaches)
///   screen: text PATH "TEXT"         (each text shown)
///   screen: enemy PATH X Y           (each live enemy in sight: the pixel its middle is drawn at)
/// Pixels are window pixels from the top-left corner.
std::vector<std::string> describe_screen(engine::Vec2 screen, int frame);

}  // namespace frontend
