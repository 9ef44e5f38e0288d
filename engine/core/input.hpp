#pragma once
// Player input as the game reads it: named axes, pointer buttons, keys and the gamepad's
// buttons. The front-end (or the console, headless) writes the state as devices report it;
// components read it. Held states change at once; press and release edges written between two
// frames show during the next one.
//
// The gamepad's sticks and triggers are axes: "Pad Left X", "Pad Left Y", "Pad Right X",
// "Pad Right Y" (-1..1, y up), "Pad Left Trigger", "Pad Right Trigger" (0..1), as the device
// reports them (no dead zone: what the sticks mean is the game's to decide).
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class Key {
    // The keys the game has always read, first.
    Escape,
    LeftAlt,
    LeftControl,
    W,
    A,
    S,
    D,
    Z,
    Space,
    B,
    C,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    T,
    U,
    V,
    X,
    Y,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    Up,
    Down,
    Left,
    Right,
    Return,
    Tab,
    Backspace,
    Delete,
    LeftShift,
    RightShift,
    RightControl,
    RightAlt,
    Count
};

/// The gamepad's buttons, by their place on a standard pad (A is the bottom face button).
enum class PadButton {
    A,
    B,
    X,
    Y,
    Back,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Count
};

/// A key's name as players read it ("W", "Left Shift", "Up Arrow"); the same name reads back.
std::string_view key_name(Key key);
/// The key of a name key_name gives, if any.
std::optional<Key> key_from_name(std::string_view name);

class Input {
  public:
    Input() = delete;

    /// Value of a named axis this frame ("Mouse X", "Mouse Y", "Mouse ScrollWheel",
    /// "Horizontal", "Vertical", the pad's axes above); 0 for an unknown name.
    static float get_axis(std::string_view name);
    /// True while pointer button 0 (primary), 1 (secondary) or 2 (middle) is held.
    static bool get_mouse_button(int button);
    /// True in the frame the pointer button was pressed (also when it was let go again before
    /// the frame began: a quick click is seen).
    static bool get_mouse_button_down(int button);
    /// True in the frame the pointer button was released.
    static bool get_mouse_button_up(int button);
    /// True while the key is held.
    static bool get_key(Key key);
    /// True in the frame the key was released.
    static bool get_key_up(Key key);
    /// True in the frame the key was pressed.
    static bool get_key_down(Key key);
    /// The gamepad's buttons (any pad connected), as the keys.
    static bool get_pad_button(PadButton button);
    static bool get_pad_button_down(PadButton button);
    static bool get_pad_button_up(PadButton button);
    /// True while a gamepad is connected.
    static bool pad_connected();

    /// True while the game wants the pointer as a look device (hidden, reporting only motion)
    /// rather than as a cursor over the interface. The game sets it; the window honours it.
    static bool pointer_locked();
    static void set_pointer_locked(bool locked);

    /// Asks the gamepad to vibrate: strength 0..1 for seconds of real time (the window does
    /// it where the pad can; a newer request replaces an older one not yet carried out).
    static void request_rumble(float strength, float seconds);
    struct Rumble {
        float strength = 0.0f;
        float seconds = 0.0f;
    };
    /// The rumble asked for since the last call, if any (the window takes it).
    static std::optional<Rumble> take_rumble();

    // --- written by the front-end or the console ------------------------------------------
    static void set_axis(std::string_view name, float value);
    /// Sets a pointer button's held state; press and release edges are kept for the next frame.
    static void set_mouse_button(int button, bool held);
    /// Sets a key's held state; press and release edges are kept for the next frame.
    static void set_key(Key key, bool held);
    /// Sets a gamepad button's held state, as set_key.
    static void set_pad_button(PadButton button, bool held);
    static void set_pad_connected(bool connected);
    /// Starts a new frame (the runtime calls it first thing in each frame): edges set since
    /// the last frame become visible, older ones are forgotten. Axes keep their value until
    /// written again (the front-end writes the pointer axes every frame).
    static void begin_frame();
    /// Everything released (tests).
    static void reset();

    // --- replays ----------------------------------------------------------------------------
    /// What the game reads in this frame (held states, this frame's edges, the axes, the
    /// pointer lock) as one line of text: what a replay writes out for the frame.
    static std::string frame_text();
    /// Sets what the game reads in this frame from a line frame_text() wrote; edges pending for
    /// the next frame are dropped. False, with nothing changed, for a line it cannot read.
    static bool set_frame_text(std::string_view text);
};

}  // namespace engine
