// What the HUD says of the player's shot (a hit mark, a kill confirmed), and the main view's
// parts kept off the screen while the bullet flies.
#include <gtest/gtest.h>

#include "game/cameras/ShotFeedback.hpp"
#include "tests/game/cameras/shot_scene.hpp"

namespace shot_tests {

class Feedback : public ShotFixture {
  protected:
    bool mark() { return obj("Feedback/Mark").active_self(); }
    bool kill() { return obj("Feedback/Kill").active_self(); }
    engine::Vec4 mark_color() { return obj("Feedback/Mark").get_component<engine::Image>()->color; }
};

TEST_F(Feedback, AHitIsMarkedAndAKillConfirmed) {
    load();
    objectives().Enemies = 2;  // not the last: ordinary hits
    health("Enemy1").Health = health("Enemy1").MaxHealth = 200.0f;
    ASSERT_TRUE(shoot("Enemy1"));
    step(1);
    EXPECT_TRUE(mark());
    EXPECT_FALSE(kill());
    EXPECT_GT(mark_color().g, 0.9f) << "white: hurt, not killed";
    step(20);
    EXPECT_FALSE(mark()) << "a moment only";

    ASSERT_TRUE(shoot("Enemy2"));  // 20 health: the shot kills
    step(1);
    EXPECT_TRUE(mark());
    EXPECT_LT(mark_color().g, 0.5f) << "red for a kill";
    EXPECT_TRUE(kill());
    EXPECT_EQ(obj("Feedback/Kill").get_component<engine::Text>()->text, "KILL CONFIRMED");
    engine::set_time_scale(0.1f);  // slow motion does not hold it up
    step(115);
    EXPECT_FALSE(kill());

    pc().aim_at({0.0f, 30.0f, 40.0f});  // the sky
    run_for(0.2f);
    ASSERT_TRUE(pc().fire_once());
    step(1);
    EXPECT_FALSE(mark()) << "a miss marks nothing";
}

TEST_F(Feedback, TheBulletCameraConfirmsItsKillAtTheImpact) {
    load();
    ASSERT_TRUE(shoot("Enemy1"));
    step(1);
    EXPECT_FALSE(mark()) << "the shot itself did nothing yet";
    ASSERT_GT(fly(), 0);
    step(1);
    EXPECT_TRUE(kill());
}

TEST_F(Feedback, TheScopePictureAndTheControlsStayOffThroughTheFlight) {
    load({.kill_objectives = 2});
    obj("Enemy2").set_active(false);
    obj("Hud/Scope").set_active(true);  // zoomed in
    ASSERT_TRUE(shoot("Enemy1"));
    step(1);
    EXPECT_FALSE(obj("Hud/Scope").active_self());
    EXPECT_FALSE(obj("Hud/Controls").active_self());
    obj("Hud/Controls").set_active(true);  // a dialog's way out shows them again
    step(1);
    EXPECT_FALSE(obj("Hud/Controls").active_self()) << "held back until the flight is over";
    ASSERT_GT(fly(), 0);
    EXPECT_FALSE(obj("Hud/Scope").active_self()) << "nor while the target falls";
    run_for(1.6f);
    EXPECT_TRUE(obj("Rig").active_self());
    EXPECT_TRUE(obj("Hud/Scope").active_self()) << "back as it was";
    EXPECT_TRUE(obj("Hud/Controls").active_self());
}

}  // namespace shot_tests
