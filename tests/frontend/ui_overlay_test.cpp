// The interface's layout and pointer: drawing order, window coordinates, which button a point
// hits, one click per press and release, and the ad platform's placeholders.
#include <gtest/gtest.h>

#include "engine/platform/ad_platform.hpp"
#include "engine/ui/ui.hpp"
#include "frontend/ui_overlay.hpp"
#include "tests/support/runtime_fixture.hpp"

namespace {

// Lays out canvases, buttons and ads for one fixed window and checks where they land and what a
// pointer reaches. Buttons are placed from the bottom-left, while pointer positions and panels
// count from the top-left, so y flips over the height of 600. The ad platform is state shared by
// all tests, so it is reset both before and after each one.
const engine::Vec2 kScreen{800, 600};

class UiOverlayTest : public testing_support::RuntimeFixture {
  protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        engine::AdPlatform::reset_for_tests();
        // Has to match the size handed to the overlay calls, so that layout and hit tests work on
        // the same window.
        engine::set_ui_screen_size(kScreen);
    }
    void TearDown() override {
        engine::AdPlatform::reset_for_tests();
        RuntimeFixture::TearDown();
    }
    engine::Object& canvas(const std::string& name, int order) {
        engine::Object& o = make_object(name);
        o.add_component<engine::Canvas>()->sort_order = order;
        return o;
    }
    /// A button at (x, y) from the bottom-left, size w x h, counting its clicks.
    engine::Button* button(engine::Object& parent, const std::string& name, engine::Vec4 r,
                           int* clicks) {
        engine::Object& o = make_object(name, &parent);
        auto* b = o.add_component<engine::Button>();
        // The zero pairs tie the button to its parent's bottom-left corner, so r reads as x, y,
        // width and height.
        b->rect = {{0, 0}, {0, 0}, {r.x, r.y}, {r.z, r.w}, {0, 0}};
        // Holds a pointer to the caller's counter, which must outlive every click on the button.
        b->add_listener([clicks] { ++*clicks; });
        return b;
    }
    // A failed assertion in here only leaves this helper, and the calling test carries on. The
    // steps come before the check because the platform is expected to be ready only after them.
    void initialise_ads() {
        engine::AdPlatform::initialise("config");
        step(2);
        ASSERT_TRUE(engine::AdPlatform::is_initialised());
    }
};

TEST_F(UiOverlayTest, RectsTurnIntoWindowPixelsFromTheTop) {
    // The top edge is what counts from above: 600 - 20 - 50 = 530.
    EXPECT_EQ(frontend::to_top_left({10, 20, 100, 50}, kScreen), engine::Vec4(10, 530, 100, 50));
}

TEST_F(UiOverlayTest, CanvasesDrawBySortOrderThenDepthFirst) {
    // Made first but sorted last, so creation order alone would give the wrong list.
    engine::Object& top = canvas("Top", 5);
    engine::Object& bottom = canvas("Bottom", -1);
    auto* a = make_object("A", &top).add_component<engine::Image>();
    engine::Object& b_obj = make_object("B", &bottom);
    auto* b = b_obj.add_component<engine::Image>();
    auto* b_child = make_object("BChild", &b_obj).add_component<engine::Text>();
    auto* c = make_object("C", &bottom).add_component<engine::Image>();
    make_object("Hidden", &bottom).add_component<engine::Image>()->object().set_active(false);
    const auto items = frontend::ui_items(kScreen);
    std::vector<engine::UiElement*> order;
    for (const auto& i : items) order.push_back(i.element);
    // Bottom's tree comes first, with B's child ahead of B's sibling C, then Top's A. The inactive
    // image is missing.
    EXPECT_EQ(order, (std::vector<engine::UiElement*>{b, b_child, c, a}));
}

TEST_F(UiOverlayTest, APointHitsTheTopmostInteractableButton) {
    engine::Object& low = canvas("Low", 0);
    engine::Object& high = canvas("High", 1);
    int under = 0, over = 0;
    auto* below = button(low, "Below", {0, 0, 200, 200}, &under);
    auto* above = button(high, "Above", {50, 50, 50, 50}, &over);
    // (75, 75) from the bottom-left is (75, 525) from the top-left.
    EXPECT_EQ(frontend::button_at({75, 525}, kScreen), above);
    // From the bottom-left this is (10, 10), inside Below but clear of Above, which starts at 50.
    EXPECT_EQ(frontend::button_at({10, 590}, kScreen), below);
    EXPECT_EQ(frontend::button_at({10, 10}, kScreen), nullptr);
    // A button that cannot be used lets the point through to the one beneath instead of blocking
    // it.
    above->interactable = false;
    EXPECT_EQ(frontend::button_at({75, 525}, kScreen), below);
    above->interactable = true;
    high.set_active(false);
    EXPECT_EQ(frontend::button_at({75, 525}, kScreen), below);
}

TEST_F(UiOverlayTest, AClickIsAPressAndAReleaseOnTheSameButtonOnce) {
    engine::Object& c = canvas("C", 0);
    int a_clicks = 0, b_clicks = 0;
    button(c, "A", {0, 0, 100, 100}, &a_clicks);
    button(c, "B", {200, 0, 100, 100}, &b_clicks);
    frontend::PointerClicks clicks;
    EXPECT_TRUE(clicks.press({50, 550}, kScreen));
    // The release lands on another point of the same button, which is enough for a click.
    EXPECT_TRUE(clicks.release({60, 560}, kScreen));
    EXPECT_EQ(a_clicks, 1);
    // A release without its press, or on another button, clicks nothing.
    EXPECT_FALSE(clicks.release({50, 550}, kScreen));
    clicks.press({50, 550}, kScreen);
    // Pressed on A and released on B: neither counter may move.
    EXPECT_FALSE(clicks.release({250, 550}, kScreen));
    EXPECT_FALSE(clicks.press({500, 100}, kScreen));
    EXPECT_FALSE(clicks.release({500, 100}, kScreen));
    EXPECT_EQ(a_clicks, 1);
    EXPECT_EQ(b_clicks, 0);
}

TEST_F(UiOverlayTest, BannersArePlaceholdersAtTheirCornersWithTheirSizes) {
    initialise_ads();
    engine::AdPlatform::request_banner("unit-left", engine::BannerPosition::TopLeft, 320, 50);
    engine::AdPlatform::request_banner("unit-right", engine::BannerPosition::TopRight, 300, 60);
    // Shares a corner with the visible banner, so a hidden one that still produced a panel would
    // show in the count.
    engine::AdPlatform::request_banner("unit-hidden", engine::BannerPosition::TopRight, 10, 10);
    engine::AdPlatform::hide_banner("unit-hidden");
    const auto panels = frontend::ad_panels(kScreen);
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_EQ(panels[0].rect, engine::Vec4(0, 0, 320, 50));
    EXPECT_EQ(panels[0].label, "test ad: banner unit-left 320x50");
    // Held to the right edge: 800 - 300 = 500.
    EXPECT_EQ(panels[1].rect, engine::Vec4(500, 0, 300, 60));
    EXPECT_FALSE(panels[1].full_screen);
}

TEST_F(UiOverlayTest, AnInterstitialCoversTheButtonsUntilItsCloseControlIsClicked) {
    engine::Object& c = canvas("C", 0);
    int clicks_seen = 0;
    button(c, "Full", {0, 0, 800, 600}, &clicks_seen);
    initialise_ads();
    engine::AdPlatform::request_interstitial("inter");
    ASSERT_TRUE(engine::AdPlatform::show_interstitial("inter"));
    const auto panels = frontend::ad_panels(kScreen);
    ASSERT_EQ(panels.size(), 1u);
    ASSERT_TRUE(panels[0].full_screen);
    EXPECT_NE(panels[0].label.find("test ad"), std::string::npos);
    const engine::Vec4 x = panels[0].close_rect;
    // The middle of the close control, taken from the panel so that the test does not depend on
    // where it is placed.
    const engine::Vec2 on_close{x.x + x.z / 2, x.y + x.w / 2};

    frontend::PointerClicks clicks;
    // The button fills the window, so finding none here can only come from the ad.
    EXPECT_EQ(frontend::button_at({400, 300}, kScreen), nullptr);
    // The ad takes the press although no button is hit, but a release away from the close control
    // does nothing.
    EXPECT_TRUE(clicks.press({400, 300}, kScreen));
    EXPECT_FALSE(clicks.release({400, 300}, kScreen));
    EXPECT_TRUE(engine::AdPlatform::interstitial_showing().has_value());
    clicks.press(on_close, kScreen);
    EXPECT_TRUE(clicks.release(on_close, kScreen));
    EXPECT_FALSE(engine::AdPlatform::interstitial_showing().has_value());
    // The button also lies under the close control, so zero shows that the closing click did not
    // fall through.
    EXPECT_EQ(clicks_seen, 0);
    // With the ad gone the button is reachable again.
    clicks.press({400, 300}, kScreen);
    EXPECT_TRUE(clicks.release({400, 300}, kScreen));
    EXPECT_EQ(clicks_seen, 1);
}

}  // namespace
