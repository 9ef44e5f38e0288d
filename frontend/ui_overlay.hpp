#pragma once
// The on-screen interface: every canvas's images, texts and buttons at their rects, the aim
// camera's crosshair, and the local ad platform's placeholders (banners, the full-screen
// interstitial or rewarded video with its close control). Layout and hit-testing are plain
// functions of the scene; drawing goes through Dear ImGui draw lists.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/ui/ui.hpp"

namespace frontend {

/// One element in drawing order, with its rect in window pixels from the top-left corner
/// (x, y, width, height).
struct UiItem {
    engine::UiElement* element = nullptr;
    engine::Vec4 rect{0.0f};
};

/// Visible images and texts (and buttons, for hit-testing) of the scene in drawing order:
/// canvases by sort order, then depth-first through each canvas's objects.
std::vector<UiItem> ui_items(engine::Vec2 screen);

/// Converts a rect from bottom-left screen pixels to top-left window pixels.
engine::Vec4 to_top_left(engine::Vec4 rect, engine::Vec2 screen);

/// What an ad placeholder shows, in top-left window pixels.
struct AdPanel {
    engine::Vec4 rect{0.0f};
    std::string label;              // "test ad" and the unit and size
    bool full_screen = false;       // the interstitial or rewarded video
    engine::Vec4 close_rect{0.0f};  // its close control (full-screen panels only)
};

/// The placeholders the ad platform wants drawn now (visible banners, then a full-screen one).
std::vector<AdPanel> ad_panels(engine::Vec2 screen);

/// The topmost clickable button at a point (top-left window pixels), or nullptr. A full-screen
/// ad covers every button.
engine::Button* button_at(engine::Vec2 point, engine::Vec2 screen);

/// Handles a press and a release of the primary pointer: a button fires once when released
/// over the button it was pressed on; a full-screen ad's close control closes it.
class PointerClicks {
  public:
    /// A press at point; true when it landed on the interface (a button or an ad).
    bool press(engine::Vec2 point, engine::Vec2 screen);
    /// A release at point; true when it clicked something.
    bool release(engine::Vec2 point, engine::Vec2 screen);

  private:
    engine::Ref<engine::Button> pressed_;
    bool pressed_close_ = false;
};

/// Draws the interface with Dear ImGui (needs an ImGui frame and a GL context).
class UiOverlay {
  public:
    UiOverlay();
    ~UiOverlay();
    UiOverlay(const UiOverlay&) = delete;
    UiOverlay& operator=(const UiOverlay&) = delete;

    /// Adds this frame's interface to ImGui's background draw list.
    void draw(engine::Vec2 screen);

  private:
    struct Textures;
    std::unique_ptr<Textures> textures_;
};

}  // namespace frontend
