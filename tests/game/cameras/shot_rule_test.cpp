// The killing-shot rule: which hits of the player's gun land, and when the bullet camera starts.
#include <gtest/gtest.h>

#include "game/gameplay/Objectscontt.hpp"
#include "tests/game/cameras/shot_scene.hpp"

namespace shot_tests {

// Fires one shot at a prepared target and checks which outcome follows: ordinary damage, the
// bullet camera, or no effect. Each table row gives the target's state before the shot and the
// expected result. The parameterized test loads the scene, overwrites its values with the row's,
// shoots, then compares health, log, view objects, time scale and marker. The row has to be
// applied after loading, because loading creates the objects it changes. A separate test empties
// the bullet camera reference and expects view, clock and enemy to stay untouched.
struct RuleCase {
    const char* name;
    std::string tag;     // the target's tag
    bool ai;             // the target carries an AI controller
    float health;        // before the shot
    int enemies;         // the objective handler's remaining enemies
    bool bullet_camera;  // the shot starts the bullet camera
    bool delivered;      // the hit lands
    int onhittt;         // "Onhittt" lines
};

class Rule : public ShotFixture, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(Rule, DecidesBetweenHitNothingAndTheBulletCamera) {
    const RuleCase& c = GetParam();
    // On "Easy" a hit costs its plain damage, so a landed shot of 1 takes exactly 1 off the
    // health.
    Game_Mode::CurrentMode = "Easy";
    load();
    std::string name = "Enemy1";
    if (!c.ai) {
        // A shootable thing of the same shape in the enemy's place, without an AI controller.
        obj("Enemy1").set_active(false);
        engine::Object& prop = make_object("Prop");
        prop.set_position({0.0f, 0.0f, 20.0f});
        auto* capsule = prop.add_component<engine::CapsuleCollider>();
        capsule->center = {0.0f, 1.0f, 0.0f};
        capsule->radius = 0.4f;
        prop.add_component<RUVKane_CharacterHealth>();
        name = "Prop";
    }
    engine::Object& target = obj(name);
    target.set_tag(c.tag);
    health(name).Health = c.health;
    objectives().Enemies = c.enemies;
    obj("Player/Rifle").get_component<kit::Gun>()->damage =
        1.0f;  // an ordinary hit leaves it alive
    log.clear();
    ASSERT_TRUE(shoot(name));

    // A row may expect neither outcome: the untagged target with an AI controller stays at 5,
    // while 20.5 drops to 19.5.
    EXPECT_FLOAT_EQ(health(name).Health, c.delivered ? c.health - 1.0f : c.health);
    EXPECT_EQ(log.count("Onhittt"), c.onhittt);
    EXPECT_EQ(obj("BulletCam").active_self(), c.bullet_camera);
    EXPECT_EQ(obj("Rig").active_self(), !c.bullet_camera);
    EXPECT_EQ(obj("BulletPlayer").active_self(), c.bullet_camera);
    EXPECT_FLOAT_EQ(engine::time_scale(), c.bullet_camera ? 0.1f : 1.0f);
    EXPECT_EQ(aim_image().enabled(), !c.bullet_camera);
    engine::Object* marker = rt().find_with_tag("hitttposss");
    EXPECT_EQ(marker != nullptr, c.bullet_camera);
    if (c.bullet_camera) {
        EXPECT_EQ(marker->parent(), &target) << "the marker moves with the target";
        // The target stands at z 20 and its capsule has radius 0.4, so the side facing the shot is
        // at 19.6.
        EXPECT_NEAR(marker->position().z, 19.6f, 0.05f) << "at the hit point";
        EXPECT_FALSE(target.get_component<kit::AIController>()->enabled());
        EXPECT_FALSE(target.get_component<CharterScript>()->enabled());
    }
}

// The first two rows pin the limit: 20 starts the bullet camera, 20.5 takes an ordinary hit. The
// name field becomes part of the gtest name, so it must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, Rule,
    ::testing::Values(RuleCase{"last_enemy_at_20", "Enemy", true, 20.0f, 1, true, false, 1},
                      RuleCase{"last_enemy_at_20_5", "Enemy", true, 20.5f, 1, false, true, 1},
                      RuleCase{"two_enemies_left", "Enemy", true, 5.0f, 2, false, true, 2},
                      RuleCase{"explosive_with_ai", "explosive", true, 50.0f, 1, false, true, 1},
                      RuleCase{"other_tag_with_ai", "Untagged", true, 5.0f, 1, false, false, 1},
                      RuleCase{"no_ai_controller", "Enemy", false, 5.0f, 1, false, true, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace shot_tests

namespace shot_tests {

TEST_F(ShotFixture, SceneWithoutABulletCameraLeavesTheViewAndTheEnemyAsTheyWere) {
    allow_error_lines("Player/Rifle:Gun.shot_rule: unset object reference");
    load();
    // With one enemy left at health 20 this shot would otherwise qualify for the bullet camera, so
    // the empty reference is what stops it.
    obj("Objects").get_component<Objectscontt>()->Bulletcam = engine::ObjectRef();
    ASSERT_TRUE(shoot("Enemy1"));
    EXPECT_TRUE(obj("Rig").active_self());
    EXPECT_TRUE(aim_image().enabled());
    EXPECT_FLOAT_EQ(engine::time_scale(), 1.0f);
    EXPECT_TRUE(obj("Enemy1").get_component<kit::AIController>()->enabled());
    EXPECT_EQ(rt().find_with_tag("hitttposss"), nullptr);
    EXPECT_FALSE(pending_kill_shot().has_value());
}

}  // namespace shot_tests
