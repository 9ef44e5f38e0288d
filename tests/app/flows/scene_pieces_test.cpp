// What the game's scenes must carry for the components on them to work, scene by scene of the
// build list.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/runtime.hpp"
#include "tests/support/game_fixture.hpp"

namespace {

class ScenePieces : public testing_support::GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        rt().set_content_dir(RIDGELINE_SOURCE_DIR "/content");
    }
};

// A cross-promotion icon's rotation fades its pictures through the fader on its own object.
TEST_F(ScenePieces, EveryCrossPromotionIconHasItsFader) {
    int icons = 0;
    for (const auto& entry : rt().build_list()) {
        rt().load_scene_now(entry.name);
        for (engine::Object* o : rt().all_objects())
            for (const auto& c : o->components())
                if (std::string(c->type_name()).rfind("MiniADdIcon", 0) == 0) {
                    ++icons;
                    EXPECT_NE(o->get_component("ScreenFader"), nullptr)
                        << entry.name << ": " << o->path();
                }
    }
    EXPECT_GT(icons, 0);
}

}  // namespace
