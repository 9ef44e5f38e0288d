#pragma once
// Device input to the game: the window reports keys, pointer motion, buttons and the wheel as
// they happen; once per frame apply() writes the engine's input state and drives the player's
// controls (aim from the pointer, fire, zoom, movement, pause and back).
#include <optional>

#include "engine/core/input.hpp"
#include "engine/core/math.hpp"

namespace frontend {

/// "Mouse X"/"Mouse Y" per pixel of pointer motion.
inline constexpr float kPointerAxisPerPixel = 0.05f;

/// The engine key for an SDL key code (SDL_Keycode), if the game uses that key.
std::optional<engine::Key> key_for_sdl(int sdl_keycode);

class InputMapper {
  public:
    /// A key went down or up.
    void key(engine::Key k, bool down);
    /// The pointer moved by dx, dy pixels (y grows downward, as windows report it).
    void pointer_motion(float dx, float dy);
    /// Pointer button 0 (primary), 1 (secondary) or 2 (middle) went down or up; on_ui says the
    /// press landed on the interface (it then fires no shot).
    void pointer_button(int button, bool down, bool on_ui = false);
    /// The wheel turned (positive away from the user).
    void wheel(float amount);

    /// Writes this frame's input and drives the player; call once per frame, in its input step.
    void apply();

    /// True while the pointer steers the aim (the window captures the pointer then).
    bool aiming() const { return aiming_; }
    /// Lets the pointer go (the window lost focus, say).
    void release_aim() { aiming_ = false; }

  private:
    void drive_player(float dx, float dy, bool zoom_pressed, bool pause_pressed);

    bool held_[static_cast<int>(engine::Key::Count)] = {};
    bool pressed_[static_cast<int>(engine::Key::Count)] = {};
    bool buttons_[3] = {};
    bool fire_ = false;
    bool right_pressed_ = false;
    bool view_clicked_ = false;
    bool aiming_ = false;
    engine::Vec2 motion_{0.0f};
    float wheel_ = 0.0f;
};

}  // namespace frontend
