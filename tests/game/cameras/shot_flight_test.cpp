// The bullet camera's flight and impact: pace per rendered frame, arrival that is never missed,
// the kill, the view afterwards, and a flight without a target.
#include <gtest/gtest.h>

#include "engine/audio/audio.hpp"
#include "tests/game/cameras/shot_scene.hpp"

namespace shot_tests {

class Flight : public ShotFixture {};

TEST_F(Flight, MovesPerRenderedFrameWhateverTheFrameTimeOrTimeScale) {
    load({.speed = 0.25f, .speedbullet = 0.5f});
    ASSERT_TRUE(shoot("Enemy1"));
    ASSERT_FLOAT_EQ(engine::time_scale(), 0.1f);
    engine::Object& cam = obj("BulletCam");
    engine::Object& bullet = obj("BulletCam/Bullet");
    step(1);  // the flight looks up its marker and takes its first step
    for (float dt : {1.0f / 60.0f, 1.0f / 30.0f, 0.1f}) {
        const engine::Vec3 c0 = cam.position(), b0 = bullet.position();
        step(1, dt);
        EXPECT_NEAR(glm::length(cam.position() - c0), 0.25f, 1e-4f) << dt;
        // The bullet is the camera's child: its own step comes on top of the camera's.
        EXPECT_GT(glm::length(bullet.position() - b0), 0.5f) << dt;
    }
    EXPECT_FLOAT_EQ(engine::time_scale(), 0.1f) << "slow motion through the flight";
    EXPECT_EQ(cam.get_component<Bullet_Anim>()->position.get(), rt().find_with_tag("hitttposss"));
}

TEST_F(Flight, LongStepsStillLandOnTheEnemyAndOtherContactsAreIgnored) {
    // 3 units a frame: several times the enemy's 0.8-unit capsule.
    load({.speed = 1.0f, .speedbullet = 3.0f});
    ASSERT_TRUE(shoot("Enemy1"));
    // A wall in the bullet's way, put up after the shot: not an enemy, the flight goes on.
    engine::Object& wall = make_object("Wall");
    wall.set_position({0.0f, 1.5f, 10.0f});
    wall.add_component<engine::BoxCollider>()->size = {4.0f, 4.0f, 0.5f};
    EXPECT_GT(fly(), 0);
    EXPECT_EQ(log.count("Hittt buttle To Bottle"), 1);
    engine::Object& enemy = obj("Enemy1");
    EXPECT_TRUE(enemy.get_component<kit::CharacterMotor>()->is_dead());
    EXPECT_FALSE(obj("Enemy1/Bar").active_self());
    EXPECT_FALSE(obj("BulletCam/Bullet").active_self());
    EXPECT_FALSE(obj("BulletCam/Bullet/Trail").active_self());
    engine::Object* blood = rt().find("Blood");
    ASSERT_NE(blood, nullptr);
    EXPECT_EQ(blood->parent(), &obj("Enemy1/Spine")) << "follows the first aim bone";
    EXPECT_NEAR(blood->position().z, 19.6f, 0.1f) << "at the front of the capsule";
    step(20);
    EXPECT_EQ(log.count("Hittt buttle To Bottle"), 1) << "the first contact only";
}

TEST_F(Flight, LastKillCompletesTheLevelAndTheViewStaysOnTheBulletCamera) {
    load();
    ASSERT_TRUE(shoot("Enemy1"));
    EXPECT_FLOAT_EQ(health("Enemy1").Health, 20.0f) << "the shot itself did no damage";
    ASSERT_GT(fly(), 0);
    EXPECT_EQ(log.count("Objevtive Complete Kill"), 1);
    EXPECT_EQ(objectives().Progress, 1);
    EXPECT_TRUE(objectives().LevelCompleted);
    // The impact set 1; the completed kill objective then set 0.3, and nothing sets it back.
    EXPECT_FLOAT_EQ(engine::time_scale(), 0.3f);
    EXPECT_TRUE(obj("BulletCam").active_self());
    EXPECT_FALSE(obj("Rig").active_self());
    EXPECT_TRUE(RX19_Game_Controller::instance->is_invoking("OnSuccess"));
}

TEST_F(Flight, TimeScaleIsOneAfterTheContact) {
    load({.started = false});  // no objective counting the kill: nothing sets 0.3 after the impact
    ASSERT_TRUE(shoot("Enemy1"));
    ASSERT_GT(fly(), 0);
    EXPECT_FLOAT_EQ(engine::time_scale(), 1.0f);
}

TEST_F(Flight, AfterANonFinalKillObjectiveTheMainViewComesBackAndASecondFlightWorks) {
    load({.kill_objectives = 2});
    obj("Enemy2").set_active(false);  // the second objective brings it in
    ASSERT_TRUE(shoot("Enemy1"));
    ASSERT_GT(fly(), 0);
    EXPECT_FALSE(objectives().LevelCompleted);
    // The view stays on the target while it falls (1.5 s of real time, slow motion or not),
    // then the main view comes back.
    EXPECT_TRUE(obj("BulletCam").active_self());
    EXPECT_FALSE(obj("Rig").active_self());
    step(85);
    EXPECT_TRUE(obj("BulletCam").active_self());
    step(6);
    EXPECT_TRUE(obj("Rig").active_self());
    EXPECT_TRUE(aim_image().enabled());
    EXPECT_FALSE(obj("BulletCam").active_self());
    EXPECT_FALSE(obj("BulletPlayer").active_self());
    step(1);
    EXPECT_EQ(rt().find_with_tag("hitttposss"), nullptr) << "the used marker is gone";

    // The fade reaches full cover and the second objective begins.
    for (int i = 0; i < 2000 && objectives().SwitchPending; ++i) step(1);
    ASSERT_FALSE(objectives().SwitchPending);
    ASSERT_TRUE(obj("Enemy2").active_self());
    ASSERT_EQ(objectives().Enemies, 1);
    run_for(0.5f);
    ASSERT_TRUE(shoot("Enemy2")) << "the player's controls are back";
    EXPECT_TRUE(obj("BulletCam").active_self());
    EXPECT_FLOAT_EQ(engine::time_scale(), 0.1f);
    ASSERT_GT(fly(), 0);
    EXPECT_TRUE(obj("Enemy2").get_component<kit::CharacterMotor>()->is_dead());
    EXPECT_EQ(objectives().Progress, 2);
    EXPECT_TRUE(objectives().LevelCompleted);
}

TEST_F(Flight, WithoutAMarkerTheFlightEndsAtOnceAndTheShotLandsAsAHit) {
    Game_Mode::CurrentMode = "Medium";
    load({.marker_template = false});
    ASSERT_TRUE(shoot("Enemy1"));
    ASSERT_TRUE(obj("BulletCam").active_self());
    step(1);  // the bullet camera starts and finds no target
    EXPECT_FALSE(obj("BulletCam").active_self());
    EXPECT_TRUE(obj("Rig").active_self());
    EXPECT_TRUE(aim_image().enabled());
    EXPECT_LE(health("Enemy1").Health, 0.0f) << "Medium: 2 x 30 from 20";
    EXPECT_EQ(log.count("Healt Decrease Medium"), 1);
    EXPECT_TRUE(obj("Enemy1").get_component<kit::CharacterMotor>()->is_dead());
    EXPECT_TRUE(objectives().LevelCompleted) << "the kill still counts";
    EXPECT_EQ(log.count("Hittt buttle To Bottle"), 0);
}

TEST_F(Flight, MarkerlessShotThatDoesNotKillGivesTheEnemyBackItsAI) {
    Game_Mode::CurrentMode = "Easy";
    load({.marker_template = false});
    obj("Player/Rifle").get_component<kit::Gun>()->damage = 5.0f;
    ASSERT_TRUE(shoot("Enemy1"));
    step(1);
    EXPECT_FLOAT_EQ(health("Enemy1").Health, 15.0f);
    EXPECT_TRUE(obj("Enemy1").get_component<kit::AIController>()->enabled());
    EXPECT_TRUE(obj("Enemy1").get_component<CharterScript>()->enabled());
    EXPECT_FLOAT_EQ(engine::time_scale(), 1.0f);
}

}  // namespace shot_tests
