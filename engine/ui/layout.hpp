#pragma once
// The one layout of the screen: where every visible screen element is, in window pixels,
// computed from the objects' Rects (headless too). The window draws in exactly these rects and
// the pointer hits them; tests and the autopilot ask it where a control is.
//
// Window pixels: x to the right and y DOWN from the window's top-left corner, as SDL events and
// the drawing use them. A rect is (x, y, width, height) with (x, y) its top-left corner.
//
// Drawing order: canvases by sort order (ties in scene order), each depth first through its
// objects (a canvas below another canvas is laid out as its own), an object's components in
// order. Later items lie on earlier ones.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/ui/font.hpp"
#include "engine/ui/ui.hpp"

namespace engine {

/// One laid-out Image, Text or Button.
struct LayoutItem {
    UiElement* element = nullptr;  // valid until the scene changes
    Object* object = nullptr;
    Vec4 rect{0.0f};           // the object's rect, window pixels
    int canvas = 0;            // index of its canvas in drawing order
    float scale = 1.0f;        // window pixels per reference pixel
    bool full_window = false;  // the rect covers the whole window
    /// Texts: the lines at their pixel size, and the box they are drawn in (horizontally by the
    /// alignment, centred vertically in the rect; it may stick out of the rect).
    TextBlock text;
    Vec4 text_box{0.0f};
    /// Where the element shows: the rect, or a text's box.
    Vec4 drawn() const;
};

/// A banner of the ad platform as placed in the layout.
struct LayoutBanner {
    std::string unit;
    Vec4 rect{0.0f};
    std::string label;  // "test ad: banner UNIT WxH"
};

/// The full-screen ad showing (interstitial or rewarded video) and its close control.
struct LayoutFullScreenAd {
    std::string label;  // "test ad: interstitial UNIT" / "test ad: rewarded video UNIT"
    Vec4 rect{0.0f};
    Vec4 close_rect{0.0f};
};

class UiLayout {
  public:
    /// Lays out the loaded scene and the ad platform's banners for a window of screen pixels.
    static UiLayout compute(Vec2 screen);

    Vec2 screen() const { return screen_; }
    /// Images, Texts and Buttons shown, in drawing order.
    const std::vector<LayoutItem>& items() const { return items_; }
    /// Visible banners, each 8 px clear of every screen element's rect (but a whole-window
    /// backdrop's) and of the other banners: at its corner, else the nearest free place along
    /// the top edge, then along the bottom edge, then anywhere. A banner with no free place is
    /// held back.
    const std::vector<LayoutBanner>& banners() const { return banners_; }
    /// The full-screen ad over everything, if one shows.
    const std::optional<LayoutFullScreenAd>& full_screen_ad() const { return full_screen_; }

    /// The button a pointer at point reaches: the topmost element there decides. A button
    /// (interactable) is reached; an Image that shows (alpha above 0), a banner, a button that
    /// is not interactable or a full-screen ad block what lies below; texts let the pointer
    /// through to what they lie on. nullptr when no button is reached.
    Button* button_at(Vec2 point) const;
    /// The rect of an object laid out now (one of its elements is shown), or nullopt.
    std::optional<Vec4> rect_of(const Object& o) const;

  private:
    Vec2 screen_{0.0f};
    std::vector<LayoutItem> items_;
    std::vector<LayoutBanner> banners_;
    std::optional<LayoutFullScreenAd> full_screen_;
};

/// Where an object's control is drawn and hit now, at ui_screen_size(), in window pixels from
/// the top-left corner; nullopt when none of its elements is shown. The autopilot's pointer and
/// the tests aim at its centre.
std::optional<Vec4> control_rect(const Object& o);
/// The same for the object at a name path ("UI/Dialogs/Success/Next"); nullopt when there is none.
std::optional<Vec4> control_rect(std::string_view path);

/// True when point lies in rect (left and top edges in, right and bottom edges out).
bool rect_contains(Vec4 rect, Vec2 point);
/// True when two rects share an area (touching edges do not count).
bool rects_overlap(Vec4 a, Vec4 b);

/// Turns pointer presses and releases into clicks: a control is clicked when the pointer is
/// released over the control it was pressed on, whether both happen in one frame or several.
/// A full-screen ad's close control closes the ad the same way.
class PointerClicks {
  public:
    /// A press at point; true when it landed on the interface (a button, something that blocks
    /// the pointer, or an ad).
    bool press(const UiLayout& layout, Vec2 point);
    /// A release at point; true when it clicked something.
    bool release(const UiLayout& layout, Vec2 point);

  private:
    Ref<Button> pressed_;
    bool pressed_close_ = false;
};

}  // namespace engine
