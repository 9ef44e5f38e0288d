#pragma once
// The on-screen interface drawn from engine/ui's layout: every laid-out image and text in its
// rect (light texts with a dark shadow, so they read over a bright sky), the button under the
// pointer lit up, the keyboard's or pad's focus ring, the aim camera's crosshair, and the local ad
// platform's placeholders (banners where the
// layout placed them, the full-screen interstitial or rewarded video with its close control).
// Texts are drawn in DejaVu Sans, baked at each pixel size the layout asks for, line by line
// where the layout put the lines. Drawing goes through Dear ImGui draw lists.
#include <memory>
#include <optional>
#include <set>

#include "engine/ui/layout.hpp"

namespace frontend {

/// Draws the interface with Dear ImGui (needs an ImGui context and a GL context).
class UiOverlay {
  public:
    UiOverlay();
    ~UiOverlay();
    UiOverlay(const UiOverlay&) = delete;
    UiOverlay& operator=(const UiOverlay&) = delete;

    /// Bakes the font at every pixel size the layout draws text in, when some is missing (and
    /// afresh when the window's height changed). Call before ImGui::NewFrame.
    void prepare_fonts(const engine::UiLayout& layout);
    /// Adds the layout's interface to ImGui's background draw list (inside an ImGui frame).
    /// The button the pointer (drawable pixels) would click is lit up.
    void draw(const engine::UiLayout& layout, std::optional<engine::Vec2> pointer = std::nullopt);

  private:
    struct Textures;
    struct Fonts;
    std::unique_ptr<Textures> textures_;
    std::unique_ptr<Fonts> fonts_;
};

}  // namespace frontend
