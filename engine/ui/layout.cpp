// The screen layout: objects' rects into window pixels, banner placement, hit-testing, clicks.
#include "engine/ui/layout.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/platform/ad_platform.hpp"
#include "engine/platform/platform.hpp"

namespace engine {

// --- geometry -------------------------------------------------------------------------------

bool rect_contains(Vec4 r, Vec2 p) {
    // The right and bottom edges are outside, so a point on the border of two adjoining rects
    // belongs to just one, and an empty rect contains nothing.
    return p.x >= r.x && p.y >= r.y && p.x < r.x + r.z && p.y < r.y + r.w;
}

bool rects_overlap(Vec4 a, Vec4 b) {
    // Strict comparisons: rects that merely touch do not overlap, which lets a banner sit flush
    // against an obstacle's margin.
    return a.x < b.x + b.z && b.x < a.x + a.z && a.y < b.y + b.w && b.y < a.y + a.w;
}

Vec4 LayoutItem::drawn() const {
    return dynamic_cast<const Text*>(element) ? text_box : rect;
}

namespace {

/// A bottom-left rect to top-left window pixels, its edges on whole pixels.
Vec4 to_window(Vec4 r, Vec2 screen) {
    // Rounds the edges rather than the size, so neighbours stay joined: spans 0..10.4 and
    // 10.4..20.8 become 0..10 and 10..21, without a gap. The y axis flips here, so the rect's
    // upper edge, r.y + r.w, becomes the window's y0.
    const float x0 = std::round(r.x), x1 = std::round(r.x + r.z);
    const float y0 = std::round(screen.y - (r.y + r.w)), y1 = std::round(screen.y - r.y);
    return Vec4(x0, y0, x1 - x0, y1 - y0);
}

/// Where a text's lines go inside its rect.
Vec4 text_box(const Text& t, const TextBlock& b, Vec4 r) {
    float x = r.x;
    if (t.alignment == TextAlignment::Center) x += (r.z - b.extent.x) * 0.5f;
    if (t.alignment == TextAlignment::Right) x += r.z - b.extent.x;
    const float y = r.y + (r.w - b.extent.y) * 0.5f;
    return Vec4(std::round(x), std::round(y), b.extent.x, b.extent.y);
}

// Walks one canvas's objects depth first, a parent before its children, and appends to the list
// all canvases share. That order is what hit-testing relies on: a later item lies above an earlier
// one.
struct Walk {
    Vec2 screen;
    bool touch;
    int canvas_index;
    const Canvas* canvas;
    float scale;
    std::vector<LayoutItem>& out;

    void object(Object& o, Vec4 parent, bool is_canvas_root) {
        // Returning from here skips the children as well, so an inactive object hides its whole
        // subtree.
        if (!o.active_self()) return;
        // compute() walks every active canvas itself, so going into a nested one here would list
        // its elements twice.
        if (!is_canvas_root && o.get_component<Canvas>()) return;  // laid out as its own canvas
        if (!touch && o.get_component<TouchOnly>()) return;
        Vec4 r = parent;
        // The canvas root takes the whole window whatever Rect it has; an object without a Rect
        // passes its parent's area on.
        if (!is_canvas_root)
            if (const Rect* rect = o.get_component<Rect>()) r = rect->resolve(parent, scale);
        // Only the item's rect is rounded. Children resolve against the unrounded r, so rounding
        // does not build up with depth.
        const Vec4 win = to_window(r, screen);
        const bool full = win.x <= 0.0f && win.y <= 0.0f && win.x + win.z >= screen.x &&
                          win.y + win.w >= screen.y;
        for (auto& c : o.components()) {
            auto* e = dynamic_cast<UiElement*>(c.get());
            // Skips just this element; the object's other elements and its children are still laid
            // out.
            if (!e || !e->is_active_and_enabled()) continue;
            LayoutItem item;
            item.element = e;
            item.object = &o;
            item.rect = win;
            item.canvas = canvas_index;
            item.scale = scale;
            item.full_window = full;
            if (auto* t = dynamic_cast<Text*>(e)) {
                // Wraps at the rounded width in window pixels, the same unit the advances are
                // measured in.
                item.text = layout_text(t->text, text_pixel_size(t->font_size, scale), win.z);
                item.text_box = text_box(*t, item.text, win);
            }
            out.push_back(std::move(item));
        }
        for (const ObjectRef& child : o.children())
            if (Object* ch = child.get()) object(*ch, r, false);
    }
};

// Used to choose banner obstacles: transparent images and empty texts leave room for a banner,
// other elements do not.
bool shows(const LayoutItem& item) {
    if (auto* img = dynamic_cast<const Image*>(item.element)) return img->color.a > 0.0f;
    if (auto* t = dynamic_cast<const Text*>(item.element)) return !t->text.empty();
    return true;
}

/// The places a banner of size w x h may take, nearest to its corner first: along the top
/// edge, then the bottom edge, then in the rows the obstacles leave between them.
std::vector<Vec2> banner_places(Vec2 screen, float w, float h, bool from_left,
                                const std::vector<Vec4>& obstacles) {
    // Candidates are the screen's two sides plus the positions flush against each obstacle. On a
    // screen 800 wide, a banner of 320 and an obstacle spanning 100..300 give 0, 480, 300 and
    // -220, the last clamped to 0.
    std::vector<float> xs{0.0f, screen.x - w};
    std::vector<float> ys_inner;
    for (const Vec4& o : obstacles) {
        xs.push_back(o.x + o.z);
        xs.push_back(o.x - w);
        ys_inner.push_back(o.y + o.w);
        ys_inner.push_back(o.y - h);
    }
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    for (float& x : xs) x = std::clamp(x, 0.0f, std::max(0.0f, screen.x - w));
    // Sorting serves two ends: nearest to the chosen corner first, and equal values side by side,
    // since unique removes only adjacent duplicates such as those the clamping makes.
    std::sort(xs.begin(), xs.end(), [&](float a, float b) { return from_left ? a < b : a > b; });
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    // The order of ys is the order of preference, so the inner rows are sorted apart and appended
    // after the two edges.
    std::vector<float> ys{0.0f, std::max(0.0f, screen.y - h)};
    std::sort(ys_inner.begin(), ys_inner.end());
    for (float y : ys_inner)
        if (y > 0.0f && y < screen.y - h) ys.push_back(y);
    std::vector<Vec2> places;
    for (float y : ys)
        for (float x : xs) places.emplace_back(x, y);
    return places;
}

}  // namespace

// --- the layout -----------------------------------------------------------------------------

UiLayout UiLayout::compute(Vec2 screen) {
    UiLayout layout;
    layout.screen_ = screen;
    std::vector<Canvas*> canvases;
    for (Canvas* c : runtime().find_components<Canvas>(false))
        if (c->is_active_and_enabled()) canvases.push_back(c);
    // Canvases with a higher sort_order are walked later and so end up on top; the stable sort
    // keeps equal ones in the order they were found.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](auto* a, auto* b) { return a->sort_order < b->sort_order; });
    const bool touch = Platform::is_android();
    const Vec4 window(0.0f, 0.0f, screen.x, screen.y);
    for (std::size_t i = 0; i < canvases.size(); ++i) {
        Canvas* c = canvases[i];
        Walk walk{screen, touch, static_cast<int>(i), c, c->scale_for(screen.y), layout.items_};
        walk.object(c->object(), window, true);
    }

    // Banners, each clear of what is shown and of the banners placed before it by a margin. A
    // text keeps its whole rect clear, so a banner does not move as the text changes.
    constexpr float kMargin = 8.0f;
    auto grown = [](Vec4 r) {
        return Vec4(r.x - kMargin, r.y - kMargin, r.z + 2 * kMargin, r.w + 2 * kMargin);
    };
    std::vector<Vec4> obstacles;
    // Full-window elements are left out, since a backdrop as an obstacle would leave no place for
    // a banner.
    for (const LayoutItem& item : layout.items_)
        if (!item.full_window && shows(item)) obstacles.push_back(grown(item.rect));
    for (const BannerState& b : AdPlatform::banners()) {
        if (!b.visible || !b.loaded) continue;
        const float w = static_cast<float>(std::max(b.max_width, 1));
        const float h = static_cast<float>(std::max(b.max_height, 1));
        if (w > screen.x || h > screen.y) continue;
        const bool from_left = b.position == BannerPosition::TopLeft;
        // Takes the first free place. When every place is blocked, the banner is left out of the
        // layout.
        for (Vec2 p : banner_places(screen, w, h, from_left, obstacles)) {
            const Vec4 r(p.x, p.y, w, h);
            if (std::any_of(obstacles.begin(), obstacles.end(),
                            [&](const Vec4& o) { return rects_overlap(o, r); }))
                continue;
            layout.banners_.push_back({b.unit, r,
                                       "test ad: banner " + b.unit + " " +
                                           std::to_string(b.max_width) + "x" +
                                           std::to_string(b.max_height)});
            // Added with its margin, so the banners still to come keep clear of this one; earlier
            // banners in the list get the better places.
            obstacles.push_back(grown(r));
            break;
        }
    }

    std::optional<std::string> full = AdPlatform::interstitial_showing();
    std::string what = "interstitial";
    // An interstitial takes precedence over a rewarded video; PointerClicks::release checks in the
    // same order, so it closes the ad that is shown.
    if (!full) {
        full = AdPlatform::rewarded_showing();
        what = "rewarded video";
    }
    if (full) {
        // The close button is 8% of the shorter side, at least 32 pixels. At 1280 x 720 that is
        // 57.6, rounded to 58, with its corner at (1208, 15).
        const float size = std::round(std::max(32.0f, std::min(screen.x, screen.y) * 0.08f));
        layout.full_screen_ = LayoutFullScreenAd{
            "test ad: " + what + " " + *full, window,
            Vec4(std::round(screen.x - size * 1.25f), std::round(size * 0.25f), size, size)};
    }
    return layout;
}

Button* UiLayout::button_at(Vec2 point) const {
    // A full-screen ad, and below it any banner, takes the point before the interface is looked
    // at.
    if (full_screen_) return nullptr;
    for (const LayoutBanner& b : banners_)
        if (rect_contains(b.rect, point)) return nullptr;
    // Backwards, so the topmost item is tested first.
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        if (!rect_contains(it->rect, point)) continue;
        // A button that is not interactable still ends the search, so it shields whatever lies
        // beneath it. Texts and images that let the pointer through do not.
        if (auto* b = dynamic_cast<Button*>(it->element)) return b->interactable ? b : nullptr;
        if (auto* img = dynamic_cast<Image*>(it->element))
            if (img->blocks_pointer && img->color.a > 0.0f) return nullptr;
    }
    return nullptr;
}

// An object with several elements has several items, all with the same rect, so the first will do.
// An object without an enabled element has no item and gives nullopt.
std::optional<Vec4> UiLayout::rect_of(const Object& o) const {
    for (const LayoutItem& item : items_)
        if (item.object == &o) return item.rect;
    return std::nullopt;
}

std::optional<Vec4> control_rect(const Object& o) {
    // Computes the whole layout on each call; to query several objects, compute one UiLayout and
    // use its rect_of.
    return UiLayout::compute(ui_screen_size()).rect_of(o);
}

std::optional<Vec4> control_rect(std::string_view path) {
    const Object* o = runtime().find_path(path);
    if (!o) return std::nullopt;
    return control_rect(*o);
}

// --- clicks ---------------------------------------------------------------------------------

namespace {

/// True when something at point takes the pointer (so a press there is not a press in the
/// 3D view).
bool on_interface(const UiLayout& layout, Vec2 point) {
    if (layout.full_screen_ad()) return true;
    for (const LayoutBanner& b : layout.banners())
        if (rect_contains(b.rect, point)) return true;
    // The order of items does not matter here, as the question is only whether something takes the
    // point. A disabled button counts, although button_at returns nullptr for it.
    for (const LayoutItem& item : layout.items()) {
        if (!rect_contains(item.rect, point)) continue;
        if (dynamic_cast<const Button*>(item.element)) return true;
        if (auto* img = dynamic_cast<const Image*>(item.element))
            if (img->blocks_pointer && img->color.a > 0.0f) return true;
    }
    return false;
}

}  // namespace

bool PointerClicks::press(const UiLayout& layout, Vec2 point) {
    // Forgets an earlier press that saw no release, so it cannot pair with the next one.
    pressed_ = nullptr;
    pressed_close_ = false;
    if (const auto& ad = layout.full_screen_ad()) {
        // The ad swallows a press anywhere, but only one on its close button arms the release.
        pressed_close_ = rect_contains(ad->close_rect, point);
        return true;
    }
    pressed_ = layout.button_at(point);
    return pressed_ || on_interface(layout, point);
}

bool PointerClicks::release(const UiLayout& layout, Vec2 point) {
    // Copies the pressed state before clearing it, so every path out of here, a click included,
    // leaves no press pending.
    const bool was_close = pressed_close_;
    Button* was = pressed_.get();
    pressed_ = nullptr;
    pressed_close_ = false;
    if (const auto& ad = layout.full_screen_ad()) {
        // Both press and release must hit the close button. If the ad appeared between the two,
        // was_close is false and the release does not dismiss it.
        if (!was_close || !rect_contains(ad->close_rect, point)) return false;
        if (AdPlatform::interstitial_showing()) {
            AdPlatform::close_interstitial();
        } else {
            AdPlatform::close_rewarded();
        }
        return true;
    }
    // The same button must be on top at both ends, so dragging off it, or something covering it in
    // the meantime, cancels the click.
    if (!was || layout.button_at(point) != was) return false;
    return was->click();
}

}  // namespace engine
