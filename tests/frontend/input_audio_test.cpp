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

TEST_F(InputMapperTest, EveryKeyTheGameCanBindIsMappedBothWaysAndOthersAreNot) {
    for (int i = 0; i < static_cast<int>(Key::Count); ++i) {
        const Key k = static_cast<Key>(i);
        EXPECT_EQ(frontend::key_for_sdl(frontend::sdl_key_for(k)), k) << engine::key_name(k);
        EXPECT_EQ(engine::key_from_name(engine::key_name(k)), k) << engine::key_name(k);
    }
    EXPECT_EQ(frontend::key_for_sdl('w'), Key::W);
    EXPECT_EQ(frontend::key_for_sdl(27), Key::Escape);
    EXPECT_EQ(frontend::key_for_sdl(SDLK_AC_BACK), Key::Escape);  // a device's back key
    EXPECT_EQ(frontend::key_for_sdl(SDLK_KP_ENTER), Key::Return);
    EXPECT_FALSE(frontend::key_for_sdl(SDLK_F5).has_value());
    for (int b = 0; b < static_cast<int>(engine::PadButton::Count); ++b) {
        const auto pb = static_cast<engine::PadButton>(b);
        EXPECT_EQ(frontend::pad_button_for_sdl(frontend::sdl_pad_button_for(pb)), pb);
    }
    EXPECT_FALSE(frontend::pad_button_for_sdl(SDL_CONTROLLER_BUTTON_GUIDE).has_value());
}

TEST_F(InputMapperTest, PadsBecomeTheEngineAxesAndButtonsAndLetGoWhenUnplugged) {
    input.set_pads(2);
    input.pad_axis(0, frontend::PadAxis::LeftY, -32768);  // pushed up, as SDL reports it
    input.pad_axis(1, frontend::PadAxis::RightX, 16384);
    input.pad_axis(1, frontend::PadAxis::RightTrigger, 32767);
    input.pad_button(0, engine::PadButton::A, true);
    input.pad_button(1, engine::PadButton::A, true);
    input.apply();
    EXPECT_TRUE(Input::pad_connected());
    EXPECT_FLOAT_EQ(Input::get_axis("Pad Left Y"), 1.0f) << "up is positive";
    EXPECT_NEAR(Input::get_axis("Pad Right X"), 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(Input::get_axis("Pad Right Trigger"), 1.0f);
    // A button two pads hold is held until both let go; a pad unplugged lets go of everything.
    input.pad_button(0, engine::PadButton::A, false);
    EXPECT_TRUE(Input::get_pad_button(engine::PadButton::A));
    input.pad_removed(1);
    input.set_pads(1);
    input.apply();
    EXPECT_FALSE(Input::get_pad_button(engine::PadButton::A));
    EXPECT_FLOAT_EQ(Input::get_axis("Pad Right X"), 0.0f);
    EXPECT_FLOAT_EQ(Input::get_axis("Pad Left Y"), 1.0f);
    input.set_pads(0);
    EXPECT_FALSE(Input::pad_connected());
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
