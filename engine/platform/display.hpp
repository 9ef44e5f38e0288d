#pragma once
// What the game asks of its window: full-screen or a window of a size, and whether frames wait
// for the display's refresh (vsync). The game sets it from the player's settings; the window,
// when there is one, follows each change as it comes. Headless nothing reads it.
#include <cstdint>

namespace engine {

struct DisplayRequest {
    bool fullscreen = false;  // on the desktop's resolution
    int width = 1280;         // pixels of the window when not full-screen
    int height = 720;
    bool vsync = true;
    bool operator==(const DisplayRequest&) const = default;
};

class Display {
  public:
    /// What the game asks for now.
    static const DisplayRequest& wanted();
    /// Asks for request; a request equal to the current one changes nothing.
    static void want(const DisplayRequest& request);
    /// How many times wanted() has changed: a window applies each change once.
    static std::uint64_t changes();

    /// The desktop's size in pixels, as the window finds it (0 x 0 without a window).
    static int desktop_width();
    static int desktop_height();
    static void set_desktop_size(int width, int height);

    /// Back to the defaults (tests).
    static void reset();
};

}  // namespace engine
