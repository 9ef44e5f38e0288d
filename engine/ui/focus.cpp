/*
 * Turns a computed screen layout into keyboard and pad navigation. A button counts as a landing
 * place only when a hit test at some sample point of its rect returns that very button, so focus
 * obeys the same covering rules as the pointer. The surviving buttons are grouped into rows for
 * tabbing, while a directional move scores the caller's candidates by the gaps between their
 * rects. These functions read the layout they are given and keep nothing between calls; the only
 * lasting state is the process-wide focus, which is set separately.
 */
#include "engine/ui/focus.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

Vec2 centre(Vec4 r) {
    return {r.x + r.z * 0.5f, r.y + r.w * 0.5f};
}

/// The gap between two spans along one axis (0 when they overlap).
float gap(float a0, float a1, float b0, float b1) {
    // Spans 0..10 and 14..20 give 14 - 10 = 4; overlapping spans give a negative difference, which
    // the outer max turns into 0.
    return std::max(0.0f, std::max(a0, b0) - std::min(a1, b1));
}

}  // namespace

std::optional<Vec2> reachable_point(const UiLayout& layout, const Button& button) {
    const std::optional<Vec4> r = layout.rect_of(button.object());
    if (!r) return std::nullopt;
    const Vec4 window(0.0f, 0.0f, layout.screen().x, layout.screen().y);
    // The middle first, then a grid over the rect: part of it may lie under something else.
    for (int i = 0; i < 26; ++i) {
        // Points 1 to 25 step through the fractions 0.1, 0.3, 0.5, 0.7 and 0.9, row by row: i = 8
        // gives fx 0.5 (7 % 5 = 2) and fy 0.3 (7 / 5 = 1, an integer division).
        const float fx = i == 0 ? 0.5f : 0.1f + 0.2f * static_cast<float>((i - 1) % 5);
        const float fy = i == 0 ? 0.5f : 0.1f + 0.2f * static_cast<float>((i - 1) / 5);
        const Vec2 p(r->x + r->z * fx, r->y + r->w * fy);
        // button_at does not compare the point with the window, so without the first test a button
        // hanging off screen would count as reachable.
        if (rect_contains(window, p) && layout.button_at(p) == &button) return p;
    }
    return std::nullopt;
}

std::vector<Button*> focusable_buttons(const UiLayout& layout, int min_layer) {
    struct Entry {
        Button* button;
        Vec4 rect;
    };
    std::vector<Entry> found;
    int layer = 0;
    for (const LayoutItem& item : layout.items()) {
        if (auto* img = dynamic_cast<const Image*>(item.element)) {
            // Items come bottom to top, so a backdrop raises the layer of the buttons listed after
            // it: with one dialog open, min_layer 1 keeps the dialog's buttons and drops those
            // behind it.
            if (item.full_window && img->blocks_pointer && img->color.a > 0.0f) ++layer;
            continue;
        }
        auto* b = dynamic_cast<Button*>(item.element);
        if (!b || layer < min_layer || !b->interactable) continue;
        if (std::any_of(found.begin(), found.end(), [&](const Entry& e) { return e.button == b; }))
            continue;
        if (reachable_point(layout, *b)) found.push_back({b, item.rect});
    }
    // Reading order: rows by their top, a button joining the row whose first button's middle
    // it shares within half the smaller height; each row left to right.
    std::stable_sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) {
        return centre(a.rect).y < centre(b.rect).y;
    });
    std::vector<std::vector<Entry>> rows;
    for (const Entry& e : found) {
        if (!rows.empty()) {
            const Entry& first = rows.back().front();
            // Heights 40 and 20 give a tolerance of 10, so with the first middle at 100 the other
            // joins down to 110. Measuring from the row's first button, not its last, keeps a
            // staircase of buttons from merging into one row.
            const float tolerance = std::min(first.rect.w, e.rect.w) * 0.5f;
            if (centre(e.rect).y - centre(first.rect).y <= tolerance) {
                rows.back().push_back(e);
                continue;
            }
        }
        rows.push_back({e});
    }
    std::vector<Button*> out;
    for (auto& row : rows) {
        std::stable_sort(row.begin(), row.end(),
                         [](const Entry& a, const Entry& b) { return a.rect.x < b.rect.x; });
        for (const Entry& e : row) out.push_back(e.button);
    }
    return out;
}

Button* focus_neighbour(const UiLayout& layout, const std::vector<Button*>& candidates,
                        const Button& from, FocusDirection direction) {
    const std::optional<Vec4> a = layout.rect_of(from.object());
    if (!a) return nullptr;
    const Vec2 dir = direction == FocusDirection::Up     ? Vec2(0.0f, -1.0f)
                     : direction == FocusDirection::Down ? Vec2(0.0f, 1.0f)
                     : direction == FocusDirection::Left ? Vec2(-1.0f, 0.0f)
                                                         : Vec2(1.0f, 0.0f);
    const bool vertical = dir.x == 0.0f;
    Button* best = nullptr;
    float best_score = std::numeric_limits<float>::max();
    for (Button* b : candidates) {
        if (b == &from) continue;
        const std::optional<Vec4> r = layout.rect_of(b->object());
        if (!r) continue;
        const Vec2 d = centre(*r) - centre(*a);
        // The middle has to lie at least one pixel along the move, which also drops candidates
        // level with the start.
        if (glm::dot(d, dir) < 1.0f) continue;  // not that way
        // How far the two are apart, edge to edge: along the move, and across it; the middles'
        // offset across breaks ties.
        const float ahead =
            std::max(0.0f, direction == FocusDirection::Right  ? r->x - (a->x + a->z)
                           : direction == FocusDirection::Left ? a->x - (r->x + r->z)
                           : direction == FocusDirection::Down ? r->y - (a->y + a->w)
                                                               : a->y - (r->y + r->w));
        const float apart = vertical ? gap(a->x, a->x + a->z, r->x, r->x + r->z)
                                     : gap(a->y, a->y + a->w, r->y, r->y + r->w);
        const float across = std::abs(vertical ? d.x : d.y);
        // Squaring favours buttons in line: 30 ahead with no gap across scores 900, while 20 ahead
        // and 25 apart scores 400 + 625 = 1025. The last term is small enough to decide only near
        // ties.
        const float score = ahead * ahead + apart * apart + 0.01f * across;
        // Strictly less, so on equal scores the earlier candidate wins.
        if (score < best_score) {
            best_score = score;
            best = b;
        }
    }
    return best;
}

UiFocus& UiFocus::get() {
    static UiFocus f;
    return f;
}

Button* UiFocus::focused() const {
    return focused_.get();
}

void UiFocus::set(Button* button, bool active) {
    // Both values change together. After set(nullptr, true) navigation is active but shown() is
    // still false, since it also needs a focused button.
    focused_ = Ref<Button>(button);
    shown_ = active;
}

}  // namespace engine
