// The shipped screens under the pointer: at every window size the game supports, a click at the
// centre of the rect a button is drawn in reaches that button and no other.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/runtime.hpp"
#include "engine/platform/ad_platform.hpp"
#include "engine/platform/platform.hpp"
#include "engine/store/store.hpp"
#include "engine/ui/layout.hpp"
#include "game/ads/AdPlacements.hpp"
#include "game/gameplay/Game_Mode.hpp"
#include "game/gameplay/GlobalScripts.hpp"
#include "tests/support/runtime_fixture.hpp"

namespace {

const std::vector<engine::Vec2> kSizes{
    {1280, 720}, {1920, 1080}, {1366, 768}, {800, 600}, {2560, 1080}};

class ShippedClicks : public testing_support::RuntimeFixture,
                      public ::testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        engine::set_store(engine::make_memory_store());
        engine::AdPlatform::reset_for_tests();
        GlobalScripts::reset();
        Game_Mode::reset();
        AdPlacements::reset();
        rt().set_content_dir(RIDGELINE_SOURCE_DIR "/content");
    }
    void TearDown() override {
        engine::set_ui_screen_size({1280, 720});
        RuntimeFixture::TearDown();
    }
    /// Loads the scene afresh, as on a first run, and counts every button's clicks by path.
    void load(const std::string& scene) {
        step();  // a scene load the last click asked for happens first
        engine::set_store(engine::make_memory_store());
        GlobalScripts::reset();
        rt().load_scene_now(scene);
        step();
        clicks.clear();
        for (engine::Button* b : rt().find_components<engine::Button>())
            b->add_listener([this, path = b->object().path()] { ++clicks[path]; });
    }
    /// Paths of the buttons a person can click now, with their centres.
    std::vector<std::pair<std::string, engine::Vec2>> clickable(engine::Vec2 screen) {
        std::vector<std::pair<std::string, engine::Vec2>> out;
        const engine::UiLayout layout = engine::UiLayout::compute(screen);
        for (const engine::LayoutItem& item : layout.items())
            if (auto* b = dynamic_cast<engine::Button*>(item.element); b && b->interactable)
                out.emplace_back(b->object().path(), engine::Vec2(item.rect.x + item.rect.z / 2,
                                                                  item.rect.y + item.rect.w / 2));
        return out;
    }
    std::map<std::string, int> clicks;
};

TEST_P(ShippedClicks, AClickAtAButtonsDrawnCentreReachesThatButtonAlone) {
    const std::string scene = GetParam();
    for (engine::Vec2 screen : kSizes) {
        engine::set_ui_screen_size(screen);
        load(scene);
        const auto buttons = clickable(screen);
        ASSERT_GE(buttons.size(), 3u) << scene;
        for (const auto& [path, centre] : buttons) {
            SCOPED_TRACE(scene + " at " + std::to_string(int(screen.x)) + "x" +
                         std::to_string(int(screen.y)) + ": " + path);
            load(scene);
            const engine::UiLayout layout = engine::UiLayout::compute(screen);
            engine::PointerClicks pointer;
            EXPECT_TRUE(pointer.press(layout, centre));
            EXPECT_TRUE(pointer.release(layout, centre));
            EXPECT_EQ(clicks, (std::map<std::string, int>{{path, 1}}));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ShippedClicks, ::testing::Values("Consent", "init", "Main_Menu"));

}  // namespace
