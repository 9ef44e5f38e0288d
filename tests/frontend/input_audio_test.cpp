// Device input to the engine.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/core/input.hpp"
#include "frontend/input_mapper.hpp"
#include "tests/support/runtime_fixture.hpp"

namespace {

using engine::Input;
using engine::Key;

class InputMapperTest : public testing_support::RuntimeFixture {
  protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        Input::reset();
    }
    void TearDown() override {
        Input::reset();
        RuntimeFixture::TearDown();
    }
    frontend::InputMapper input;
};

TEST_F(InputMapperTest, KeysPointerAndWheelBecomeTheEngineAxes) {
    input.key(Key::W, true);
    input.key(Key::A, true);
    input.pointer_motion(10, 4);
    input.pointer_motion(10, 0);
    input.wheel(2);
    input.pointer_button(1, true);
    input.apply();
    EXPECT_FLOAT_EQ(Input::get_axis("Vertical"), 1.0f);
    EXPECT_FLOAT_EQ(Input::get_axis("Horizontal"), -1.0f);
    EXPECT_FLOAT_EQ(Input::get_axis("Mouse X"), 20 * frontend::kPointerAxisPerPixel);
    // Windows count y downward; the game's axis is positive upward.
    EXPECT_FLOAT_EQ(Input::get_axis("Mouse Y"), -4 * frontend::kPointerAxisPerPixel);
    EXPECT_GT(Input::get_axis("Mouse ScrollWheel"), 0.0f);
    EXPECT_TRUE(Input::get_mouse_button(1));
    EXPECT_TRUE(Input::get_key(Key::W));
    // Motion is per frame: nothing moved, nothing read.
    input.apply();
    EXPECT_FLOAT_EQ(Input::get_axis("Mouse X"), 0.0f);
    EXPECT_FLOAT_EQ(Input::get_axis("Vertical"), 1.0f);
}

TEST_F(InputMapperTest, TheGameKeysAreMapped) {
    EXPECT_EQ(frontend::key_for_sdl('w'), Key::W);
    EXPECT_EQ(frontend::key_for_sdl('z'), Key::Z);
    EXPECT_EQ(frontend::key_for_sdl(27), Key::Escape);
    EXPECT_EQ(frontend::key_for_sdl(SDLK_AC_BACK), Key::Escape);  // a device's back key
    EXPECT_FALSE(frontend::key_for_sdl('q').has_value());
}

TEST_F(InputMapperTest, APressOnTheInterfaceIsTheInterfacesAndEveryOtherPressIsTheGames) {
    auto next_frame = [&] {
        input.apply();
        Input::begin_frame();
    };
    // A click on a button: neither its press nor its release reaches the game.
    input.pointer_button(0, true, true);
    EXPECT_FALSE(Input::get_mouse_button(0));
    next_frame();
    input.pointer_button(0, false);
    next_frame();
    EXPECT_FALSE(Input::get_mouse_button_down(0));
    EXPECT_FALSE(Input::get_mouse_button_up(0));

    // A quick click in the view, pressed and let go between two frames, is seen whole.
    input.pointer_button(0, true);
    input.pointer_button(0, false);
    next_frame();
    EXPECT_TRUE(Input::get_mouse_button_down(0));
    EXPECT_TRUE(Input::get_mouse_button_up(0));
    EXPECT_FALSE(Input::get_mouse_button(0));
    next_frame();
    EXPECT_FALSE(Input::get_mouse_button_down(0));

    // The secondary button has no interface of its own.
    input.pointer_button(1, true, true);
    next_frame();
    EXPECT_TRUE(Input::get_mouse_button(1));
    EXPECT_TRUE(Input::get_mouse_button_down(1));
}

}  // namespace
