#pragma once
// The game's window: an SDL2 window with an OpenGL 3.3 core context, the 3D view, the on-screen
// interface, device input and sound. The app hangs poll() into the frame's input step and draw()
// into its render step, so every runtime frame (a console script's too) is shown.
//
// Input: keys, the pointer (raw relative motion while the game holds it: no desktop
// acceleration), and gamepads through SDL's game-controller API with SDL's own mapping database
// (plus a gamecontrollerdb.txt in the data folder, when there is one), plugged in and out as
// the game runs; a pad that can rumbles when the game asks. The window follows the game's
// display request (engine/platform/display.hpp) as it changes.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/input.hpp"
#include "engine/core/math.hpp"
#include "frontend/frame_stats.hpp"
#include "frontend/renderer.hpp"

namespace frontend {

/// How to open the window.
struct WindowSettings {
    int width = 1280;  // pixels
    int height = 720;  // pixels
    bool fullscreen = false;
    bool vsync = true;
    /// Keep vsync as set here whatever the game asks (benchmarks, fixed frame times).
    bool keep_vsync = false;
    /// Wait for each frame's drawing to finish before timing the next part (benchmarks).
    bool finish_each_part = false;
    std::string title = "Ridgeline";
    /// Frames to save as PNG files: (frame number counted from 1, path).
    std::vector<std::pair<int, std::string>> screenshots;
    /// > 0: every that many frames, what the window shows as "screen: " lines (screen_report).
    int describe_every = 0;
};

class GameWindow {
  public:
    /// Opens the window, its GL context, the interface and sound; nullptr, with the reason in
    /// why, when there is no display (or no usable OpenGL 3.3).
    static std::unique_ptr<GameWindow> open(const WindowSettings& settings, std::string& why);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    /// Takes the game's display request as it stands now as already applied: only later
    /// changes are followed (the command line chose the window's shape).
    void keep_display_as_opened();

    /// Reads the pending window events into the engine's input (the frame's input step).
    void poll();
    /// While ignored, poll() reads only the window's own events (close, focus): keys, pointer
    /// and wheel reach neither the game nor its interface (a replay plays in the window).
    void set_devices_ignored(bool ignored);
    /// Draws the frame, saves a requested screenshot and shows it (the frame's render step).
    void draw();
    /// The render step of a frame left undrawn: the sound goes on, the picture stays.
    void skip_draw();
    /// True once the player closed the window.
    bool closed() const;
    /// Frames drawn so far.
    int frames_drawn() const;
    /// Window size in pixels.
    std::pair<int, int> size() const;
    /// Seconds spent in the last draw() on the 3D view, the interface, and showing the frame.
    struct DrawTimes {
        double render = 0.0, ui = 0.0, present = 0.0;
    };
    DrawTimes last_draw_times() const;
    /// Saves the next frame drawn as a PNG file at path.
    void request_screenshot(std::string path);
    /// The 3D view's renderer.
    Renderer& renderer();
    /// Problems met while drawing (a screenshot that could not be written), one line each.
    std::vector<std::string> take_messages();

    // --- events as the devices send them, read by the next poll() ---------------------------
    // Points are window pixels from the top-left, as the interface is laid out in (the
    // drawable's pixels, which differ from the window's only on high-density displays).
    /// The pointer moves to point.
    void push_pointer_to(engine::Vec2 point);
    /// Pointer button 0 (primary), 1 (secondary) or 2 (middle) goes down or up at point.
    void push_pointer_button(int button, bool down, engine::Vec2 point);
    /// The pointer moves by dx, dy pixels (what a held pointer reports while it looks).
    void push_pointer_motion(int dx, int dy);
    /// A key goes down or up.
    void push_key(engine::Key key, bool down);

    /// The SDL window's current size in window pixels and whether it is full-screen (tests).
    struct Shape {
        int width = 0, height = 0;
        bool fullscreen = false;
        int swap_interval = 0;
    };
    Shape shape() const;
    /// True while the window holds the pointer (SDL's relative mode: hidden, confined, raw motion).
    bool pointer_captured() const;

  private:
    GameWindow();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace frontend
