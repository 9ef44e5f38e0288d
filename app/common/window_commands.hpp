#pragma once
// Console commands that act on the game's window as its devices do: key events, a pointer
// click at a control's drawn rect, a virtual gamepad's buttons and sticks, each an SDL event
// the window reads in its next frame; and a query of the window's shape. Registered only when a
// script runs in the window.
namespace frontend {
class GameWindow;
}

namespace app {

/// Registers `key`, `click`, `pad` and the `window`, `rumbles`, `pointer` and `focus` queries for
/// window while it lives; each frame they run is dt seconds long. Its end unplugs the virtual pad
/// (before the window goes).
class WindowCommands {
  public:
    WindowCommands(frontend::GameWindow& window, float dt);
    ~WindowCommands();
    WindowCommands(const WindowCommands&) = delete;
    WindowCommands& operator=(const WindowCommands&) = delete;
};

}  // namespace app
