// The engine's input state: held states at once, press and release edges in the next frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

TEST_F(InputState, AFrameWrittenAsTextReadsBackTheSameAndABadLineChangesNothing) {
    // A frame in the middle of play: keys and a button held, edges showing, exact axis values
    // (one of them with a blank in its name), the pointer held by the game.
    Input::set_key(engine::Key::W, true);
    Input::set_key(engine::Key::D, true);
    Input::set_mouse_button(0, true);
    Input::begin_frame();
    Input::set_key(engine::Key::D, false);  // held no more, its release shows next frame
    Input::set_axis("Mouse X", 0.1f);
    Input::set_axis("Vertical", -1.0f);
    Input::set_pointer_locked(true);
    const std::string text = Input::frame_text();

    Input::reset();
    Input::set_key(engine::Key::Escape, true);  // whatever was there goes
    ASSERT_TRUE(Input::set_frame_text(text)) << text;
    EXPECT_EQ(Input::frame_text(), text);
    EXPECT_TRUE(Input::get_key(engine::Key::W));
    EXPECT_TRUE(Input::get_key_down(engine::Key::W));
    EXPECT_FALSE(Input::get_key(engine::Key::D));
    EXPECT_TRUE(Input::get_key_down(engine::Key::D));
    EXPECT_FALSE(Input::get_key(engine::Key::Escape));
    EXPECT_TRUE(Input::get_mouse_button(0));
    EXPECT_EQ(Input::get_axis("Mouse X"), 0.1f);
    EXPECT_EQ(Input::get_axis("Vertical"), -1.0f);
    EXPECT_TRUE(Input::pointer_locked());
    // The edges written were this frame's: the next frame has none of them.
    Input::begin_frame();
    EXPECT_FALSE(Input::get_key_down(engine::Key::W));
    EXPECT_FALSE(Input::get_key_up(engine::Key::D));

    for (const std::string& bad :
         std::vector<std::string>{"", "k=0/0/0 b=0/0/0 l=1 a=", "x=1", text + " a=Mouse:zz",
                                  "k=000/000/000 b=0/0/0 l=2 a="}) {
        EXPECT_FALSE(Input::set_frame_text(bad)) << bad;
        EXPECT_TRUE(Input::get_key(engine::Key::W)) << "a bad line changes nothing: " << bad;
    }
}

}  // namespace
