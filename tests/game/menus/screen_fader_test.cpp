// The image fader: which picture it drives, fades on real time, and fades that never end.
#include <gtest/gtest.h>

#include "engine/render/mesh.hpp"
#include "engine/ui/ui.hpp"
#include "game/menus/ScreenFader.hpp"
#include "tests/support/game_fixture.hpp"

namespace {

class ScreenFaderTest : public testing_support::GameFixture {};

TEST_F(ScreenFaderTest, FadesTheScreenImageOnRealTimeEvenWhilePaused) {
    engine::Object& o = make_object("Icon");
    auto* image = o.add_component<engine::Image>();
    image->color = {0.5f, 0.5f, 0.5f, 0.5f};
    auto* fader = o.add_component<ScreenFader>();
    step(1, 0.1f);
    EXPECT_EQ(fader->FadeImg.get(), image);
    EXPECT_FALSE(fader->DoFade);
    EXPECT_TRUE(fader->UnDoFade);  // a new fader fades in

    fader->FadeToBlack(2.0f);
    EXPECT_EQ(fader->fadeSpeed, 2.0f);
    engine::set_time_scale(0.0f);
    const engine::Vec4 before = image->color;
    step(1, 0.1f);
    // One step of a linear interpolation toward transparent black with factor 2 x 0.1.
    EXPECT_NEAR(image->color.a, before.a * 0.8f, 1e-5f);
    EXPECT_NEAR(image->color.r, before.r * 0.8f, 1e-5f);
    run_for(10.0f, 0.1f);
    EXPECT_LT(image->color.a, 0.01f);
    EXPECT_TRUE(fader->DoFade);  // it never ends by itself

    fader->FadeToClear(1.5f);
    EXPECT_FALSE(fader->DoFade);
    EXPECT_TRUE(fader->UnDoFade);
    run_for(10.0f, 0.1f);
    EXPECT_GT(image->color.a, 0.99f);
    EXPECT_GT(image->color.g, 0.99f);
}

TEST_F(ScreenFaderTest, DrivesTheSpriteRendererWhenThereIsNoImage) {
    engine::Object& o = make_object("Sprite");
    auto* sprite = o.add_component<engine::SpriteRenderer>();
    auto* fader = o.add_component<ScreenFader>();
    step(1, 0.1f);
    EXPECT_EQ(fader->sr.get(), sprite);
    EXPECT_FALSE(fader->FadeImg);
    fader->FadeToBlack(100.0f);  // a factor above 1 lands on the goal, never past it
    step(1, 0.1f);
    EXPECT_EQ(sprite->color, engine::Vec4(0.0f));
}

TEST_F(ScreenFaderTest, TheFadeOperationsCanBeCalledByName) {
    engine::Object& o = make_object("Icon");
    o.add_component<engine::Image>();
    auto* fader = o.add_component<ScreenFader>();
    ASSERT_TRUE(rt().call_op(*fader, "FadeToBlack", engine::OpArg{0.8f}));
    EXPECT_TRUE(fader->DoFade);
    EXPECT_FLOAT_EQ(fader->fadeSpeed, 0.8f);
}

}  // namespace
