// The gun's shot resolution: where the ray goes, what the hit record says, and the shot rule.
#include <gtest/gtest.h>

#include "tests/kit/kit_fixture.hpp"

namespace kit_test {

// Fires real shots and checks the records that reach the target, all within the firing call and
// without a step. The player's shots start from the camera's view, so a case aims first and then
// fires through the controller. An enemy's gun is fired directly at a point. A shot that hits
// passes through the optional shot rule if it is the player's, and the hit is recorded only when
// the rule delivers it.
class GunTest : public KitFixture {};

TEST_F(GunTest, PlayersShotGoesThroughTheScreenCentreAndCarriesTheHitRecord) {
    engine::Object& p = player();
    engine::Object& target = character("Target", {0.0f, 0.0f, 20.0f});
    pc(p).aim_at(target.position() + engine::Vec3{0.0f, 1.0f, 0.0f});
    ASSERT_TRUE(pc(p).fire_once());
    ASSERT_EQ(hits(target).size(), 1u);
    const kit::HitRecord& h = hits(target)[0];
    const engine::Vec3 shot_dir = cam().object().forward();
    EXPECT_NEAR(glm::dot(h.normal, -shot_dir), 1.0f, 1e-4f)
        << "opposite to the shot, not the surface";
    // The target's axis is at z = 20 and its radius is 0.4, so the near side of the capsule is at
    // 19.6.
    EXPECT_NEAR(h.position.z, 20.0f - 0.4f, 0.05f) << "on the capsule's surface";
    // 30 is the damage that arm() gives when none is named.
    EXPECT_FLOAT_EQ(h.damage, 30.0f);
    EXPECT_EQ(h.attacker, p.ref());
    EXPECT_TRUE(hits(p).empty()) << "the shooter's own capsule is not in the way";
}

TEST_F(GunTest, FireIntervalAndTheCarryStance) {
    engine::Object& p = player();
    engine::Object& target = character("Target", {0.0f, 0.0f, 20.0f});
    pc(p).aim_at(target.position() + engine::Vec3{0.0f, 1.0f, 0.0f});
    motor(p).current_gun()->fire_interval = 0.5f;
    EXPECT_TRUE(pc(p).fire_once());
    EXPECT_FALSE(pc(p).fire_once()) << "within the interval";
    run_for(0.5f);
    EXPECT_TRUE(pc(p).fire_once());
    motor(p).select_weapon(0);
    // Longer than the interval, so the refusal below comes from the lowered weapon and not from
    // the timing.
    run_for(1.0f);
    EXPECT_FALSE(pc(p).fire_once()) << "no weapon raised";
    EXPECT_EQ(hits(target).size(), 2u);
}

TEST_F(GunTest, HitLayersAndTheSwitchedOffCamera) {
    engine::Object& p = player();
    engine::Object& target = character("Target", {0.0f, 0.0f, 20.0f});
    target.set_layer(2);  // the dead-body layer
    pc(p).aim_at(target.position() + engine::Vec3{0.0f, 1.0f, 0.0f});
    // The shot counts as fired although it passes through the body, because the return value tells
    // of firing and not of hitting.
    EXPECT_TRUE(pc(p).fire_once());
    EXPECT_TRUE(hits(target).empty());
    // The target can be hit again, so the switched-off camera is the only thing left that can stop
    // the next shot.
    target.set_layer(0);
    cam().object().set_active(false);
    run_for(1.0f);
    EXPECT_FALSE(pc(p).fire_once()) << "no view to aim through";
    EXPECT_TRUE(hits(target).empty());
}

TEST_F(GunTest, ShotRuleDecidesForThePlayersGunOnly) {
    engine::Object& p = player();
    engine::Object& target = character("Target", {0.0f, 0.0f, 20.0f});
    engine::Object& enemy = character("Enemy", {5.0f, 0.0f, 0.0f});
    kit::Gun& enemy_gun = arm(enemy, 10.0f);
    int asked = 0;
    bool deliver = false;
    // The rule runs inside the firing call. It captures the locals by reference, and TearDown
    // removes it before the runtime goes.
    kit::ExtensionPoints::shot_rule = [&](kit::Shot& shot) {
        ++asked;
        EXPECT_EQ(shot.target, target.ref());
        EXPECT_EQ(shot.gun, motor(p).current_gun());
        if (deliver) {
            shot.deliver();
            // A second delivery must do nothing, which the single recorded hit below confirms.
            shot.deliver();  // once only
        }
    };
    pc(p).aim_at(target.position() + engine::Vec3{0.0f, 1.0f, 0.0f});
    pc(p).fire_once();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(hits(target).empty()) << "the rule withheld it";
    deliver = true;
    // Lets the fire interval pass, otherwise the second shot would be refused and the rule not
    // asked.
    run_for(1.0f);
    pc(p).fire_once();
    EXPECT_EQ(hits(target).size(), 1u);

    EXPECT_TRUE(enemy_gun.fire_at(p.position() + engine::Vec3{0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(asked, 2) << "the enemy's shot did not ask the rule";
    ASSERT_EQ(hits(p).size(), 1u);
    EXPECT_EQ(hits(p)[0].attacker, enemy.ref());
    EXPECT_FLOAT_EQ(hits(p)[0].damage, 10.0f);
}

TEST_F(GunTest, MissLeavesNoHitAndTheRuleIsNotAsked) {
    engine::Object& p = player();
    int asked = 0;
    kit::ExtensionPoints::shot_rule = [&](kit::Shot&) { ++asked; };
    pc(p).set_aim(180.0f, 0.0f);
    // Firing at nothing still succeeds, and the empty last hit is what tells a miss.
    EXPECT_TRUE(pc(p).fire_once());
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(motor(p).current_gun()->last_hit());
}

}  // namespace kit_test
