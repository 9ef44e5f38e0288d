// Graphics quality presets in the store, set by a bound control.
#include <gtest/gtest.h>

#include "engine/render/quality.hpp"
#include "engine/store/store.hpp"
#include "engine/ui/ui.hpp"
#include "tests/support/runtime_fixture.hpp"

namespace {

// Checks that the graphics settings are written to and read from the process-wide store. The
// fixture puts an empty memory store in place after the base set-up, so a test starts with nothing
// saved. One test saves presets by name, reads them back, then writes odd values straight into the
// store to see what loading makes of them. The other gets there through a scene: a click on a
// button must end in the same store keys.
class QualityTest : public testing_support::RuntimeFixture {
  protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        engine::set_store(engine::make_memory_store());
    }
};

TEST_F(QualityTest, PresetsGoToTheStoreUnderOurOwnKeysAndBadValuesFallBack) {
    // Nothing stored: medium.
    EXPECT_EQ(engine::load_graphics_settings().preset, "medium");
    struct Case {
        const char* name;
        int shadows;
        int vegetation;
        const char* aa;
        int grass;
        int render;
    };
    for (const Case& c :
         {Case{"low", 512, 40, "none", 0, 50}, Case{"medium", 1024, 100, "fxaa", 60, 50},
          Case{"high", 2048, 100, "msaa4", 100, 100}}) {
        // The version only has to grow, so a save may raise it by more than one.
        const int before = engine::graphics_settings_version();
        ASSERT_TRUE(engine::save_graphics_preset(c.name));
        EXPECT_GT(engine::graphics_settings_version(), before);
        const engine::GraphicsSettings s = engine::load_graphics_settings();
        EXPECT_EQ(s.preset, c.name);
        EXPECT_EQ(s.shadow_resolution, c.shadows);
        EXPECT_EQ(s.vegetation_percent, c.vegetation);
        EXPECT_EQ(s.antialiasing, c.aa);
        EXPECT_EQ(s.grass_percent, c.grass);
        EXPECT_EQ(s.render_percent, c.render);
        EXPECT_EQ(engine::store().get_string("ridgeline.graphics.preset"), c.name);
    }
    // A refused name must leave the stored preset alone, so "high" from the last pass of the loop
    // is still there.
    EXPECT_FALSE(engine::save_graphics_preset("ultra"));
    EXPECT_EQ(engine::load_graphics_settings().preset, "high");
    // A hand-edited store: values out of range keep the preset's.
    engine::store().set_int("ridgeline.graphics.shadow_resolution", 777);
    engine::store().set_int("ridgeline.graphics.vegetation_percent", 400);
    engine::store().set_string("ridgeline.graphics.antialiasing", "ssaa");
    engine::store().set_int("ridgeline.graphics.grass_percent", -5);
    engine::store().set_int("ridgeline.graphics.render_percent", 5);
    const engine::GraphicsSettings s = engine::load_graphics_settings();
    // 777 is dropped for the 2048 of the "high" preset.
    EXPECT_EQ(s.shadow_resolution, 2048);
    EXPECT_EQ(s.vegetation_percent, 100);
    EXPECT_EQ(s.antialiasing, "msaa4");
    // Here the limit wins, not the preset: -5 becomes 0 although "high" has 100, and a render
    // percent of 5 becomes 25.
    EXPECT_EQ(s.grass_percent, 0);
    EXPECT_EQ(s.render_percent, 25);
}

TEST_F(QualityTest, TheMenusControlSetsThePreset) {
    load_scene_text(R"(
objects:
  - name: Box
    components:
      - GraphicsQuality
    children:
      - name: Low
        components:
          - Button: {on_click: [{target: Box, call: GraphicsQuality.Set, arg: "low"}]}
)");
    ASSERT_TRUE(rt().find_path("Box/Low")->get_component<engine::Button>()->click());
    EXPECT_EQ(engine::load_graphics_settings().preset, "low");
    // No default is given to get_int, so 1500 shows that the click wrote the preset's single
    // values too, not just its name.
    EXPECT_EQ(engine::store().get_int("ridgeline.graphics.view_distance"), 1500);
}

}  // namespace
