#pragma once
// The autopilot's hands: how it acts on the game. Every choice is the pilot's; the hands only
// carry it out, either directly (headless: buttons pressed, the player's inputs set) or as a
// person does in the window (pointer and key events at the pixels where the controls are drawn,
// the aim turned by pointer motion).
#include <functional>
#include <iosfwd>
#include <memory>

#include "engine/core/math.hpp"

namespace engine {
class Button;
}  // namespace engine
namespace frontend {
class GameWindow;
}  // namespace frontend

namespace app {

class Hands {
  public:
    virtual ~Hands() = default;
    /// Clicks the button; false when it cannot be clicked now (not drawn, covered). When true,
    /// the click has landed: what the button does has been done.
    virtual bool click(engine::Button& button) = 0;
    /// Turns the player's aim toward a world point: at once, or by pointer motion that the
    /// next frame carries out (call again each frame until the view is on it).
    virtual void aim_at(engine::Vec3 point) = 0;
    /// Turns the player's aim to a heading and pitch (degrees), as aim_at does.
    virtual void turn_to(float yaw, float pitch) = 0;
    /// Pulls the trigger once (whether the gun was ready shows in its shot count).
    virtual void fire() = 0;
    /// Toggles the scope; the toggle has happened when this returns.
    virtual void toggle_zoom() = 0;
    /// Movement relative to the aim heading: x right, z forward, each -1, 0 or 1.
    virtual void move(float x, float z) = 0;
    /// Called before each frame the pilot runs: what was asked since the last one goes out
    /// (of several turns asked between two frames, the last one counts).
    virtual void before_frame() {}
};

/// Hands that press buttons and set the player's inputs directly (headless).
std::unique_ptr<Hands> direct_hands();

/// Hands that send window events, read by the window's next frames; step runs one frame
/// (false once the game quit).
std::unique_ptr<Hands> window_hands(frontend::GameWindow& window, std::function<bool()> step);

/// Hands that work the screens with the keyboard alone (the arrow keys move the focus to a
/// button, Enter clicks it) and play as the window's hands do (pointer and keys).
std::unique_ptr<Hands> keyboard_hands(frontend::GameWindow& window, std::function<bool()> step);

/// Hands on a virtual gamepad plugged into the window: the d-pad and A work the screens, the
/// sticks walk and aim, the triggers fire and zoom. When the hands go they print to out how
/// often the game rumbled the pad ("autoplay: gamepad rumbled N times").
std::unique_ptr<Hands> gamepad_hands(frontend::GameWindow& window, std::function<bool()> step,
                                     std::ostream& out);

}  // namespace app
