// The engine's input state: held states at once, press and release edges in the next frame.
#include <gtest/gtest.h>

#include "engine/core/input.hpp"

namespace {

using engine::Input;

class InputState : public ::testing::Test {
  protected:
    void SetUp() override { Input::reset(); }
    void TearDown() override { Input::reset(); }
};

TEST_F(InputState, ButtonAndKeyEdgesShowForOneFrameEvenForAQuickPress) {
    Input::set_mouse_button(1, true);
    Input::set_key(engine::Key::Z, true);
    Input::set_key(engine::Key::Z, false);
    EXPECT_TRUE(Input::get_mouse_button(1)) << "held at once";
    EXPECT_FALSE(Input::get_mouse_button_down(1)) << "the edge waits for the next frame";
    Input::begin_frame();
    EXPECT_TRUE(Input::get_mouse_button_down(1));
    EXPECT_TRUE(Input::get_key_down(engine::Key::Z));
    EXPECT_TRUE(Input::get_key_up(engine::Key::Z));
    EXPECT_FALSE(Input::get_key(engine::Key::Z));
    Input::set_mouse_button(1, false);
    Input::begin_frame();
    EXPECT_FALSE(Input::get_mouse_button_down(1));
    EXPECT_TRUE(Input::get_mouse_button_up(1));
    Input::begin_frame();
    EXPECT_FALSE(Input::get_mouse_button_up(1));
    EXPECT_FALSE(Input::get_mouse_button_down(-1));
    EXPECT_FALSE(Input::get_mouse_button(3));
}

}  // namespace
