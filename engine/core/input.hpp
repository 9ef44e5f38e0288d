#pragma once
// Player input as the game reads it: named axes, pointer buttons and keys. The front-end (or the
// console, headless) writes the state as devices report it; components read it. Held states
// change at once; press and release edges written between two frames show during the next one.
#include <string>
#include <string_view>

namespace engine {

enum class Key { Escape, LeftAlt, LeftControl, W, A, S, D, Z, Space, Count };

class Input {
public:
    Input() = delete;

    /// Value of a named axis this frame ("Mouse X", "Mouse Y", "Mouse ScrollWheel",
    /// "Horizontal", "Vertical"); 0 for an unknown name.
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

    /// True while the game wants the pointer as a look device (hidden, reporting only motion)
    /// rather than as a cursor over the interface. The game sets it; the window honours it.
    static bool pointer_locked();
    static void set_pointer_locked(bool locked);

    // --- written by the front-end or the console ------------------------------------------
    static void set_axis(std::string_view name, float value);
    /// Sets a pointer button's held state; press and release edges are kept for the next frame.
    static void set_mouse_button(int button, bool held);
    /// Sets a key's held state; press and release edges are kept for the next frame.
    static void set_key(Key key, bool held);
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
