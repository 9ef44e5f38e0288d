// The screen layout: window pixels from the objects' rects, drawing order, what a point hits,
// clicks over frames, text lines in the interface font, and where the ad platform's banners go.
#include <gtest/gtest.h>

#include "engine/platform/ad_platform.hpp"
#include "engine/platform/platform.hpp"
#include "engine/ui/font.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/ui.hpp"
#include "tests/support/runtime_fixture.hpp"

namespace {

using engine::Vec2;
using engine::Vec4;

const Vec2 kScreen{800, 600};

class Layout : public testing_support::RuntimeFixture {
  protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        engine::AdPlatform::reset_for_tests();
    }
    void TearDown() override {
        engine::AdPlatform::reset_for_tests();
        engine::Platform::set_android(false);
        RuntimeFixture::TearDown();
    }
    /// A canvas in window pixels (no scaling).
    engine::Object& canvas(const std::string& name, int order) {
        engine::Object& o = make_object(name);
        auto* c = o.add_component<engine::Canvas>();
        c->sort_order = order;
        c->reference_height = 0;
        return o;
    }
    /// An object with a rect at (x, y) from the bottom-left of its parent, w x h.
    engine::Object& placed(engine::Object& parent, const std::string& name, Vec4 r) {
        engine::Object& o = make_object(name, &parent);
        auto* rect = o.add_component<engine::Rect>();
        rect->anchor_min = rect->anchor_max = {0, 0};
        rect->pivot = {0, 0};
        rect->offset = {r.x, r.y};
        rect->size = {r.z, r.w};
        return o;
    }
    /// A button with an image at r, counting its clicks.
    engine::Button* button(engine::Object& parent, const std::string& name, Vec4 r, int* clicks) {
        engine::Object& o = placed(parent, name, r);
        o.add_component<engine::Image>();
        auto* b = o.add_component<engine::Button>();
        b->add_listener([clicks] { ++*clicks; });
        return b;
    }
    void initialise_ads() {
        engine::AdPlatform::initialise("config");
        step(2);
        ASSERT_TRUE(engine::AdPlatform::is_initialised());
    }
    engine::UiLayout layout() { return engine::UiLayout::compute(kScreen); }
};

TEST_F(Layout, RectsAreWindowPixelsFromTheTopLeftInDrawingOrder) {
    engine::Object& top = canvas("Top", 5);
    engine::Object& bottom = canvas("Bottom", -1);
    auto* a = make_object("A", &top).add_component<engine::Image>();
    engine::Object& b_obj = placed(bottom, "B", {10, 20, 100, 50});
    auto* b = b_obj.add_component<engine::Image>();
    auto* b_text = b_obj.add_component<engine::Text>();
    auto* b_child = placed(b_obj, "BChild", {5, 5, 10, 10}).add_component<engine::Image>();
    auto* c = make_object("C", &bottom).add_component<engine::Image>();
    placed(bottom, "Hidden", {0, 0, 1, 1}).set_active(false);
    make_object("Off", &bottom).add_component<engine::Image>()->set_enabled(false);

    const engine::UiLayout l = layout();
    std::vector<engine::UiElement*> order;
    for (const auto& i : l.items()) order.push_back(i.element);
    EXPECT_EQ(order, (std::vector<engine::UiElement*>{b, b_text, b_child, c, a}));
    // (10, 20) from the bottom-left, 50 high: its top edge is 530 px below the window's top.
    EXPECT_EQ(l.items()[0].rect, Vec4(10, 530, 100, 50));
    EXPECT_EQ(l.items()[1].rect, l.items()[0].rect);  // one rect per object
    EXPECT_EQ(l.items()[2].rect, Vec4(15, 565, 10, 10));
    EXPECT_TRUE(l.items()[3].full_window);
    EXPECT_EQ(l.rect_of(b_obj), Vec4(10, 530, 100, 50));
    EXPECT_EQ(l.rect_of(*rt().find_path("Bottom/Hidden")), std::nullopt);
}

TEST_F(Layout, ReferencePixelsScaleWithTheWindowHeight) {
    engine::Object& c = canvas("C", 0);
    c.get_component<engine::Canvas>()->reference_height = 300;  // 600 px high: twice
    engine::Object& o = placed(c, "Box", {10, 20, 100, 50});
    auto* t = o.add_component<engine::Text>();
    t->font_size = 20;
    t->text = "Hi";
    const engine::UiLayout l = layout();
    const engine::LayoutItem& item = l.items().at(0);
    EXPECT_EQ(item.rect, Vec4(20, 600 - 40 - 100, 200, 100));
    EXPECT_FLOAT_EQ(item.text.px, 40.0f);
    EXPECT_FLOAT_EQ(item.scale, 2.0f);
}

TEST_F(Layout, APointReachesTheTopmostButtonUnlessSomethingShownTakesItFirst) {
    engine::Object& low = canvas("Low", 0);
    engine::Object& high = canvas("High", 1);
    int under = 0, over = 0;
    auto* below = button(low, "Below", {0, 0, 200, 200}, &under);
    auto* above = button(high, "Above", {50, 50, 50, 50}, &over);
    // (75, 75) from the bottom-left is (75, 525) from the top-left.
    EXPECT_EQ(layout().button_at({75, 525}), above);
    EXPECT_EQ(layout().button_at({10, 590}), below);
    EXPECT_EQ(layout().button_at({10, 10}), nullptr);
    // A button that takes no clicks still covers what lies below it.
    above->interactable = false;
    EXPECT_EQ(layout().button_at({75, 525}), nullptr);
    above->interactable = true;
    // A panel drawn over a button covers it, a text does not, nor does an overlay that lets
    // the pointer through or an image that does not show.
    engine::Object& cover = placed(high, "Cover", {0, 0, 40, 40});
    auto* img = cover.add_component<engine::Image>();
    EXPECT_EQ(layout().button_at({10, 590}), nullptr);
    img->blocks_pointer = false;
    EXPECT_EQ(layout().button_at({10, 590}), below);
    img->blocks_pointer = true;
    img->color.a = 0.0f;
    EXPECT_EQ(layout().button_at({10, 590}), below);
    img->set_enabled(false);
    cover.add_component<engine::Text>()->text = "label";
    EXPECT_EQ(layout().button_at({10, 590}), below);
    high.set_active(false);
    EXPECT_EQ(layout().button_at({75, 525}), below);
}

TEST_F(Layout, AClickIsAPressAndAReleaseOnTheSameButtonInOneFrameOrMany) {
    engine::Object& c = canvas("C", 0);
    int a_clicks = 0, b_clicks = 0;
    button(c, "A", {0, 0, 100, 100}, &a_clicks);
    button(c, "B", {200, 0, 100, 100}, &b_clicks);
    engine::PointerClicks clicks;
    // Both in one frame.
    EXPECT_TRUE(clicks.press(layout(), {50, 550}));
    EXPECT_TRUE(clicks.release(layout(), {60, 560}));
    EXPECT_EQ(a_clicks, 1);
    // Pressed, held over frames, released on it.
    EXPECT_TRUE(clicks.press(layout(), {50, 550}));
    step(3);
    EXPECT_TRUE(clicks.release(layout(), {90, 590}));
    EXPECT_EQ(a_clicks, 2);
    // A release without its press, on another button, or beside every button clicks nothing.
    EXPECT_FALSE(clicks.release(layout(), {50, 550}));
    clicks.press(layout(), {50, 550});
    EXPECT_FALSE(clicks.release(layout(), {250, 550}));
    EXPECT_FALSE(clicks.press(layout(), {500, 100}));
    EXPECT_FALSE(clicks.release(layout(), {500, 100}));
    EXPECT_EQ(a_clicks, 2);
    EXPECT_EQ(b_clicks, 0);
}

TEST_F(Layout, APressedButtonThatGoesAwayClicksNothing) {
    engine::Object& c = canvas("C", 0);
    int n = 0;
    engine::Button* b = button(c, "A", {0, 0, 100, 100}, &n);
    engine::PointerClicks clicks;
    clicks.press(layout(), {50, 550});
    rt().destroy(b->object());
    step();
    EXPECT_FALSE(clicks.release(layout(), {50, 550}));
    EXPECT_EQ(n, 0);
}

TEST_F(Layout, TouchControlsAreLaidOutOnATouchPlatformOnly) {
    engine::Object& c = canvas("C", 0);
    engine::Object& controls = make_object("Controls", &c);
    controls.add_component<engine::TouchOnly>();
    int fired = 0;
    button(controls, "Fire", {0, 0, 100, 100}, &fired);
    EXPECT_TRUE(layout().items().empty());
    EXPECT_EQ(layout().button_at({50, 550}), nullptr);
    EXPECT_TRUE(controls.active_in_hierarchy());  // the game's logic still sees it
    engine::Platform::set_android(true);
    EXPECT_EQ(layout().items().size(), 2u);
    EXPECT_NE(layout().button_at({50, 550}), nullptr);
}

TEST_F(Layout, TextsTakeTheDesktopWordingWhereOneIsGiven) {
    for (bool android : {false, true}) {
        engine::Platform::set_android(android);
        load_scene_text(R"(
objects:
  - name: Canvas
    components: [Canvas]
    children:
      - name: Hint
        components:
          - Text: {text: "Tap to fire", desktop_text: "Click to fire"}
      - name: Plain
        components:
          - Text: {text: "Aim"}
)");
        EXPECT_EQ(rt().find_path("Canvas/Hint")->get_component<engine::Text>()->text,
                  android ? "Tap to fire" : "Click to fire");
        EXPECT_EQ(rt().find_path("Canvas/Plain")->get_component<engine::Text>()->text, "Aim");
    }
}

TEST_F(Layout, TextsBreakIntoLinesThatFitAndAreMeasuredInTheInterfaceFont) {
    ASSERT_TRUE(engine::UiFont::get().loaded()) << engine::UiFont::get().path();
    const float px = 20.0f;
    const auto& font = engine::UiFont::get();
    // Proportional: an 'i' is narrower than an 'm'; sizes scale linearly.
    EXPECT_LT(font.advance(U'i', px), font.advance(U'm', px));
    EXPECT_NEAR(font.advance(U'm', 2 * px), 2 * font.advance(U'm', px), 1e-3);

    const engine::TextBlock one = engine::layout_text("aim and fire", px, 1000);
    ASSERT_EQ(one.lines.size(), 1u);
    EXPECT_FLOAT_EQ(one.extent.y, px);
    const float aim = engine::layout_text("aim", px, 1000).extent.x;
    const float word = engine::layout_text("and fire", px, 1000).extent.x;
    EXPECT_NEAR(one.extent.x, aim + font.advance(U' ', px) + word, 1e-3);

    // Wrapped at the width: no line wider, the spaces at the breaks dropped.
    const std::string text = "aim and fire  aim and fire";
    const engine::TextBlock wrapped = engine::layout_text(text, px, one.extent.x);
    ASSERT_EQ(wrapped.lines.size(), 2u);
    EXPECT_EQ(text.substr(wrapped.lines[0].begin, wrapped.lines[0].end - wrapped.lines[0].begin),
              "aim and fire");
    EXPECT_EQ(text.substr(wrapped.lines[1].begin), "aim and fire");
    for (const auto& l : wrapped.lines) EXPECT_LE(l.width, one.extent.x);
    EXPECT_FLOAT_EQ(wrapped.extent.y, 2 * px);

    // Line feeds always break; a word wider than the width stands alone and overflows it.
    EXPECT_EQ(engine::layout_text("a\nb", px, 1000).lines.size(), 2u);
    const engine::TextBlock narrow = engine::layout_text("unbreakable word", px, 10);
    ASSERT_EQ(narrow.lines.size(), 2u);
    EXPECT_GT(narrow.extent.x, 10.0f);
    EXPECT_TRUE(engine::layout_text("", px, 100).lines.empty());
    // Bytes that are not UTF-8 measure as a replacement, not as nothing.
    EXPECT_GT(engine::layout_text("\xff", px, 100).extent.x, 0.0f);
}

TEST_F(Layout, BannersGoWhereNothingIsShownAndWaitWhenThereIsNoRoom) {
    engine::Object& c = canvas("C", 0);
    // A full-window backdrop does not count; a title along the top-left and a bar along the
    // whole bottom do.
    make_object("Backdrop", &c).add_component<engine::Image>();
    placed(c, "Title", {0, 560, 400, 40}).add_component<engine::Image>();
    placed(c, "Bar", {0, 0, 800, 30}).add_component<engine::Image>();
    initialise_ads();
    engine::AdPlatform::request_banner("left", engine::BannerPosition::TopLeft, 320, 50);
    engine::AdPlatform::request_banner("right", engine::BannerPosition::TopRight, 300, 60);
    engine::AdPlatform::request_banner("hidden", engine::BannerPosition::TopRight, 10, 10);
    engine::AdPlatform::hide_banner("hidden");
    const engine::UiLayout l = layout();
    ASSERT_EQ(l.banners().size(), 2u);
    // The left one slides right along the top until it is 8 px clear of the title; the right
    // one takes the nearest free place to its corner; they do not lie on each other nor on
    // anything but the backdrop.
    EXPECT_EQ(l.banners()[0].rect, Vec4(408, 0, 320, 50));
    EXPECT_EQ(l.banners()[0].label, "test ad: banner left 320x50");
    EXPECT_EQ(l.banners()[1].unit, "right");
    EXPECT_FALSE(engine::rects_overlap(l.banners()[0].rect, l.banners()[1].rect));
    for (const auto& b : l.banners())
        for (const auto& item : l.items())
            EXPECT_TRUE(item.full_window || !engine::rects_overlap(b.rect, item.rect)) << b.unit;
    // A banner takes the pointer: the backdrop's button below it is not reached there.
    EXPECT_EQ(l.button_at({450, 10}), nullptr);

    // No room anywhere: held back.
    placed(c, "Wall", {0, 0, 800, 590}).add_component<engine::Image>();
    EXPECT_TRUE(layout().banners().empty());
}

TEST_F(Layout, AFullScreenAdCoversTheButtonsUntilItsCloseControlIsClicked) {
    engine::Object& c = canvas("C", 0);
    int clicks_seen = 0;
    button(c, "Full", {0, 0, 800, 600}, &clicks_seen);
    initialise_ads();
    engine::AdPlatform::request_interstitial("inter");
    ASSERT_TRUE(engine::AdPlatform::show_interstitial("inter"));
    const auto ad = layout().full_screen_ad();
    ASSERT_TRUE(ad);
    EXPECT_NE(ad->label.find("test ad: interstitial inter"), std::string::npos);
    const Vec4 x = ad->close_rect;
    const Vec2 on_close{x.x + x.z / 2, x.y + x.w / 2};

    engine::PointerClicks clicks;
    EXPECT_EQ(layout().button_at({400, 300}), nullptr);
    EXPECT_TRUE(clicks.press(layout(), {400, 300}));
    EXPECT_FALSE(clicks.release(layout(), {400, 300}));
    EXPECT_TRUE(engine::AdPlatform::interstitial_showing().has_value());
    clicks.press(layout(), on_close);
    EXPECT_TRUE(clicks.release(layout(), on_close));
    EXPECT_FALSE(engine::AdPlatform::interstitial_showing().has_value());
    EXPECT_EQ(clicks_seen, 0);
    // With the ad gone the button is reachable again.
    clicks.press(layout(), {400, 300});
    EXPECT_TRUE(clicks.release(layout(), {400, 300}));
    EXPECT_EQ(clicks_seen, 1);
}

TEST_F(Layout, ControlRectsAreFoundByPathAtTheWindowSize) {
    engine::set_ui_screen_size(kScreen);
    engine::Object& c = canvas("C", 0);
    int n = 0;
    button(c, "Ok", {100, 100, 80, 40}, &n);
    EXPECT_EQ(engine::control_rect("C/Ok"), Vec4(100, 460, 80, 40));
    EXPECT_EQ(engine::control_rect("C/Nothing"), std::nullopt);
    engine::set_ui_screen_size({1280, 720});
}

}  // namespace
