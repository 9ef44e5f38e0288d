#pragma once
// Device input to the engine: the window reports keys, pointer motion, buttons, the wheel and
// the gamepad as they happen, and once per frame apply() writes the axes of engine::Input.
// What the input means (aim, fire, zoom, pause) is the game's to decide; this layer only maps
// devices.
#include <optional>

#include "engine/core/input.hpp"
#include "engine/core/math.hpp"

namespace frontend {

/// "Mouse X"/"Mouse Y" per pixel of pointer motion.
inline constexpr float kPointerAxisPerPixel = 0.05f;

/// The engine key for an SDL key code (SDL_Keycode), if the game uses that key.
std::optional<engine::Key> key_for_sdl(int sdl_keycode);
/// The SDL key code (SDL_Keycode) a keyboard sends for an engine key.
int sdl_key_for(engine::Key key);
/// The engine's pad button for an SDL game-controller button (SDL_GameControllerButton).
std::optional<engine::PadButton> pad_button_for_sdl(int sdl_button);
/// The SDL game-controller button of an engine pad button.
int sdl_pad_button_for(engine::PadButton button);

/// The gamepad's axes, in the order of SDL's game-controller axes.
enum class PadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

class InputMapper {
  public:
    /// A key went down or up.
    void key(engine::Key k, bool down);
    /// The pointer moved by dx, dy pixels (y grows downward, as windows report it).
    void pointer_motion(float dx, float dy);
    /// Pointer button 0 (primary), 1 (secondary) or 2 (middle) went down or up. on_ui says
    /// that a primary press landed on the interface: that press, and its release, belong to
    /// the interface and never reach the game.
    void pointer_button(int button, bool down, bool on_ui = false);
    /// The wheel turned (positive away from the user).
    void wheel(float amount);
    /// A gamepad button went down or up (several pads: held while any holds it).
    void pad_button(int pad, engine::PadButton b, bool down);
    /// A gamepad axis moved: raw SDL value (-32768..32767; y grows downward, as SDL reports).
    void pad_axis(int pad, PadAxis axis, int raw);
    /// A gamepad went away: its buttons are let go and its axes rest.
    void pad_removed(int pad);
    /// How many gamepads are connected.
    void set_pads(int count);

    /// Writes this frame's axes; call once per frame, in its input step.
    void apply();

  private:
    static constexpr int kPads = 4;
    bool held_[static_cast<int>(engine::Key::Count)] = {};
    bool interface_press_ = false;  // the primary button is down on the interface
    engine::Vec2 motion_{0.0f};
    float wheel_ = 0.0f;
    bool pad_held_[kPads][static_cast<int>(engine::PadButton::Count)] = {};
    float pad_axes_[kPads][static_cast<int>(PadAxis::Count)] = {};
};

}  // namespace frontend
