// Keyboard and pad focus over the layout: which buttons a focus can land on, their reading
// order, and where each direction leads from one.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/ui/focus.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/ui.hpp"
#include "tests/support/runtime_fixture.hpp"

namespace {

using engine::Button;
using engine::FocusDirection;
using engine::Vec2;
using engine::Vec4;

const Vec2 kScreen{800, 600};

class Focus : public testing_support::RuntimeFixture {
  protected:
    engine::Object& canvas() {
        engine::Object& o = make_object("Canvas");
        o.add_component<engine::Canvas>()->reference_height = 0;
        return o;
    }
    /// A button at (x, y) from the window's top-left, w x h.
    Button* button(engine::Object& parent, const std::string& name, Vec4 r) {
        engine::Object& o = make_object(name, &parent);
        auto* rect = o.add_component<engine::Rect>();
        rect->anchor_min = rect->anchor_max = {0, 0};
        rect->pivot = {0, 0};
        rect->offset = {r.x, kScreen.y - r.y - r.w};
        rect->size = {r.z, r.w};
        o.add_component<engine::Image>();
        auto* b = o.add_component<Button>();
        buttons[name] = b;
        return b;
    }
    std::vector<std::string> names(const std::vector<Button*>& bs) {
        std::vector<std::string> out;
        for (Button* b : bs) out.push_back(b->object().name());
        return out;
    }
    engine::UiLayout layout() { return engine::UiLayout::compute(kScreen); }
    std::map<std::string, Button*> buttons;
};

TEST_F(Focus, TheButtonsAPointerCouldClickInReadingOrder) {
    engine::Object& c = canvas();
    // Two rows, the second out of order in the scene and a little uneven.
    button(c, "B2", {400, 300, 100, 40});
    button(c, "B1", {100, 305, 100, 40});
    button(c, "A2", {400, 100, 100, 40});
    button(c, "A1", {100, 100, 100, 40});
    button(c, "Off", {250, 100, 100, 40})->interactable = false;
    EXPECT_EQ(names(engine::focusable_buttons(layout())),
              (std::vector<std::string>{"A1", "A2", "B1", "B2"}));

    // A dimmed screen with a dialog: what lies under it cannot be reached, what is on it can.
    engine::Object& dim = make_object("Dim", &c);
    dim.add_component<engine::Image>()->color = {0, 0, 0, 0.5f};
    button(dim, "Ok", {300, 400, 200, 50});
    EXPECT_EQ(names(engine::focusable_buttons(layout())), std::vector<std::string>{"Ok"});
    EXPECT_EQ(names(engine::focusable_buttons(layout(), 1)), std::vector<std::string>{"Ok"});
    // Without the dimmed screen, nothing lies on layer 1 or above.
    dim.set_active(false);
    EXPECT_TRUE(engine::focusable_buttons(layout(), 1).empty());
    EXPECT_EQ(engine::focusable_buttons(layout()).size(), 4u);
}

TEST_F(Focus, APartlyCoveredButtonIsReachedWhereItShows) {
    engine::Object& c = canvas();
    Button* under = button(c, "Under", {100, 100, 200, 100});
    button(c, "Over", {100, 100, 150, 100});  // covers its left three quarters
    const std::optional<Vec2> p = engine::reachable_point(layout(), *under);
    ASSERT_TRUE(p.has_value());
    EXPECT_GE(p->x, 250.0f);
    button(c, "All", {50, 50, 400, 300});
    EXPECT_FALSE(engine::reachable_point(layout(), *under).has_value());
}

TEST_F(Focus, EachDirectionLeadsToTheNearestButtonThatWayPreferringOneInLine) {
    engine::Object& c = canvas();
    // A column of three, and beside its middle a wide button; far right, one a little higher.
    button(c, "Top", {100, 100, 120, 40});
    button(c, "Mid", {100, 200, 120, 40});
    button(c, "Low", {100, 300, 120, 40});
    button(c, "Wide", {300, 190, 200, 60});
    button(c, "Far", {600, 150, 120, 40});
    const engine::UiLayout l = layout();
    const auto all = engine::focusable_buttons(l);
    struct Case {
        const char* from;
        FocusDirection d;
        const char* to;  // nullptr: none that way
    };
    const Case cases[] = {
        {"Top", FocusDirection::Down, "Mid"},
        {"Mid", FocusDirection::Down, "Low"},
        {"Low", FocusDirection::Down, nullptr},
        {"Mid", FocusDirection::Up, "Top"},
        {"Top", FocusDirection::Up, nullptr},
        {"Mid", FocusDirection::Right, "Wide"},
        {"Top", FocusDirection::Right, "Wide"},
        {"Wide", FocusDirection::Left, "Mid"},
        {"Wide", FocusDirection::Right, "Far"},
        {"Far", FocusDirection::Left, "Wide"},
        {"Mid", FocusDirection::Left, nullptr},
        // Down from the wide button: nothing is under it; Low is down and to the left.
        {"Wide", FocusDirection::Down, "Low"},
    };
    for (const Case& k : cases) {
        Button* got = engine::focus_neighbour(l, all, *buttons[k.from], k.d);
        EXPECT_EQ(got ? got->object().name() : std::string("none"), k.to ? k.to : "none")
            << "from " << k.from << " going " << static_cast<int>(k.d);
    }
}

TEST_F(Focus, TheFocusIsAWeakReferenceAndTheRingShowsOnlyWhileActiveOnAButton) {
    engine::Object& c = canvas();
    Button* b = button(c, "B", {10, 10, 50, 50});
    engine::UiFocus& f = engine::UiFocus::get();
    f.set(b, false);
    EXPECT_EQ(f.focused(), b);
    EXPECT_FALSE(f.shown());
    f.set(b, true);
    EXPECT_TRUE(f.shown());
    f.hide();
    EXPECT_FALSE(f.shown());
    EXPECT_EQ(f.focused(), b) << "hiding keeps the focus";
    f.set(b, true);
    rt().destroy(b->object());
    step();
    EXPECT_EQ(f.focused(), nullptr);
    EXPECT_FALSE(f.shown());
    EXPECT_TRUE(f.active()) << "the keys still navigate: the next screen's control gets the ring";
    f.set(nullptr, false);
}

}  // namespace
