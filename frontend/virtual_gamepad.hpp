#pragma once
// A gamepad made in software: SDL's virtual joystick of the game-controller kind, plugged into
// the window's game-controller system. What is pressed and pushed on it reaches the game as a
// real pad's events do (the window opens it on its device-added event), and it counts the
// rumbles the game sends it. For tests and the autopilot; needs an open GameWindow.
#include <memory>
#include <string>

#include "engine/core/input.hpp"
#include "frontend/input_mapper.hpp"

namespace frontend {

class VirtualGamepad {
  public:
    /// Plugs a pad in (sticks centred, triggers let go); nullptr, with the reason in why,
    /// when SDL cannot make one.
    static std::unique_ptr<VirtualGamepad> attach(std::string& why);
    /// Unplugs it.
    ~VirtualGamepad();
    VirtualGamepad(const VirtualGamepad&) = delete;
    VirtualGamepad& operator=(const VirtualGamepad&) = delete;

    /// Holds or lets go a button; seen by the window's next poll.
    void set_button(engine::PadButton button, bool down);
    /// Pushes a stick axis (-1..1, y up) or pulls a trigger (0..1); seen by the next poll.
    void set_axis(PadAxis axis, float value);
    /// How many rumbles the game has started on this pad.
    int rumbles() const;

  private:
    VirtualGamepad() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace frontend
